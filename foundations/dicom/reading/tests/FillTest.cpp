// Fill through the own parser on byte-built files: the SOP class taken from the modality, the
// fallbacks of the image groups, LUT descriptors, window lists, custom data, and the pixel data
// as a block or not at all.
#include "foundations/dicom/reading/SolvexFileDataAdapter.h"

#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

#include <gtest/gtest.h>

#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/TempSystemRoot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using velor::testing::DicomByteBuilder;

constexpr const char* kCr = "1.2.840.10008.5.1.4.1.1.1";
constexpr const char* kDx = "1.2.840.10008.5.1.4.1.1.1.1";
// Only the full dictionary form has the custom data items that use it.
[[maybe_unused]] constexpr const char* kPresentationState = "1.2.840.10008.5.1.4.1.1.11.1";

// An explicit-VR sequence of undefined length whose items are given as data sets.
void Sequence(DicomByteBuilder& data, uint16_t group, uint16_t element,
              const std::vector<DicomByteBuilder>& items)
{
  data.U16(group).U16(element);
  // In explicit VR the code SQ is followed by two reserved bytes and then a 32-bit length.
  data.bytes.insert(data.bytes.end(), {'S', 'Q', 0, 0});
  // This length value means undefined: the sequence ends at its delimiter, so no total has to be
  // known here.
  data.U32(0xFFFFFFFF);
  for (const DicomByteBuilder& item : items) {
    // Each item has a defined length, the byte count of its data set, and so needs no item
    // delimiter.
    data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(item.bytes.size()));
    data.bytes.insert(data.bytes.end(), item.bytes.begin(), item.bytes.end());
  }
  // The sequence delimiter closes the undefined length. Without it, the elements added afterwards
  // would be read as part of the sequence.
  data.U16(0xFFFE).U16(0xE0DD).U32(0);
}

DicomByteBuilder Elements()
{
  // Explicit VR, little endian, which must agree with the transfer syntax that Fill writes into
  // the file.
  return DicomByteBuilder(true, false);
}

// The data set is kept together with the instance pointer, so that it is still alive while a test
// looks at the row.
struct Filled
{
  bool filled = false;
  std::unique_ptr<PatientDataSet> dataSet = std::make_unique<PatientDataSet>();
  InstanceDataRow* instance = nullptr;
};

class FillTest : public ::testing::Test
{
protected:
  Filled Fill(const DicomByteBuilder& data, uint32_t flags = 0, int32_t alignment = 1)
  {
    // The counter gives each call its own file, since some tests fill several times.
    const std::string path = folder_.File("f" + std::to_string(count_++) + ".dcm");
    velor::testing::WriteFileBytes(
        path, velor::testing::DicomPartTenFile("1.2.840.10008.1.2.1", data.bytes));
    // The adapter is gone when Fill returns, so the tests see only what has been put into the data
    // set.
    SolvexFileDataAdapter adapter(path);
    Filled result;
    DataCollection<InstanceDataRow*> instances;
    DataFillOptions options = flags;
    int32_t frame = 0;
    int32_t interleave = 0;
    int32_t sopClass = 0;
    result.filled = adapter.Fill(result.dataSet.get(), instances, &options, frame, alignment,
                                 interleave, sopClass);
    // Tests look at the instance only after they have checked filled.
    result.instance = instances.GetFirst();
    return result;
  }

  velor::testing::TempSystemRoot folder_;
  int count_ = 0;
};

TEST_F(FillTest, WithoutSopClassTheModalityChoosesIt)
{
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0060, "CS", "CR");
  Filled result = Fill(data);
  ASSERT_TRUE(result.filled);
  // The cast checks the choice as well: the row must have the type that belongs to the SOP class,
  // not just carry its value.
  auto* cr = dynamic_cast<CrImageDataRow*>(result.instance);
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->SOPClass.GetValue(), SOPClass::ComputedRadiographyImageStorage);
  // No pixel flags: nothing of the pixel data is read.
  EXPECT_TRUE(cr->ImagePixel.Frames.GetFrames().empty());
  EXPECT_TRUE(cr->ImagePixel.PixelData.IsNull());
}

TEST_F(FillTest, CrFallbacksForTubeCurrentAndPixelSpacing)
{
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0016, "UI", kCr);
  // This private creator reserves block 11 of group 0009. The element 111B below is thus element
  // 1B of that creator.
  data.Text(0x0009, 0x0011, "LO", "IlmoDentalPrivate");
  data.Text(0x0009, 0x111B, "DS", "0.125\\0.25");
  // The element gives the tube current in mA, while the field is in microampere: 2 becomes 2000.
  data.Text(0x0018, 0x1151, "IS", "2");
  Filled result = Fill(data);
  ASSERT_TRUE(result.filled);
  auto* cr = dynamic_cast<CrImageDataRow*>(result.instance);
  ASSERT_NE(cr, nullptr);
  EXPECT_DOUBLE_EQ(cr->XRayTubeCurrentInuA.GetValue(), 2000.0);
#if defined(VELOR_DICOM_FULL_FORM)
  // The first of the two values is the row spacing and the second the column spacing.
  EXPECT_DOUBLE_EQ(cr->PixelSpacing.GetValueAt(PixelAxes::Row).GetValue(), 0.125);
  EXPECT_DOUBLE_EQ(cr->PixelSpacing.GetValueAt(PixelAxes::Column).GetValue(), 0.25);
#else
  // The plug-in dictionary has no private pixel spacing.
  EXPECT_TRUE(cr->PixelSpacing.IsNull());
#endif
}

TEST_F(FillTest, DxIsocentreProjectionFallsBackToTheStandardElement)
{
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0016, "UI", kDx);
  data.Element(0x0018, 0x9430, "US", velor::testing::DicomWords({100, 200}));
  Filled result = Fill(data);
  ASSERT_TRUE(result.filled);
  auto* dx = dynamic_cast<DxImageDataRow*>(result.instance);
  ASSERT_NE(dx, nullptr);
  // The fallback adds one half to each stored integer: 100 becomes 100.5 and 200 becomes 200.5.
  EXPECT_DOUBLE_EQ(dx->Solvex_PositionOfIsocenterProjection.GetValueAt(0).GetValue(), 100.5);
  EXPECT_DOUBLE_EQ(dx->Solvex_PositionOfIsocenterProjection.GetValueAt(1).GetValue(), 200.5);
}

TEST_F(FillTest, LutDescriptorsAndWindows)
{
  DicomByteBuilder lut = Elements();
  // The three words are the number of entries, the first mapped value and the bits per entry. A
  // count of 65536 does not fit into 16 bits, so DICOM writes it as 0.
  lut.Element(0x0028, 0x3002, "US", velor::testing::DicomWords({0, 0, 8}));
  lut.Element(0x0028, 0x3006, "OW", velor::testing::DicomWords({1, 2, 3, 4}));
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0016, "UI", kCr);
  data.Text(0x0028, 0x1050, "DS", "100\\200");
  data.Text(0x0028, 0x1051, "DS", "50");
  Sequence(data, 0x0028, 0x3000, {lut});
  Filled result = Fill(data);
  ASSERT_TRUE(result.filled);
  auto* image = dynamic_cast<ImageDataRow*>(result.instance);
  ASSERT_NE(image, nullptr);
  const LUTDataType& modality = image->ImagePixel.ModalityLUT.LUT;
  EXPECT_EQ(modality.NumberOfEntries.GetValue(), 65536);
  EXPECT_EQ(modality.BitsAllocated.GetValue(), 8);
  // The high bit is derived from the descriptor: 8 bits per entry have 7 as their highest bit.
  EXPECT_EQ(modality.HighBit.GetValue(), 7);
  // Two centres and one width make no window.
  EXPECT_EQ(image->ImagePixel.VOILUT.Windows.GetCount(), 0u);
}

// The plug-in dictionary has no custom data elements.
#if defined(VELOR_DICOM_FULL_FORM)
TEST_F(FillTest, CustomDataItemsWithoutKeyAreSkipped)
{
  DicomByteBuilder keyed = Elements();
  keyed.Text(0x0009, 0x11A1, "LO", "key");
  // A little-endian 2: only the first two of the four bytes in the next element belong to the
  // value.
  keyed.Element(0x0009, 0x11A2, "UL", {2, 0, 0, 0});
  keyed.Element(0x0009, 0x11A3, "UN", {7, 8, 9, 10});
  DicomByteBuilder unkeyed = Elements();
  // This item has bytes but neither key nor length, so there is no name under which it could be
  // stored.
  unkeyed.Element(0x0009, 0x11A3, "UN", {1, 2});
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0016, "UI", kPresentationState);
  data.Text(0x0009, 0x0011, "LO", "SOLVEX");
  Sequence(data, 0x0009, 0x11A0, {keyed, unkeyed});
  Filled result = Fill(data);
  ASSERT_TRUE(result.filled);
  auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(result.instance);
  ASSERT_NE(state, nullptr);
  // The item without a key is left out and does not fail the fill.
  ASSERT_EQ(state->Solvex_CustomDataSequence.GetCount(), 1u);
  const PointerDataType& value = state->Solvex_CustomDataSequence.GetValueAt("key");
  // The stored length limits the bytes.
  EXPECT_EQ(value.GetBytes(), std::string("\x07\x08", 2));
}
#endif

TEST_F(FillTest, PixelDataAsOneBlock)
{
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0016, "UI", kCr);
  data.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
  // Two rows of three columns with 8 bits each make 6 bytes, exactly the length of the pixel
  // element below.
  data.Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 3).Short(0x0028, 0x0100, 8);
  data.Element(0x7FE0, 0x0010, "OB", {1, 2, 3, 4, 5, 6});
  // With this flag the pixels arrive in PixelData as one block and the frame container stays
  // empty. The frame test below uses 0x100 and gets the frames instead.
  Filled result = Fill(data, 0x2);
  ASSERT_TRUE(result.filled);
  auto* image = dynamic_cast<ImageDataRow*>(result.instance);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ImagePixel.PixelData.GetBytes(), std::string("\1\2\3\4\5\6", 6));
  EXPECT_TRUE(image->ImagePixel.Frames.GetFrames().empty());

  // Without Photometric Interpretation the block cannot be sized: the image part fails.
  DicomByteBuilder unsized = Elements();
  unsized.Text(0x0008, 0x0016, "UI", kCr);
  unsized.Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 3).Short(0x0028, 0x0100, 8);
  // The failed image part fails the whole Fill.
  EXPECT_FALSE(Fill(unsized, 0x2).filled);
}

// Frames whose rows already suit the row alignment come back as read; others are laid out anew
// by the decoder.
TEST_F(FillTest, DecodedFramesFollowTheRowAlignment)
{
  DicomByteBuilder data = Elements();
  data.Text(0x0008, 0x0016, "UI", kCr);
  data.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
  data.Short(0x0028, 0x0010, 2).Short(0x0028, 0x0011, 3).Short(0x0028, 0x0100, 8);
  data.Element(0x7FE0, 0x0010, "OB", {1, 2, 3, 4, 5, 6});
  struct Case
  {
    // The requested row alignment in bytes, passed to Fill.
    int32_t alignment;
    // The expected distance in bytes from one row to the next. For rows of three bytes, alignment
    // 1 gives 3 and alignment 4 gives 4.
    int32_t lineStep;
    std::string bytes;
  };
  // In the second case each row of three pixels gets one padding byte, so the padding stands at
  // positions 3 and 7 of the 8 bytes. The comparison sets those two to zero.
  for (const Case& c : {Case{1, 3, std::string("\1\2\3\4\5\6", 6)},
                        Case{4, 4, std::string("\1\2\3\0\4\5\6\0", 8)}}) {
    SCOPED_TRACE(c.alignment);
    Filled result = Fill(data, 0x100, c.alignment);
    ASSERT_TRUE(result.filled);
    auto* image = dynamic_cast<ImageDataRow*>(result.instance);
    ASSERT_NE(image, nullptr);
    const FrameContainerDataType& frames = image->ImagePixel.Frames;
    EXPECT_EQ(frames.LineStep.GetValue(), c.lineStep);
    // Frame and plane are asserted before use, because a null one would crash the test instead of
    // failing it.
    ASSERT_NE(frames.GetFrame(0), nullptr);
    const PointerDataType* plane = frames.GetFrame(0)->GetPlane(0);
    ASSERT_NE(plane, nullptr);
    std::string bytes = plane->GetBytes();
    // Padding bytes of the aligned rows are not specified: compare the pixels only.
    if (c.lineStep == 4)
      bytes[3] = bytes[7] = '\0';
    EXPECT_EQ(bytes, c.bytes);
  }
}

} // namespace
