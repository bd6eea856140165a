// The element codec over the access library: each conversion against the bytes the library
// holds, the VR maps, pixel frames in both forms, and failed writes being recorded.
#include "foundations/dicom/access/EtiamDataElement.h"
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"
#include "testing/ByteFiles.h"
#include "testing/LargestAllocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {
using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using namespace velor::core;
namespace Lib = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DcmAcc32;

// A fresh library data set and elements over its nodes.
class EtiamCodecTest : public ::testing::Test
{
protected:
  // A failed ASSERT here ends SetUp and the test body is skipped, but TearDown still runs, which
  // is why that one checks root_ for null.
  void SetUp() override
  {
    ASSERT_TRUE(EnsureDcmAcc32Loaded());
    root_ = Lib::dcAccAllocateDataSetNode();
    ASSERT_NE(root_, nullptr);
  }
  void TearDown() override
  {
    // The elements point at nodes of the data set, so they are dropped while the tree still
    // exists.
    elements_.clear();
    if (root_ != nullptr)
      Lib::dcAccCloseDataSet(root_);
  }

  // The element of an attribute, created in the data set; its VR may be overridden.
  EtiamDataElement& Element(int32_t id, int32_t vr = -1)
  {
    const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
    // The node starts without a value (null, length 0). A test puts bytes in through the codec's
    // Set, or through Store when it wants to test reading alone.
    DCT_Node* node =
        Lib::dcAccInsertNodeWithGroupElement(root_, entry.group, entry.element, nullptr, 0);
    auto element = std::make_unique<EtiamDataElement>(entry, node, charSet_);
    if (vr >= 0)
      element->vr = static_cast<ValueRepresentation::Enum>(vr);
    // The elements made here share one flag, so a single EXPECT_FALSE(writeFailed_) at the end of
    // a test covers the writes made through them.
    element->writeFailure = &writeFailed_;
    // The vector holds pointers, so a reference returned earlier stays valid when a later call
    // makes the vector grow.
    elements_.push_back(std::move(element));
    return *elements_.back();
  }
  EtiamDataElementCodec& Codec(EtiamDataElement& element)
  {
    // The cast is unchecked: it relies on GetCodec returning an EtiamDataElementCodec for these
    // elements.
    return *static_cast<EtiamDataElementCodec*>(element.GetCodec());
  }
  // Gives the value as the library holds it, padding included. The string is sized from the stored
  // length, so NUL bytes inside the value are kept.
  static std::string Bytes(const EtiamDataElement& element)
  {
    std::string bytes(Lib::dcAccGetLength(element.GetNode()), '\0');
    if (!bytes.empty())
      Lib::dcAccGetValue(element.GetNode(), bytes.data());
    return bytes;
  }
  // Goes around the codec, so a read is tested against known bytes and not against what the
  // codec's own writer produced. No padding is added: the caller spells it out.
  static void Store(const EtiamDataElement& element, const std::string& bytes)
  {
    ASSERT_EQ(
        Lib::dcAccSetValue(element.GetNode(), bytes.data(), static_cast<uint32_t>(bytes.size())),
        1);
  }

  DCT_Node* root_ = nullptr;
  MultiCharSetDataType charSet_{CharSet::Enum(1)};
  bool writeFailed_ = false;
  std::vector<std::unique_ptr<EtiamDataElement>> elements_;
};

TEST(EtiamVrMaps, BothDirections)
{
  namespace Vr = ValueRepresentation;
  for (int32_t vr = 1; vr <= 30; ++vr) {
    const int32_t library = DicomVrToLibraryVr(vr);
    // OF and UN share library code 29, which reads back as UN, so OF cannot survive the round trip
    // and both are left out of it.
    if (vr == Vr::OF || vr == Vr::UN) {
      EXPECT_EQ(library, 29) << vr;
      continue;
    }
    const int32_t back = LibraryVrToDicomVr(library);
    // SW comes back as XS; the other VRs that reach this line come back unchanged.
    EXPECT_EQ(back, vr == Vr::SW ? Vr::XS : vr) << vr;
  }
  // 0 and 31 lie just outside the range 1 to 30 and fall back to the code of UN.
  EXPECT_EQ(DicomVrToLibraryVr(0), 29);
  EXPECT_EQ(DicomVrToLibraryVr(31), 29);
  EXPECT_EQ(DicomVrToLibraryVr(Vr::CS), 2);
  EXPECT_EQ(LibraryVrToDicomVr(29), Vr::UN);
  // Library codes without a DICOM counterpart give 0, which is not one of the VRs 1 to 30 looped
  // over above.
  EXPECT_EQ(LibraryVrToDicomVr(26), 0);
  EXPECT_EQ(LibraryVrToDicomVr(27), 0);
  EXPECT_EQ(LibraryVrToDicomVr(30), 0);
  EXPECT_EQ(LibraryVrToDicomVr(-1), 0);
}

TEST_F(EtiamCodecTest, TextPaddingAndVr)
{
  EtiamDataElement& cs = Element(AttributeId::Modality);
  Codec(cs).Set(CodedStringDataType<Modality::Enum>(Modality::OT).FromString("ABC"));
  // Three characters get one trailing space to make the length even, and GetText takes it off
  // again.
  EXPECT_EQ(Bytes(cs), "ABC ");
  EXPECT_EQ(Lib::dcAccGetValueRep(cs.GetNode()), 2);
  EXPECT_EQ(Codec(cs).GetText(), "ABC");

  EtiamDataElement& uid = Element(AttributeId::SOPInstanceUID);
  Codec(uid).Set(UIDDataType(std::string("1.2.3")));
  // A UID is padded with a NUL instead of a space: five characters become six bytes. The explicit
  // length keeps that NUL in the expected string.
  EXPECT_EQ(Bytes(uid), std::string("1.2.3\0", 6));
  EXPECT_EQ(Codec(uid).GetUID().GetValue(), "1.2.3");

  EtiamDataElement& type = Element(AttributeId::ImageType);
  Store(type, "ORIGINAL\\PRIMARY ");
  EXPECT_EQ(Codec(type).GetText(), "ORIGINAL\\PRIMARY");
  EXPECT_EQ(Codec(type).GetImageType().GetCount(), 2u);
  Store(type, "ORIGINAL");
  // An image type needs at least two values; with one the result is null, not a partly filled
  // list.
  EXPECT_TRUE(Codec(type).GetImageType().IsNull());

  EtiamDataElement& orientation = Element(AttributeId::PatientOrientation);
  Store(orientation, "A\\R\\F ");
  // Patient orientation is a pair: three values are refused as a whole instead of being cut to the
  // first two.
  EXPECT_TRUE(Codec(orientation).GetPatientOrientation().IsNull());
  Store(orientation, "A\\R ");
  EXPECT_FALSE(Codec(orientation).GetPatientOrientation().IsNull());
  // Codes of one attribute are not read from another.
  EXPECT_TRUE(Codec(cs).GetImageType().IsNull());
  EXPECT_FALSE(writeFailed_);
}

TEST_F(EtiamCodecTest, Numbers)
{
  EtiamDataElement& us = Element(AttributeId::Rows);
  Store(us, std::string("\xFF\xFF", 2));
  // The VR decides the sign: FF FF in a US element is 65535, while the same two bytes in the SS
  // element below are -1.
  EXPECT_EQ(Codec(us).GetInt().GetValue(), 65535);
  EXPECT_FALSE(Codec(us).GetInt().IsNull());

  EtiamDataElement& ss = Element(AttributeId::Solvex_ImageZones); // SS 1-n
  Store(ss, std::string("\xFF\xFF\x02\x00", 4));
  EXPECT_EQ(Codec(ss).GetInt().GetValue(), -1);
  const auto ints = Codec(ss).GetIntList();
  EXPECT_EQ(ints.GetValueAt(0).GetValue(), -1);
  EXPECT_EQ(ints.GetValueAt(1).GetValue(), 2);
  // The unsigned read takes the same 16 bits without extending the sign, so -1 shows up as 65535
  // and not as 4294967295.
  EXPECT_EQ(Codec(ss).GetUnsignedList().GetValueAt(0).GetValue(), 65535u);

  EtiamDataElement& fl = Element(AttributeId::DetectorBinning, ValueRepresentation::FL);
  // The three values are exact in a 4-byte float (1e10 is 9765625 times 1024, and 9765625 fits in
  // 24 bits), so they can be compared without a tolerance. Three floats make the 12 bytes expected
  // below.
  MultiCodedStringDataType<NumberDataType<double>, unsigned> three;
  three[0].SetValue(1.5);
  three[1].SetValue(-2.25);
  three[2].SetValue(1e10);
  Codec(fl).Set(three);
  EXPECT_EQ(Bytes(fl).size(), 12u);
  const auto read = Codec(fl).GetDoubleList();
  ASSERT_EQ(read.GetCount(), 3u);
  EXPECT_EQ(read.GetValueAt(1).GetValue(), -2.25);
  // Found by attribute, numbers stored as numbers have no text; walk elements carry a length.
  EXPECT_EQ(Codec(fl).GetText(), "");
  fl.valueLength = 12;
  EXPECT_EQ(Codec(fl).GetText(), "1.5\\-2.25\\1E+10");

  EtiamDataElement& ds = Element(AttributeId::KVP);
  Codec(ds).Set(NumberDataType<double>(70.5));
  EXPECT_EQ(Bytes(ds), "70.5");
  EXPECT_EQ(Codec(ds).GetDouble().GetValue(), 70.5);
  // A multi-valued write to a single-valued element writes nothing.
  Codec(ds).Set(three);
  EXPECT_EQ(Bytes(ds), "70.5");

  EtiamDataElement& is = Element(AttributeId::InstanceNumber);
  Codec(is).Set(NumberDataType<int>(7));
  // An integer string is padded like text: one digit and a space. The 70.5 above has four
  // characters and needs none.
  EXPECT_EQ(Bytes(is), "7 ");
  EXPECT_EQ(Codec(is).GetInt().GetValue(), 7);

  // Nothing stored: not null, 0.
  EtiamDataElement& empty = Element(AttributeId::Columns);
  EXPECT_FALSE(Codec(empty).GetInt().IsNull());
  EXPECT_EQ(Codec(empty).GetInt().GetValue(), 0);
  EXPECT_TRUE(Codec(empty).GetPixelRepresentation().IsNull());
}

// A decimal string holds at most 16 bytes: values whose shortest form is longer are written with
// fewer digits, as close to the value as 16 bytes allow.
TEST_F(EtiamCodecTest, DecimalStringsFitSixteenBytes)
{
  // A tolerance of 0 asks for the exact value back. The bound is loosest for the e-123 case: the
  // sign and the exponent take 6 of the 16 characters, which leaves 1.23456789 for the digits, off
  // by about 1e-10 of the value.
  const struct
  {
    double value;
    double tolerance; // relative
  } cases[] = {
      {70.5, 0},
      {-123456789.12345, 0},      // 16 characters: kept whole
      {1.234567890123456, 1e-14}, // 17 characters
      {-12345678901234.56, 1e-13},
      {123456789012345.6, 1e-14},
      {0.30000000000000004, 1e-14},
      {-1.2345678901234567e-123, 1e-10},
      {1e300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EtiamDataElement& ds = Element(AttributeId::KVP);
    Codec(ds).Set(NumberDataType<double>(c.value));
    const std::string stored = Bytes(ds);
    EXPECT_LE(stored.size(), 16u) << stored;
    // strtod stops at a trailing padding space, so the stored bytes can be parsed as they are.
    EXPECT_NEAR(std::strtod(stored.c_str(), nullptr), c.value, std::abs(c.value) * c.tolerance)
        << stored;
  }
}

TEST_F(EtiamCodecTest, PersonNames)
{
  EtiamDataElement& names = Element(AttributeId::OperatorsName);
  CoreMultiDataType<PersonNameDataType, unsigned> list;
  list[0].SetEncodedValue(charSet_, "Doe^John");
  list[2].SetEncodedValue(charSet_, "Roe^Jane");
  Codec(names).Set(list);
  // Index 1 was never filled, but its place is kept by a second separator, so Roe^Jane stays at
  // index 2. The value is 8 + 2 + 8 = 18 bytes, already even.
  EXPECT_EQ(Bytes(names), "Doe^John\\\\Roe^Jane");
  const auto back = Codec(names).GetPersonNameList();
  EXPECT_TRUE(back.Contains(0));
  // The empty place is read back as a missing entry, not as a name with empty text.
  EXPECT_FALSE(back.Contains(1));
  EXPECT_EQ(back.GetValueAt(2).GetEncodedValue(charSet_), "Roe^Jane");

  CoreMultiDataType<PersonNameDataType, unsigned> second;
  second[1].SetEncodedValue(charSet_, "Poe");
  // Indexing alone creates the entry, so this statement has an effect although it assigns nothing.
  second[3]; // a null name at the end leaves no separator
  Codec(names).Set(second);
  EXPECT_EQ(Bytes(names), "\\Poe");

  EtiamDataElement& single = Element(AttributeId::PatientsName);
  PersonNameDataType name;
  name.SetEncodedValue(charSet_, "Smith^Anna");
  Codec(single).Set(name);
  EXPECT_EQ(Codec(single).GetPersonName().GetEncodedValue(charSet_), "Smith^Anna");
  // The multi-valued attribute does not read as a single name.
  EXPECT_TRUE(Codec(names).GetPersonName().IsNull());
}

TEST_F(EtiamCodecTest, CharacterSets)
{
  EtiamDataElement& set = Element(AttributeId::SpecificCharacterSet);
  Store(set, "\\ISO 2022 IR 87");
  const MultiCharSetDataType read = Codec(set).GetMultiCharSet();
  // An empty first value followed by another one reads as set 13, whereas a wholly empty
  // attribute, tested below, reads as set 1.
  EXPECT_EQ(read.GetValueAt(0).GetValue(), CharSet::Enum(13));
  EXPECT_EQ(read.GetValueAt(1).GetValue(), CharSet::Enum(25));
  Lib::dcAccSetValue(set.GetNode(), "", 0);
  EXPECT_EQ(Codec(set).GetMultiCharSet().GetValueAt(0).GetValue(), CharSet::Enum(1));

  // Text goes out in the codec's character set.
  charSet_ = MultiCharSetDataType(CharSet::Enum(3));
  EtiamDataElement& institution = Element(AttributeId::InstitutionName);
  WStringDataType text;
  text.SetText("M\xC3\xBCnchen");
  Codec(institution).Set(text);
  // The two UTF-8 bytes of the umlaut become the single byte FC, so the text is 7 bytes long and
  // gets one space. Reading converts it back to UTF-8.
  EXPECT_EQ(Bytes(institution), "M\xFCnchen ");
  EXPECT_EQ(Codec(institution).GetWString().GetText(Charset::Utf8), "M\xC3\xBCnchen");
}

TEST_F(EtiamCodecTest, BytesAndZones)
{
  EtiamDataElement& version = Element(AttributeId::FileMetaInformationVersion);
  CoreMultiDataType<NumberDataType<unsigned char>, unsigned> bytes;
  bytes[0].SetValue(0);
  bytes[1].SetValue(1);
  Codec(version).Set(bytes);
  EXPECT_EQ(Bytes(version), std::string("\0\1", 2));
  EXPECT_EQ(Codec(version).GetByteList().GetCount(), 2u);

  EtiamDataElement& zones = Element(AttributeId::Solvex_ImageZones);
  CoreMultiDataType<ImageZoneDataType, unsigned> list;
  list[0].Position.SetValue(-2);
  list[0].Width.SetValue(300);
  list[1].Position.SetValue(5);
  list[1].Width.SetValue(6);
  Codec(zones).Set(list);
  // Each zone is two 16-bit little-endian numbers, position then width: -2 is FE FF and 300
  // (0x012C) is 2C 01. Two zones take 8 bytes.
  EXPECT_EQ(Bytes(zones), std::string("\xFE\xFF\x2C\x01\x05\x00\x06\x00", 8));
  const auto back = Codec(zones).GetImageZoneList();
  EXPECT_EQ(back.GetValueAt(0).Position.GetValue(), -2);
  EXPECT_EQ(back.GetValueAt(1).Width.GetValue(), 6);
}

TEST_F(EtiamCodecTest, PointersAndFrames)
{
  namespace Vr = ValueRepresentation;
  EtiamDataElement& lut = Element(AttributeId::LUTData);
  PointerDataType words;
  words.AssignBytes(std::string("\x01\x02\x03\x04", 4));
  words.SetWordData(true);
  Codec(lut).Set(words);
  // The word flag set on the pointer selects OW; the bytes themselves keep their order.
  EXPECT_EQ(Lib::dcAccGetValueRep(lut.GetNode()), 22); // OW
  const PointerDataType read = Codec(lut).GetPointer();
  EXPECT_EQ(read.GetBytes(), std::string("\x01\x02\x03\x04", 4));

  // Native frames: frame 1 of N bytes each.
  EtiamDataElement& pixels = Element(AttributeId::PixelData);
  Store(pixels, "aaaabbbbcccc");
  pixels.frameNumber = 1;
  pixels.frameLength = 4;
  // Frame numbers count from 0: frame 1 starts at byte 1 * 4 and covers bytes 4 to 7. Frame 3
  // would start at byte 12, the end of the value, and reads as null.
  EXPECT_EQ(Codec(pixels).GetPointer().GetBytes(), "bbbb");
  pixels.frameNumber = 3;
  EXPECT_TRUE(Codec(pixels).GetPointer().IsNull());
  // A frame far longer than the value (Rows and Columns the bytes do not hold) gives nothing,
  // and no block of the frame's length is allocated on the way.
  pixels.frameNumber = 0;
  pixels.frameLength = 1600000000;
  {
    velor::testing::LargestAllocation largest;
    EXPECT_TRUE(Codec(pixels).GetPointer().IsNull());
    // The null result is checked in each case; the 1 MiB limit only where allocations can be
    // measured.
    if (velor::testing::LargestAllocation::Available()) {
      EXPECT_LT(largest.Bytes(), size_t{1} << 20);
    }
  }

  // A frame held as three planes is written whole, the planes one after the other.
  FrameContainerDataType container;
  container.BitsAllocated.SetValue(8);
  container.SamplesPerPixel.SetValue(3);
  container.Interlacing = CoreDataType<Interlacing::Enum>(Interlacing::Planar);
  FrameContainerDataType::Frame* frame = container.AddFrame(0);
  uint8_t red[] = {1, 2}, green[] = {3, 4}, blue[] = {5, 6};
  frame->SetPlane(red, 2, 0, false);
  frame->SetPlane(green, 2, 1, false);
  frame->SetPlane(blue, 2, 2, false);
  Codec(pixels).Set(*frame);
  // The element still carries the frame length of 1600000000 from the read above. The size written
  // comes from the planes: three of 2 bytes give 6.
  EXPECT_EQ(Bytes(pixels), std::string("\1\2\3\4\5\6", 6));
  EXPECT_EQ(Lib::dcAccGetValueRep(pixels.GetNode()), 9); // OB

  FrameContainerDataType words16;
  words16.BitsAllocated.SetValue(16);
  FrameContainerDataType::Frame* single = words16.AddFrame(0);
  uint8_t sample[] = {7, 8};
  single->SetPlane(sample, 2, 0, false);
  Codec(pixels).Set(*single);
  EXPECT_EQ(Lib::dcAccGetValueRep(pixels.GetNode()), 22); // OW

  // Private custom data goes out as UN; other attributes take no byte block.
  EtiamDataElement& custom = Element(AttributeId::Solvex_CustomDataValue);
  Codec(custom).Set(words);
  // The pointer still has its word flag set, but this attribute goes out as UN and not as OW.
  EXPECT_EQ(Lib::dcAccGetValueRep(custom.GetNode()), 29);
  EtiamDataElement& other = Element(AttributeId::PatientID);
  Codec(other).Set(words);
  // The write is dropped without being recorded as a failure, so the flag checked below stays
  // false.
  EXPECT_EQ(Lib::dcAccGetLength(other.GetNode()), 0u);
  EXPECT_FALSE(writeFailed_);
}

TEST_F(EtiamCodecTest, EncapsulatedFramesComeFromTheFile)
{
  // Write two fragments, save, reopen, read frame 1 from the file.
  DCT_Node* pixels = Lib::dcAccInsertEncodedPixelDataNode(root_, 2);
  ASSERT_NE(pixels, nullptr);
  // Made directly and not through Element, so this element is not tied to writeFailed_; the read
  // from the saved file is what proves the writes.
  EtiamDataElement element(DicomDictionary::GetAttribute(AttributeId::PixelData), pixels, charSet_);
  FrameContainerDataType container;
  container.Compressed = CoreDataType<bool>(true);
  FrameContainerDataType::Frame* frame = container.AddFrame(0);
  uint8_t first[] = {1, 2, 3, 4}, second[] = {9, 8, 7, 6, 5, 4};
  frame->SetPlane(first, 4, 0, false);
  // The frame number picks which of the two fragments Set fills, so it has to be set before each
  // write.
  element.frameNumber = 0;
  element.GetCodec()->Set(*frame);
  // The same frame object is reused: plane 0 now holds the second block. The blocks differ in
  // length (4 and 6 bytes), so reading the wrong fragment would show.
  frame->SetPlane(second, 6, 0, false);
  element.frameNumber = 1;
  element.GetCodec()->Set(*frame);

  const std::string uid = "1.2.840.10008.1.2.4.70";
  // Element (0002,0010) is the transfer syntax, which tells a reader that the pixel data is
  // encapsulated. It has to be in the data set before the save.
  DCT_Node* syntax = Lib::dcAccInsertNodeWithGroupElement(root_, 0x0002, 0x0010, uid.c_str(),
                                                          static_cast<uint32_t>(uid.size()));
  ASSERT_NE(syntax, nullptr);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "etiam_frames.dcm";
  ASSERT_EQ(Lib::dcAccSaveDataSetAs(root_, path.c_str(), 4), 1);

  DCT_Node* reopened = Lib::dcAccOpenDataSetFile(path.c_str(), 1024);
  ASSERT_NE(reopened, nullptr);
  DCT_Node* node = Lib::dcAccFindNodeWithGroupElement(reopened, 0x7FE0, 0x0010);
  EtiamDataElement read(DicomDictionary::GetAttribute(AttributeId::PixelData), node, charSet_);
  // The frame's bytes are fetched from the file, so the element needs the path besides its node.
  read.filePath = path.string();
  read.frameNumber = 1;
  EXPECT_EQ(read.GetCodec()->GetPointer().GetBytes(), std::string("\x09\x08\x07\x06\x05\x04", 6));
  // Two fragments were written, so only frames 0 and 1 exist; a number past them gives null.
  read.frameNumber = 5;
  EXPECT_TRUE(read.GetCodec()->GetPointer().IsNull());
  Lib::dcAccCloseDataSet(reopened);
  std::filesystem::remove(path);
}

TEST_F(EtiamCodecTest, RefusedWritesAreRecorded)
{
  // A sequence node takes no value: the failure is recorded on the element's flag.
  EtiamDataElement& sequence = Element(AttributeId::AnatomicRegionSequence);
  // Gives the node the library's sequence code, so that the library refuses the value written
  // below.
  Lib::dcAccSetValueRep(sequence.GetNode(), 10);
  sequence.vr = ValueRepresentation::CS; // as if a text writer reached it
  Codec(sequence).Set(StringDataType(std::string("X")));
  EXPECT_TRUE(writeFailed_);
  // A refused write must not leave the node relabelled with the VR of the text it did not take.
  EXPECT_EQ(Lib::dcAccGetValueRep(sequence.GetNode()), 10); // VR untouched

  // Without a node nothing is written and nothing recorded.
  writeFailed_ = false;
  // A default-made element has no node. Its flag is connected all the same, to show that this case
  // is ignored and not counted as a refusal.
  EtiamDataElement marker;
  marker.writeFailure = &writeFailed_;
  marker.GetCodec()->Set(StringDataType(std::string("X")));
  EXPECT_FALSE(writeFailed_);
  EXPECT_TRUE(marker.GetCodec()->GetString().IsNull());
}
} // namespace
