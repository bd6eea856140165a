/*
 * Pins down what a back end inherits when it overrides no conversion or just one. PlainElement
 * owns a base codec and checks the null reads, the writers without effect and the link between
 * element and codec. IntOnlyCodec checks that the generic read still dispatches to an override.
 * The tests share no state, as each builds its own element or codec.
 */
#include "foundations/dicom/codec/DicomDataElementCodec.h"
#include "foundations/dicom/codec/DicomDataElement.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

// A back end that overrides no conversion: the element owns the base codec.
class PlainElement : public DicomDataElement
{
public:
  // The codec's member initialiser has already run when this body starts, so there is a codec to
  // bind.
  PlainElement() { codec_->SetElement(this); }
  explicit PlainElement(const DicomAttribute& attribute) : DicomDataElement(attribute)
  {
    codec_->SetElement(this);
  }
  DicomDataElementCodec* GetCodec() override { return codec_.get(); }
  const DicomDataElementCodec* GetCodec() const override { return codec_.get(); }

private:
  std::unique_ptr<DicomDataElementCodec> codec_ = std::make_unique<DicomDataElementCodec>();
};

// A back end that converts one type only.
class IntOnlyCodec : public DicomDataElementCodec
{
public:
  NumberDataType<int> GetInt() const override { return NumberDataType<int>(42); }
};

// The checks are chosen at compile time: a type without IsNull or IsPresent skips that check, so
// one template serves every row.
template <typename T>
void ExpectFreshValue(const T& value, int number)
{
  SCOPED_TRACE("value type " + std::to_string(number));
  if constexpr (requires { value.IsNull(); }) {
    EXPECT_TRUE(value.IsNull());
  }
  if constexpr (requires { value.IsPresent(); }) {
    EXPECT_FALSE(value.IsPresent());
  }
}

TEST(DicomDataElementCodec, BaseReadsEveryTypeAsItsFreshValue)
{
  PlainElement element;
  const DicomDataElementCodec& codec = *element.GetCodec();
  int rows = 0;
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  ExpectFreshValue(codec.reader(), number);                                                        \
  ++rows;
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE
  // Fails when a row is added to or lost from the list, so this count must change with it.
  EXPECT_EQ(rows, 62);
  EXPECT_EQ(codec.GetText(), "");
}

TEST(DicomDataElementCodec, CodedNumbersKeepTheirUnknownValue)
{
  PlainElement element;
  const DicomDataElementCodec& codec = *element.GetCodec();
  const auto representation = codec.GetPixelRepresentation();
  EXPECT_TRUE(representation.IsNull());
  EXPECT_EQ(static_cast<int>(representation.GetValue()), -1);
  EXPECT_EQ(static_cast<int>(codec.GetPlanarConfiguration().GetValue()), -1);
  EXPECT_EQ(static_cast<int>(codec.GetPregnancyStatus().GetValue()), -1);
  // This value is null too but reads 0 rather than -1, so comparing with -1 is no general test for
  // null.
  const auto sign = codec.GetPixelIntensityRelationshipSign();
  EXPECT_TRUE(sign.IsNull());
  EXPECT_EQ(static_cast<int>(sign.GetValue()), 0);
}

TEST(DicomDataElementCodec, BaseWritersLeaveTheElementUnchanged)
{
  const DicomAttribute modality(88);
  PlainElement element(modality);
  element.valueLength = 2;
  element.fileOffset = 300;
  DicomDataElementCodec& codec = *element.GetCodec();
  // Two different Set overloads are chained; getting the same codec back shows that neither makes
  // a copy.
  DicomDataElementCodec& chained =
      codec.Set(CodedStringDataType<Modality::Enum>("CR")).Set(NumberDataType<int>(7));
  EXPECT_EQ(&chained, &codec);
  FrameContainerDataType frames;
  EXPECT_EQ(&codec.Set(FrameContainerDataType::Frame(&frames)), &codec);
  EXPECT_EQ(element.id, 88);
  EXPECT_EQ(element.Tag(), MakeDicomTag(0x0008, 0x0060));
  EXPECT_EQ(element.valueLength, 2u);
  EXPECT_EQ(element.fileOffset, 300);
  EXPECT_TRUE(codec.GetModality().IsNull());
}

TEST(DicomDataElementCodec, GenericReadReachesTheOverriddenReader)
{
  IntOnlyCodec codec;
  // The lookup yields a pointer to the base class's GetInt, and calling through it dispatches
  // virtually, so the override's 42 comes back. The double and text reads below fall through to
  // the base. No element is bound, and none of these readers needs one.
  EXPECT_EQ(ReadCodecValue<NumberDataType<int>>(codec).GetValue(), 42);
  EXPECT_TRUE(ReadCodecValue<NumberDataType<double>>(codec).IsNull());
  EXPECT_EQ(ReadCodecValue<std::string>(codec), "");
}

TEST(DicomDataElement, ConstructionAndBackPointer)
{
  PlainElement unknown;
  EXPECT_EQ(unknown.id, 0);
  EXPECT_EQ(unknown.name, "Unknown");
  EXPECT_EQ(unknown.valueLength, 0u);
  EXPECT_EQ(unknown.fileOffset, -1);
  EXPECT_EQ(unknown.itemCount, 0);
  EXPECT_EQ(unknown.frameNumber, 0);
  EXPECT_EQ(unknown.frameLength, 0);
  EXPECT_EQ(unknown.kind, DicomElementKindElement);
  EXPECT_EQ(unknown.charSet.First(), CharSet::Enum(1));
  EXPECT_EQ(unknown.GetCodec()->GetElement(), &unknown);
  EXPECT_EQ(unknown.GetCodec()->GetCharSet().First(), CharSet::Enum(1));

  PlainElement pixelData(DicomAttribute(2113));
  EXPECT_EQ(pixelData.Tag(), MakeDicomTag(0x7FE0, 0x0010));
  // False leaves the name alone; true empties it, while the id stays 2113.
  pixelData.Reset(false);
  EXPECT_FALSE(pixelData.name.empty());
  pixelData.Reset(true);
  EXPECT_TRUE(pixelData.name.empty());
  EXPECT_EQ(pixelData.id, 2113);
}

} // namespace
