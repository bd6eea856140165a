/*
 * Checks the tables that translate between DICOM UIDs and the enums for SOP classes and transfer
 * syntaxes. Two tests walk the full number range of a table and take each value to its UID and
 * back, also through CodedStringDataType, which keeps the text it was given. The others pin single
 * rows, the numeric enum values, the modality mapping and the answers for UIDs or numbers that no
 * row holds. The tests share no state and can run in any order.
 */
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace VemraDental::DataModule;

namespace {

TEST(SOPClassVocabulary, EveryRowRoundTripsThroughItsUid)
{
  std::set<std::string> uids;
  // Value 0 is left out because it is not a row, and 164 is the last one. Whoever adds a row has
  // to raise this bound and the count at the end.
  for (int32_t n = 1; n <= 164; ++n) {
    const auto value = static_cast<SOPClass::Enum>(n);
    // "raw" is what comes back when a value has no row. A gap in the table would therefore show up
    // as a UID that does not map back.
    const std::string uid = SOPClassToUID(value, "raw");
    SCOPED_TRACE(uid);
    // Two rows with the same UID could not both be found again by UID, so each must be new to the
    // set.
    EXPECT_TRUE(uids.insert(uid).second);
    EXPECT_EQ(SOPClassFromUID(uid), value);
    CodedStringDataType<SOPClass::Enum> read(uid);
    EXPECT_EQ(read.GetValue(), value);
    EXPECT_EQ(read.ToString(), uid);
    EXPECT_EQ(read.ToDescription(), "'" + uid + "' (" + SOPClassName(value) + ")");
    EXPECT_EQ(SOPClassEntry(value).value, value);
  }
  EXPECT_EQ(uids.size(), 164u);
}

TEST(SOPClassVocabulary, KnownAndUnknownUids)
{
  EXPECT_EQ(SOPClassFromUID("1.2.840.10008.5.1.4.1.1.1.3"),
            SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  // Pins the number itself, so inserting a row in the middle of the enum fails here.
  EXPECT_EQ(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, 50);
  // The second argument is a fallback only and is ignored for a value that has a row.
  EXPECT_EQ(SOPClassToUID(SOPClass::Enum(50), "anything"), "1.2.840.10008.5.1.4.1.1.1.3");
  EXPECT_EQ(SOPClassFromUID("1.2.840.10008"), SOPClass::UnknownImageStorage);
  EXPECT_EQ(SOPClassToUID(SOPClass::UnknownImageStorage, ""), "1.2.840.10008");
  EXPECT_EQ(SOPClassFromUID("2.25.4719306.20.1"), SOPClass::SolvexReportSOPClass);
  EXPECT_EQ(SOPClassFromUID(""), SOPClass::Unknown);
  // A trailing pad or NUL is not stripped here.
  EXPECT_EQ(SOPClassFromUID("1.2.840.10008.5.1.4.1.1.1.3 "), SOPClass::Unknown);
  // The length is passed explicitly, since a plain C string would end at the NUL. The UID has 27
  // characters and the NUL makes 28.
  EXPECT_EQ(SOPClassFromUID(std::string("1.2.840.10008.5.1.4.1.1.1.3\0", 28)), SOPClass::Unknown);

  CodedStringDataType<SOPClass::Enum> unknown(std::string("1.2.3.4"));
  EXPECT_EQ(unknown.GetValue(), SOPClass::Unknown);
  // The enum can only say Unknown, so the original text is kept beside it and an unfamiliar UID is
  // written back unchanged.
  EXPECT_EQ(unknown.ToString(), "1.2.3.4");
  EXPECT_EQ(unknown.ToDescription(), "'1.2.3.4' (Unknown SOP Class)");

  // 200 lies beyond the last row, 164. Without a row and without source text there is no UID to
  // give, so ToString is empty.
  const auto outside = static_cast<SOPClass::Enum>(200);
  EXPECT_EQ(CodedStringDataType<SOPClass::Enum>(outside).ToString(), "");
  EXPECT_EQ(SOPClassName(outside), "Unknown SOP Class");
  EXPECT_TRUE(IsNonImageSOPClass(outside));
  EXPECT_TRUE(IsNonImageSOPClass(SOPClass::Unknown));
  EXPECT_TRUE(IsNonImageSOPClass(SOPClass::VerificationSOPClass));
  // UnknownImageStorage counts as an image class although its exact kind is not known, whereas
  // Unknown and numbers outside the table count as non-image.
  EXPECT_FALSE(IsNonImageSOPClass(SOPClass::UnknownImageStorage));
  EXPECT_FALSE(IsNonImageSOPClass(SOPClass::XRay3DCraniofacialImageStorage));
  EXPECT_EQ(CodedStringDataType<SOPClass::Enum>(SOPClass::Enum(50)).ToDescription(),
            "'1.2.840.10008.5.1.4.1.1.1.3' (Digital Intra-oral X-Ray Image Storage - For "
            "Presentation)");
}

TEST(SOPClassVocabulary, StorageClassForModality)
{
  const struct
  {
    Modality::Enum modality;
    SOPClass::Enum sopClass;
  } cases[] = {
      {Modality::CR, SOPClass::ComputedRadiographyImageStorage},
      {Modality::CT, SOPClass::CTImageStorage},
      {Modality::MR, SOPClass::MRImageStorage},
      {Modality::NM, SOPClass::NuclearMedicineImageStorage},
      {Modality::US, SOPClass::UltrasoundImageStorage},
      {Modality::OT, SOPClass::SecondaryCaptureImageStorage},
      {Modality::XA, SOPClass::XRayAngiographicImageStorage},
      {Modality::IO, SOPClass::UnknownImageStorage},
      {Modality::Unknown, SOPClass::UnknownImageStorage},
      {static_cast<Modality::Enum>(99), SOPClass::UnknownImageStorage},
  };
  // The last three cases, IO, Unknown and the undefined 99, all end in UnknownImageStorage, so a
  // caller gets an image class for any of them.
  for (const auto& c : cases)
    EXPECT_EQ(SOPClassForModality(c.modality), c.sopClass) << c.modality;
  EXPECT_EQ(SOPClassForModality(Modality::CR), 45);
  EXPECT_EQ(SOPClassForModality(Modality::XA), 82);
}

TEST(TransferSyntaxVocabulary, EveryRowRoundTripsThroughItsUid)
{
  std::set<std::string> uids;
  // 29 is the last row. The bound and the count below have to grow together with the table.
  for (int32_t n = 1; n <= 29; ++n) {
    const auto value = static_cast<TransferSyntax::Enum>(n);
    const std::string uid = TransferSyntaxToUID(value, "raw");
    SCOPED_TRACE(uid);
    EXPECT_TRUE(uids.insert(uid).second);
    EXPECT_EQ(TransferSyntaxFromUID(uid), value);
    CodedStringDataType<TransferSyntax::Enum> read(uid);
    EXPECT_EQ(read.GetValue(), value);
    EXPECT_EQ(read.ToString(), uid);
    ASSERT_NE(FindTransferSyntaxEntry(value), nullptr);
  }
  EXPECT_EQ(uids.size(), 29u);
}

TEST(TransferSyntaxVocabulary, KnownAndUnknownUids)
{
  EXPECT_EQ(TransferSyntaxFromUID("1.2.840.10008.1.2.4.70"), 22);
  EXPECT_EQ(TransferSyntaxFromUID("1.2.840.10008.1.2.5"), TransferSyntax::RLELossless);
  EXPECT_EQ(TransferSyntax::RLELossless, 28);
  EXPECT_EQ(TransferSyntaxFromUID("2.25.4719306.100.1"), TransferSyntax::Tiff);
  EXPECT_EQ(TransferSyntax::Tiff, 29);
  // A well-formed UID from the same branch as known ones, but without a row: the whole string has
  // to match, not a prefix.
  EXPECT_EQ(TransferSyntaxFromUID("1.2.840.10008.1.2.4.201"), TransferSyntax::Unknown);
  EXPECT_EQ(TransferSyntaxDescription(static_cast<TransferSyntax::Enum>(30)),
            "Unknown Transfer Syntax");
  // The lookup by value gives a null pointer when there is no row, so callers have to test it
  // before use. The description gives a fixed text instead.
  EXPECT_EQ(FindTransferSyntaxEntry(static_cast<TransferSyntax::Enum>(30)), nullptr);

  CodedStringDataType<TransferSyntax::Enum> syntax(std::string("1.2.840.10008.1.2.4.201"));
  EXPECT_EQ(syntax.ToString(), "1.2.840.10008.1.2.4.201");
  syntax.Clear();
  EXPECT_TRUE(syntax.IsNull());
  // Clearing does not lead to Unknown: a null transfer syntax reads as Implicit VR Little Endian,
  // DICOM's default, and the text kept from before is dropped.
  EXPECT_EQ(syntax.GetValue(), TransferSyntax::ImplicitVRLittleEndian);
  EXPECT_EQ(syntax.ToString(), "1.2.840.10008.1.2");
  EXPECT_EQ(CodedStringDataType<TransferSyntax::Enum>(TransferSyntax::ExplicitVRLittleEndian)
                .ToDescription(),
            "'1.2.840.10008.1.2.1' (Explicit VR Little Endian)");
}

} // namespace
