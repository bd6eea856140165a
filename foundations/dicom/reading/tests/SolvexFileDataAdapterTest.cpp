// The own-parser adapter and its codec on byte-built files: opening, lookups, the conversions
// with attribute rules, pixel frames (native, big endian, encapsulated) and the element walk;
// and the get side of the file adapter's element access over it.
#include "foundations/dicom/reading/SolvexFileDataAdapter.h"

#include "foundations/dicom/parser/tests/ParserTestSupport.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/wire/DicomTag.h"

#include <gtest/gtest.h>

#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/FragmentedFrames.h"
#include "testing/TempSystemRoot.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using velor::testing::DicomByteBuilder;
namespace Id = AttributeId;

constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";

// Neighbouring bytes differ by 7, modulo 256, so a read that is shifted by a few bytes gives other
// content. Bytes(4, 50), for example, is 50, 57, 64, 71. The pattern repeats after 256 bytes, so
// frames of 1000 bytes still differ from each other.
std::vector<uint8_t> Bytes(size_t count, uint8_t first)
{
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(first + i * 7);
  return bytes;
}

class SolvexFileDataAdapterTest : public ::testing::Test
{
protected:
  // Writes the bytes and opens an adapter on them in read mode.
  std::unique_ptr<SolvexFileDataAdapter> OpenBytes(const std::vector<uint8_t>& bytes,
                                                   bool expectOpen = true)
  {
    const std::string path = folder_.File("file" + std::to_string(count_++) + ".dcm");
    velor::testing::WriteFileBytes(path, bytes);
    auto adapter = std::make_unique<SolvexFileDataAdapter>(path);
    // The path argument is empty because the adapter reads the path from its constructor. The
    // adapter is returned even when the file is refused, so a test can go on to question it.
    EXPECT_EQ(adapter->Open(SolvexFileDataAdapter::ReadMode, std::string()), expectOpen);
    return adapter;
  }
  std::unique_ptr<SolvexFileDataAdapter> OpenDataSet(const DicomByteBuilder& dataSet,
                                                     const char* syntax = kExplicitLittle)
  {
    // The builder's VR form and byte order must fit the syntax named here; nothing in this helper
    // checks that.
    return OpenBytes(velor::testing::DicomPartTenFile(syntax, dataSet.bytes));
  }

  velor::testing::TempSystemRoot folder_;
  int count_ = 0;
};

TEST_F(SolvexFileDataAdapterTest, OpensOnlyForReading)
{
  DicomByteBuilder data(true, false);
  data.Text(0x0010, 0x0020, "LO", "PID");
  const std::string path = folder_.Write("a.dcm", "");
  velor::testing::WriteFileBytes(path,
                                 velor::testing::DicomPartTenFile(kExplicitLittle, data.bytes));
  SolvexFileDataAdapter adapter(path);
  EXPECT_FALSE(adapter.Open(SolvexFileDataAdapter::WriteMode, std::string()));
  // The mode is remembered although the opening was refused, so GetOpenMode does not tell whether
  // a file is open.
  EXPECT_EQ(adapter.GetOpenMode(), SolvexFileDataAdapter::WriteMode);
  // No tree was parsed, and a lookup then gives null.
  EXPECT_EQ(adapter.GetRootElement(Id::PatientID), nullptr);
  // No file of this name is written; the opening works because the argument is not used.
  ASSERT_TRUE(adapter.Open(SolvexFileDataAdapter::ReadMode, "ignored.dcm"));
  EXPECT_NE(adapter.GetRootElement(Id::PatientID), nullptr);
  // Nothing is ever created.
  EXPECT_EQ(adapter.GetOrCreateRootElement(Id::PatientsName), nullptr);
  EXPECT_EQ(adapter.GetOrCreateElement(Id::PatientsName, nullptr, false), nullptr);
  EXPECT_FALSE(adapter.PrepareWrite(nullptr, nullptr));
  EXPECT_TRUE(adapter.Close());
  // Close releases the parsed tree, so the element found before is no longer there.
  EXPECT_EQ(adapter.GetRootElement(Id::PatientID), nullptr);
}

// A file cut inside an undefined-length sequence, item or encapsulated pixel data does not open:
// what followed the cut would otherwise be silently missing.
TEST_F(SolvexFileDataAdapterTest, FileCutInsideAContainerDoesNotOpen)
{
  for (const auto& fixture : velor::dicomtest::UndefinedLengthFixtures()) {
    SCOPED_TRACE(fixture.name);
    // The uncut fixture is opened first, so that a refusal further down can come only from the
    // cut.
    auto whole = OpenBytes(velor::testing::DicomPartTenFile(fixture.syntax, fixture.dataSet));
    EXPECT_NE(whole->GetRootElement(Id::Modality), nullptr);
    for (size_t cut : fixture.cuts) {
      // Only the data set is shortened, to its first cut bytes. The file header in front of it is
      // written anew and whole each time.
      const std::vector<uint8_t> head(fixture.dataSet.begin(),
                                      fixture.dataSet.begin() + static_cast<ptrdiff_t>(cut));
      // The expectation is checked inside OpenBytes, so the returned adapter can be dropped.
      OpenBytes(velor::testing::DicomPartTenFile(fixture.syntax, head), false);
    }
  }
}

TEST_F(SolvexFileDataAdapterTest, BareDataSetsOpenFromGroupEightOnly)
{
  // Implicit VR, little endian, and written without preamble or file meta group: the file begins
  // directly with its first element.
  DicomByteBuilder group8(false, false);
  group8.Element(0x0008, 0x0000, "UL", {4, 0, 0, 0}).Text(0x0008, 0x0060, "CS", "CR");
  // The filler makes the file 150 bytes long, so there are bytes at offset 128, where a Part-10
  // file has its DICM prefix. They are 'x', and the file must be accepted as a bare data set.
  group8.Element(0x0009, 0x0010, "LO", std::vector<uint8_t>(120, 'x'));
  auto adapter = OpenBytes(group8.bytes);
  auto modality = adapter->GetRootElement(Id::Modality);
  ASSERT_NE(modality, nullptr);
  EXPECT_EQ(modality->GetCodec()->GetText(), "CR");

  DicomByteBuilder group2(false, false);
  // The same form beginning with group 0002; this alone makes the opening fail.
  group2.Element(0x0002, 0x0000, "UL", {4, 0, 0, 0});
  group2.Element(0x0009, 0x0010, "LO", std::vector<uint8_t>(130, 'x'));
  auto refused = OpenBytes(group2.bytes, false);
  // IsDicomFile still says yes when raw data sets are allowed, so its answer does not guarantee
  // that Open succeeds.
  EXPECT_TRUE(refused->IsDicomFile(true));
}

TEST_F(SolvexFileDataAdapterTest, AttributeRulesOfTheCodec)
{
  DicomByteBuilder data(true, false);
  // The first value is empty on purpose. With code extensions in use it stands for the default
  // repertoire, which is read as ISO 2022 IR 6.
  data.Text(0x0008, 0x0005, "CS", "\\ISO 2022 IR 87");
  data.Text(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY ");
  data.Text(0x0008, 0x1070, "PN", "Doe^John\\Roe^Jane");
  data.Text(0x0020, 0x0020, "CS", "A\\F\\H");
  // The blanks around the numbers are allowed in a DS value and must not disturb the conversion.
  data.Text(0x0028, 0x0030, "DS", " 0.5\\0.25 ");
  // The word 0xFFFF is -1 when read as a signed short; with the 3 it forms one pair for the zone
  // test below.
  data.Element(0x0009, 0x1124, "SS", velor::testing::DicomWords({0xFFFF, 3}));
  auto adapter = OpenDataSet(data);

  MultiCharSetDataType sets;
  adapter->GetValue(Id::SpecificCharacterSet, sets);
  EXPECT_EQ(sets.GetValueAt(0).GetValue(), CharSet::Iso2022Ir6);
  EXPECT_EQ(sets.GetValueAt(1).GetValue(), CharSet::Iso2022Ir87);

  MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>
      types;
  adapter->GetValue(Id::ImageType, types);
  EXPECT_EQ(types.GetCount(), 2u);

  // A person name of a multi-valued attribute read as one name is empty; as names it is two.
  PersonNameDataType one;
  adapter->GetValue(Id::OperatorsName, one);
  EXPECT_TRUE(one.IsNull());
  // Null but present: the element exists, but its content does not fit the requested type. An
  // absent attribute would not be present.
  EXPECT_TRUE(one.IsPresent());
  CoreMultiDataType<PersonNameDataType, unsigned> names;
  adapter->GetValue(Id::OperatorsName, names);
  EXPECT_EQ(names.GetCount(), 2u);

  // Three values where two are required clear the orientation.
  MultiCodedStringDataType<PatientOrientationSetDataType, DirectionAxes::Enum> orientation;
  adapter->GetValue(Id::PatientOrientation, orientation);
  EXPECT_TRUE(orientation.IsNull());

  MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum> spacing;
  adapter->GetValue(Id::PixelSpacing, spacing);
  // The order of the values decides the axis: the first is Row and the second Column.
  EXPECT_DOUBLE_EQ(spacing.GetValueAt(PixelAxes::Row).GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(spacing.GetValueAt(PixelAxes::Column).GetValue(), 0.25);

  // A signed short of -1: -1 as integers, 65535 as unsigned integers.
  MultiCodedStringDataType<NumberDataType<int>, unsigned> ints;
  MultiCodedStringDataType<NumberDataType<unsigned>, unsigned> unsignedInts;
  adapter->GetValue(Id::Solvex_ImageZones, ints);
  adapter->GetValue(Id::Solvex_ImageZones, unsignedInts);
  EXPECT_EQ(ints.GetValueAt(0).GetValue(), -1);
  // The conversion stays within the 16 bits of the stored value. Widening -1 to 32 bits first
  // would give 4294967295.
  EXPECT_EQ(unsignedInts.GetValueAt(0).GetValue(), 65535u);
  CoreMultiDataType<ImageZoneDataType, unsigned> zones;
  adapter->GetValue(Id::Solvex_ImageZones, zones);
  // Zones take two values each, a position and a width, so the values -1 and 3 make one zone.
  ASSERT_EQ(zones.GetCount(), 1u);
  EXPECT_EQ(zones.GetValueAt(0).Position.GetValue(), -1);
  EXPECT_EQ(zones.GetValueAt(0).Width.GetValue(), 3);
}

TEST_F(SolvexFileDataAdapterTest, SingleValuesAndEmptyCharacterSet)
{
  DicomByteBuilder data(true, false);
  data.Text(0x0008, 0x0005, "CS", "");
  data.Text(0x0008, 0x0008, "CS", "ORIGINAL");
  auto adapter = OpenDataSet(data);
  MultiCharSetDataType sets;
  adapter->GetValue(Id::SpecificCharacterSet, sets);
  // An element that is present but empty gives one entry with the default set, not an empty list.
  EXPECT_EQ(sets.GetValueAt(0).GetValue(), CharSet::Default);
  MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>
      types;
  adapter->GetValue(Id::ImageType, types);
  // One value is not enough for Image Type: the pair in the test above is read, a single one is
  // cleared.
  EXPECT_TRUE(types.IsNull());
  // No element has the attribute id 0, and the lookup answers with null.
  EXPECT_EQ(adapter->GetElement(0, nullptr, 0), nullptr);
  // An absent attribute leaves a number null and not present.
  NumberDataType<int> number(42);
  number.SetPresent(true);
  adapter->GetValue(Id::Rows, number);
  EXPECT_TRUE(number.IsNull());
  EXPECT_FALSE(number.IsPresent());
}

TEST_F(SolvexFileDataAdapterTest, NativeFramesComeFromInsideTheElement)
{
  // Two frames of 1000 bytes each.
  const std::vector<uint8_t> pixels = Bytes(2000, 1);
  DicomByteBuilder data(true, false);
  data.Element(0x7FE0, 0x0010, "OB", pixels);
  // This element places 3000 more bytes behind the pixels. A read limited only by the end of the
  // file would succeed there and return wrong data.
  data.Element(0xFFFC, 0xFFFC, "OB", Bytes(3000, 9));
  auto adapter = OpenDataSet(data);
  PointerDataType frame;
  // Frames count from 0, and the start is number times size: frame 1 begins at byte 1000 and ends
  // with the element.
  adapter->GetFrameBytes(Id::PixelData, frame, 1, 1000);
  ASSERT_EQ(frame.GetSize(), 1000u);
  EXPECT_EQ(frame.GetBytes(), std::string(pixels.begin() + 1000, pixels.end()));
  EXPECT_FALSE(frame.IsWordData());
  // Frame 2 would lie in the padding element behind Pixel Data: nothing is read.
  adapter->GetFrameBytes(Id::PixelData, frame, 2, 1000);
  EXPECT_TRUE(frame.IsNull());
  // One byte more than the element has: the frame starts inside but does not end there, and no
  // part of it is returned.
  adapter->GetFrameBytes(Id::PixelData, frame, 0, 2001);
  EXPECT_TRUE(frame.IsNull());
}

TEST_F(SolvexFileDataAdapterTest, BigEndianWordsComeBackInMachineOrder)
{
  DicomByteBuilder data(true, true);
  // The words are stored as 01 02 03 04. Read as 16-bit words on a little-endian machine they come
  // back as 02 01 04 03.
  data.Element(0x7FE0, 0x0010, "OW", velor::testing::DicomWords({0x0102, 0x0304}, true));
  auto adapter = OpenDataSet(data, kExplicitBig);
  PointerDataType frame;
  adapter->GetFrameBytes(Id::PixelData, frame, 0, 4);
  EXPECT_EQ(frame.GetBytes(), std::string("\x02\x01\x04\x03", 4));
}

// Encapsulated Pixel Data: an offset table item, then fragments, then the delimiter.
DicomByteBuilder Encapsulated(const std::vector<uint32_t>& offsets,
                              const std::vector<std::vector<uint8_t>>& fragments, int frames)
{
  DicomByteBuilder data(true, false);
  // With 0 the element is left out, which gives a file that does not state its number of frames.
  if (frames > 0)
    data.Text(0x0028, 0x0008, "IS", std::to_string(frames));
  data.U16(0x7FE0).U16(0x0010);
  data.bytes.insert(data.bytes.end(), {'O', 'B', 0, 0});
  // Encapsulated pixel data has an undefined length and ends at the delimiter written last.
  data.U32(0xFFFFFFFF);
  // The offset table item is always written, since it comes before the fragments even when it is
  // empty; its length is then 0. Each offset takes 4 bytes.
  data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(offsets.size() * 4));
  for (uint32_t offset : offsets)
    data.U32(offset);
  for (const auto& fragment : fragments) {
    data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(fragment.size()));
    data.bytes.insert(data.bytes.end(), fragment.begin(), fragment.end());
  }
  // Same delimiter as for a sequence; without it the file would count as cut off and would not
  // open.
  data.U16(0xFFFE).U16(0xE0DD).U32(0);
  return data;
}

TEST_F(SolvexFileDataAdapterTest, EncapsulatedFramesJoinTheirFragments)
{
  // The three fragments have 6, 4 and 8 bytes. None of them contains 0xFF, so there is no stream
  // marker that could show where a frame begins.
  const auto a = Bytes(6, 10);
  const auto b = Bytes(4, 50);
  const auto c = Bytes(8, 90);
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::string text;
    for (const auto& part : parts)
      text.append(part.begin(), part.end());
    return text;
  };
  struct Case
  {
    const char* what;
    std::vector<uint32_t> offsets;
    int frames;
    uint32_t frame;
    std::string expected; // empty: nothing is read
  };
  // Offsets count from the tag of the first fragment, and each fragment has an 8-byte header. Thus
  // a takes bytes 0 to 13, b takes 14 to 25, and c begins at 26, which is 8 + 6 + 8 + 4. An offset
  // of 9 meets no fragment start, which spoils both the frame that begins there and the one that
  // ends there. Without a table, three frames in three fragments are clear, but two frames in
  // three are not.
  const std::vector<Case> cases = {
      {"one frame in three fragments", {}, 0, 0, join({a, b, c})},
      {"one frame, frame 1 asked", {}, 1, 1, ""},
      {"offset table, frame 0", {0, 8 + 6 + 8 + 4}, 2, 0, join({a, b})},
      {"offset table, frame 1", {0, 8 + 6 + 8 + 4}, 2, 1, join({c})},
      {"offset table, frame 2", {0, 8 + 6 + 8 + 4}, 2, 2, ""},
      {"offset inside a fragment", {0, 9}, 2, 1, ""},
      {"the frame an offset inside a fragment ends", {0, 9}, 2, 0, ""},
      {"three frames, one fragment each", {}, 3, 2, join({c})},
      {"two frames in three fragments, no table", {}, 2, 0, ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    auto adapter = OpenDataSet(Encapsulated(item.offsets, {a, b, c}, item.frames), kJpegLossless);
    PointerDataType frame;
    // The size of 1 does not limit the result: the length of an encapsulated frame comes from its
    // fragments. The size matters for native frames only.
    adapter->GetFrameBytes(Id::PixelData, frame, item.frame, 1);
    EXPECT_EQ(frame.GetBytes(), item.expected);
  }
}

// Without an offset table, frames of several fragments are found by their streams' markers.
TEST_F(SolvexFileDataAdapterTest, TableLessFramesAreFoundByTheirStreamsMarkers)
{
  for (const velor::testing::FragmentedFrameCase& item : velor::testing::FragmentedFrameCases()) {
    SCOPED_TRACE(item.what);
    // The table is empty, so the frame limits must come from the fragments' own content, in
    // contrast to the unmarked fragments above.
    auto adapter = OpenDataSet(Encapsulated({}, item.fragments, item.frames), kJpegLossless);
    PointerDataType frame;
    adapter->GetFrameBytes(Id::PixelData, frame, static_cast<uint32_t>(item.frame), 1);
    EXPECT_EQ(frame.GetBytes(), std::string(item.expected.begin(), item.expected.end()));
  }
}

// 8-bit samples in big-endian OW words, an odd count a frame: each frame's samples in order,
// also the last one of the element (which shares its word with the pad byte) and those of a
// frame that begins inside a word.
TEST_F(SolvexFileDataAdapterTest, OddBigEndianByteFramesKeepEverySample)
{
  // Samples 1..9 in words (low byte first), pad 0; big endian stores each word's high byte first.
  const std::vector<uint8_t> onDisk = {2, 1, 4, 3, 6, 5, 8, 7, 0, 9};
  DicomByteBuilder data(true, true);
  data.Text(0x0028, 0x0008, "IS", "3");
  // Nine samples and one pad byte make 10 bytes, because an element has an even length.
  data.Element(0x7FE0, 0x0010, "OW", onDisk);
  auto adapter = OpenDataSet(data, kExplicitBig);
  for (uint32_t number = 0; number < 3; ++number) {
    SCOPED_TRACE(number);
    PointerDataType frame;
    // Frame 1 covers bytes 3 to 5 and starts in the middle of a word. The words at 2 and 4 hold 4,
    // 3 and 6, 5 on disk; swapped they give 3, 4, 5, 6, from which 4, 5, 6 are taken. Swapping
    // only inside the requested range would mix up the samples. Frame 2 needs byte 9, beyond its
    // own range, to get sample 9.
    adapter->GetFrameBytes(Id::PixelData, frame, number, 3);
    const std::string expected = {static_cast<char>(3 * number + 1),
                                  static_cast<char>(3 * number + 2),
                                  static_cast<char>(3 * number + 3)};
    EXPECT_EQ(frame.GetBytes(), expected);
  }
}

TEST_F(SolvexFileDataAdapterTest, LutDataTakesTheWordFlagFromTheDictionary)
{
  DicomByteBuilder data(true, false);
  data.Element(0x0028, 0x1201, "OW", velor::testing::DicomWords({1, 2}));
  // Stored as US here, while the other two elements are stored as OW.
  data.Element(0x0028, 0x3006, "US", velor::testing::DicomWords({3, 4}));
  data.Element(0x7FE0, 0x0010, "OW", velor::testing::DicomWords({5, 6}));
  auto adapter = OpenDataSet(data);
  PointerDataType red;
  PointerDataType lut;
  PointerDataType pixels;
  adapter->GetValue(Id::RedPaletteColorLookupTableData, red);
  adapter->GetValue(Id::LUTData, lut);
  adapter->GetFrameBytes(Id::PixelData, pixels, 0, 4);
  EXPECT_TRUE(red.IsWordData());
  EXPECT_EQ(red.GetSize(), 4u);
  EXPECT_FALSE(lut.IsWordData());
  EXPECT_EQ(lut.GetSize(), 4u);
  // Pixel Data was stored as OW like the red palette, yet its flag is off. The VR in the file
  // therefore does not decide the flag.
  EXPECT_FALSE(pixels.IsWordData());
  EXPECT_EQ(pixels.GetSize(), 4u);
}

// A sequence of two items, each with one element, between two plain elements.
DicomByteBuilder TwoItemSequence()
{
  DicomByteBuilder data(true, false);
  data.Text(0x0008, 0x0060, "CS", "CR");
  data.U16(0x0008).U16(0x1115);
  data.bytes.insert(data.bytes.end(), {'S', 'Q', 0, 0});
  // The sequence has an undefined length while its items have defined ones, so the data holds no
  // item delimiter. The end markers of the items in the walk test are made by the walk itself.
  data.U32(0xFFFFFFFF);
  for (const char* uid : {"1.2.3", "1.2.4"}) {
    DicomByteBuilder item(true, false);
    // These UIDs have an odd length and are padded in the file; the tests expect them back without
    // the pad byte.
    item.Text(0x0020, 0x000E, "UI", uid);
    data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(item.bytes.size()));
    data.bytes.insert(data.bytes.end(), item.bytes.begin(), item.bytes.end());
  }
  data.U16(0xFFFE).U16(0xE0DD).U32(0);
  // An element behind the sequence shows whether a walk finds its way back to the root.
  data.Text(0x0010, 0x0020, "LO", "PID");
  return data;
}

TEST_F(SolvexFileDataAdapterTest, WalkEntersSequencesAndItems)
{
  auto adapter = OpenDataSet(TwoItemSequence());
  std::vector<std::string> seen;
  // FirstElement starts the walk and each NextElement continues it, until null marks the end. The
  // position is kept in the adapter, so only one walk can run at a time.
  for (auto element = adapter->FirstElement(); element; element = adapter->NextElement()) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%04X,%04X", static_cast<int>(element->kind),
                  element->group, element->element);
    // Only plain elements and sequences have a tag worth comparing. The markers are bound to no
    // parsed element, so just their kind is noted.
    seen.push_back(element->kind == DicomElementKindElement ||
                           element->kind == DicomElementKindSequence
                       ? text
                       : std::to_string(element->kind));
  }
  // The meta group's elements are in the tree too.
  const std::vector<std::string> expected = {
      "0:0002,0010", "0:0008,0060", "1:0008,1115", "2", "0:0020,000E", "4",
      "2",           "0:0020,000E", "4",           "3", "0:0010,0020"};
  EXPECT_EQ(seen, expected);
}

TEST_F(SolvexFileDataAdapterTest, ItemsAreReachedThroughTheSequenceOrItsItems)
{
  auto adapter = OpenDataSet(TwoItemSequence());
  auto sequence = adapter->GetRootElement(Id::ReferencedSeriesSequence);
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->kind, DicomElementKindSequence);
  EXPECT_EQ(sequence->itemCount, 2);
  auto second = adapter->GetSequenceItem(sequence.get(), 1);
  ASSERT_NE(second, nullptr);
  // An index behind the last item gives null, which a caller can use as the end of its loop.
  EXPECT_EQ(adapter->GetSequenceItem(sequence.get(), 2), nullptr);
  UIDDataType uid;
  adapter->GetValue(Id::SeriesInstanceUID, uid, second.get());
  EXPECT_EQ(uid.GetValue(), "1.2.4");
  EXPECT_TRUE(adapter->HasElement(Id::SeriesInstanceUID, second.get()));
  // Without a parent only the root is searched; the lookup does not descend into sequences,
  // although both items have this element.
  EXPECT_FALSE(adapter->HasElement(Id::SeriesInstanceUID, nullptr));
  // A sequence as parent selects its item by index.
  adapter->GetValue(Id::SeriesInstanceUID, uid, sequence.get());
  EXPECT_EQ(uid.GetValue(), "1.2.3");
  auto first = adapter->GetItem(Id::ReferencedSeriesSequence, nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind, DicomElementKindItem);

  CoreMultiDataType<UIDDataType, unsigned> uids;
  ASSERT_TRUE(
      adapter->GetSequence(Id::ReferencedSeriesSequence, uids, nullptr,
                           [](DicomFileDataAdapter& a, DicomDataElement* item, UIDDataType& value) {
                             return a.GetValue(Id::SeriesInstanceUID, value, item);
                           }));
  // The list is marked present because the sequence exists in the file.
  EXPECT_TRUE(uids.IsPresent());
  EXPECT_EQ(uids.GetValueAt(1).GetValue(), "1.2.4");
  // A failing item clears the list and fails the read.
  EXPECT_FALSE(adapter->GetSequence(
      Id::ReferencedSeriesSequence, uids, nullptr,
      [](DicomFileDataAdapter&, DicomDataElement*, UIDDataType&) { return false; }));
  EXPECT_FALSE(uids.IsPresent());
  EXPECT_EQ(uids.GetCount(), 0u);
}

// Gives the same answer on each visit: 0 ends the walk, 1 lets it go on. The count shows how far
// the walk came.
class CountingVisitor : public DicomElementVisitor
{
public:
  explicit CountingVisitor(uint8_t answer) : answer_(answer) {}
  uint8_t Visit(DicomDataElement&) override
  {
    ++visits;
    return answer_;
  }
  int visits = 0;

private:
  uint8_t answer_;
};

TEST_F(SolvexFileDataAdapterTest, VisitorStopsTheWalk)
{
  auto adapter = OpenDataSet(TwoItemSequence());
  CountingVisitor stop(0);
  // A walk that is stopped returns false, and the element that caused the stop has been counted.
  EXPECT_FALSE(adapter->VisitElements(&stop));
  EXPECT_EQ(stop.visits, 1);
  EXPECT_EQ(adapter->GetRootElement(Id::Modality), nullptr) << "the file is closed again";
  CountingVisitor all(1);
  // The file was closed by the first visit, so VisitElements has to open it by itself; the caller
  // need not do so.
  EXPECT_TRUE(adapter->VisitElements(&all));
  // The same 11 entries as in the walk test: item and sequence markers are visited too, not only
  // elements with a value.
  EXPECT_EQ(all.visits, 11);
  // Without a visitor the call is refused with false.
  EXPECT_FALSE(adapter->VisitElements(nullptr));
}

} // namespace
