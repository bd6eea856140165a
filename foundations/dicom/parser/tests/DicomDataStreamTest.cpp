/*
 * Checks the VR table, the file test and the parser against small files built byte by byte in a
 * temporary folder. Most parser tests build a data set, wrap it as a Part-10 file, run it through
 * ParseBytes and compare the recorded events with an expected list. The others drive
 * DicomFileDataStream directly, to look at a filled data set, a refused event, a missing stream or
 * a borrowed one. Expected value bytes are written in little endian order, so they hold on a
 * little endian machine.
 */
#include "foundations/dicom/parser/DicomDataStream.h"
#include "foundations/core/FileInputDataStream.h"
#include "foundations/dicom/parser/DicomFileDataStream.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicom/parser/IsDicomFile.h"
#include "foundations/dicom/parser/tests/ParserTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using namespace velor::dicomtest;
using velor::testing::DicomByteBuilder;
using velor::testing::DicomPartTenFile;
using velor::testing::TempSystemRoot;

namespace {

// The outcome of one parse: its result and the events the callback saw, which are kept for a
// failed parse as well.
struct Parse
{
  bool result = false;
  std::vector<Event> events;
  // The events after the meta group.
  std::vector<Event> DataSet() const
  {
    std::vector<Event> rest;
    // The group is the upper half of the tag: 0x00020010 >> 16 is 2. Only plain elements of that
    // group are dropped, so containers and their end events always stay in the list.
    for (const Event& e : events)
      if ((e.tag >> 16) != 0x0002 || e.kind != DicomElementKindElement)
        rest.push_back(e);
    return rest;
  }
};

Parse ParseBytes(const std::vector<uint8_t>& bytes)
{
  // Declared before the stream, so the folder outlives it and the file is closed first.
  TempSystemRoot folder;
  DicomFileDataStream stream(WriteBytes(folder, "f.dcm", bytes), true);
  Parse parse;
  RecordingCallback callback;
  // The mode given here is the same for every file; ReadHeader replaces it with the one the
  // transfer syntax calls for. When the file does not open, Read is not reached and the event list
  // stays empty.
  parse.result = stream.Open() && stream.Read(&callback, DicomTransferModeImplicitLittle);
  parse.events = callback.events;
  return parse;
}

TEST(DicomVRTable, ColumnsOfEveryCode)
{
  // One expected row per code, written out by hand so that a changed column in the table shows up
  // here.
  struct Row
  {
    int32_t code;
    const char* letters;
    bool padded;
    char pad;
    bool text;
    bool charset;
    bool numeric;
    // Bytes swapped as one unit, not the size of a value: OW has 2, while SQ and the text VRs have
    // 1.
    uint32_t size;
  };
  // The shared VR table, row by row.
  const Row rows[] = {
      {0, "??", false, 0, false, false, false, 1},  {1, "AE", true, ' ', true, false, false, 1},
      {2, "AS", false, 0, true, false, false, 1},   {3, "AT", false, 0, false, false, false, 2},
      {4, "CS", true, ' ', true, false, false, 1},  {5, "DA", false, 0, true, false, false, 1},
      {6, "DS", true, ' ', true, false, true, 1},   {7, "DT", false, 0, true, false, false, 1},
      {8, "FL", false, 0, false, false, true, 4},   {9, "FD", false, 0, false, false, true, 8},
      {10, "IS", true, ' ', true, false, true, 1},  {11, "LO", true, ' ', true, true, false, 1},
      {12, "LT", true, ' ', true, true, false, 1},  {13, "OB", true, 0, false, false, false, 1},
      {14, "OF", false, 0, false, false, false, 4}, {15, "OW", false, 0, false, false, false, 2},
      {16, "PN", true, ' ', true, true, false, 1},  {17, "SH", true, ' ', true, true, false, 1},
      {18, "SL", false, 0, false, false, true, 4},  {19, "SQ", false, 0, false, false, false, 1},
      {20, "SS", false, 0, false, false, true, 2},  {21, "ST", true, ' ', true, true, false, 1},
      {22, "TM", true, ' ', true, false, false, 1}, {23, "UI", true, 0, true, false, false, 1},
      {24, "UL", false, 0, false, false, true, 4},  {25, "UN", false, 0, false, false, false, 1},
      {26, "US", false, 0, false, false, true, 2},  {27, "UT", true, ' ', true, true, false, 1},
      {28, "XS", false, 0, false, false, true, 2},  {29, "OX", true, 0, false, false, false, 1},
      {30, "SW", false, 0, false, false, true, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.letters);
    EXPECT_STREQ(ValueRepresentationLetters(row.code), row.letters);
    EXPECT_EQ(IsPaddedVR(row.code), row.padded);
    EXPECT_EQ(GetVRPadChar(row.code), row.pad);
    EXPECT_EQ(IsTextVR(row.code), row.text || row.charset);
    EXPECT_EQ(IsCharsetVR(row.code), row.charset);
    EXPECT_EQ(IsNumericVR(row.code), row.numeric);
    EXPECT_EQ(GetVRElementSize(row.code), row.size);
    if (row.code != 0) {
      EXPECT_EQ(VRFromString(row.letters), row.code);
    }
  }
  // Outside the table: row 0.
  EXPECT_EQ(GetVRElementSize(31), 1u);
  // A negative code must also fall back to row 0 rather than index before the table.
  EXPECT_FALSE(IsTextVR(-1));
  EXPECT_EQ(MultiValueSeparator(), '\\');
}

TEST(DicomVRTable, LookupOfCodeTexts)
{
  // Neither text matches exactly, so both are found only by the second try with the white space
  // trimmed.
  EXPECT_EQ(VRFromString(" CS\r\n"), ValueRepresentation::CS);
  EXPECT_EQ(VRFromString("\tUS "), ValueRepresentation::US);
  EXPECT_EQ(VRFromString("??"), ValueRepresentation::Unknown);
  EXPECT_EQ(VRFromString("cs"), ValueRepresentation::Unknown);
  // UC is a standard VR, but the table has no code for it, so it comes back as Unknown like any
  // other miss.
  EXPECT_EQ(VRFromString("UC"), ValueRepresentation::Unknown);
  EXPECT_EQ(VRFromString(""), ValueRepresentation::Unknown);
}

TEST(DicomDataStream, ImplicitSyntaxTakesDictionaryVRsAndLongLengths)
{
  // The first flag selects explicit VRs and the second big endian, so this data set carries no VR
  // letters. The letters given to the builder below do not reach the parser, which has to take the
  // VRs from the dictionary.
  DicomByteBuilder ds(false, false);
  ds.Text(0x0008, 0x0060, "CS", "CR").Short(0x0028, 0x0010, 512).Text(0x0009, 0x0010, "LO", "X");
  const Parse parse = ParseBytes(DicomPartTenFile(kImplicit, ds.bytes));
  ASSERT_TRUE(parse.result);
  const auto events = parse.DataSet();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].vr, ValueRepresentation::CS);
  EXPECT_EQ(events[0].value, (std::vector<uint8_t>{'C', 'R'}));
  EXPECT_EQ(events[1].vr, ValueRepresentation::US);
  // 512 is 0x0200, stored low byte first.
  EXPECT_EQ(events[1].value, (std::vector<uint8_t>{0x00, 0x02}));
  // A tag the dictionary does not know takes the VR of entry 0 (UN).
  EXPECT_EQ(events[2].vr, ValueRepresentation::UN);
}

TEST(DicomDataStream, BigEndianValuesComeOutInMachineOrder)
{
  DicomByteBuilder ds(true, true);
  // One element for each swap width. US and SS are turned in twos, UL, SL and FL in fours, FD in
  // eights; OF and OW hold several numbers and are turned number by number, while OB and CS keep
  // their order.
  ds.Element(0x0018, 0x1164, "US", {0x12, 0x34})
      .Element(0x0018, 0x1165, "SS", {0xFF, 0xFE})
      .Element(0x0018, 0x1166, "UL", {0x01, 0x02, 0x03, 0x04})
      .Element(0x0018, 0x1167, "SL", {0x01, 0x02, 0x03, 0x04})
      .Element(0x0018, 0x1168, "FL", {0x3F, 0x80, 0x00, 0x00})
      .Element(0x0018, 0x1169, "FD", {0x3F, 0xF0, 0, 0, 0, 0, 0, 0x01})
      .Element(0x0018, 0x116A, "OF", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08})
      .Element(0x0018, 0x116B, "OW", {0x01, 0x02, 0x03, 0x04})
      .Element(0x0018, 0x116C, "OB", {0x01, 0x02})
      .Element(0x0018, 0x116D, "CS", {'A', 'B'})
      .Element(0x7FE0, 0x0010, "OW", {0x01, 0x02, 0x03, 0x04});
  const Parse parse = ParseBytes(DicomPartTenFile(kBig, ds.bytes));
  ASSERT_TRUE(parse.result);
  const auto events = parse.DataSet();
  ASSERT_EQ(events.size(), 11u);
  const std::vector<std::vector<uint8_t>> expected = {
      {0x34, 0x12},
      {0xFE, 0xFF},
      {0x04, 0x03, 0x02, 0x01},
      {0x04, 0x03, 0x02, 0x01},
      {0x00, 0x00, 0x80, 0x3F},
      {0x01, 0, 0, 0, 0, 0, 0xF0, 0x3F},
      {0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05},
      {0x02, 0x01, 0x04, 0x03},
      {0x01, 0x02},
      {'A', 'B'},
      {}, // Pixel Data stays in the file
  };
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(events[i].value, expected[i]) << "element " << i;
  // 3F 80 00 00 is 1.0 in big endian IEEE form. Copying the bytes avoids reading a float through a
  // pointer that may not be aligned for it.
  float single = 0;
  std::memcpy(&single, events[4].value.data(), 4);
  EXPECT_EQ(single, 1.0f);
  // The length is still reported for Pixel Data, although its value is not loaded.
  EXPECT_EQ(events[10].length, 4u);
}

TEST(DicomDataStream, BareDataSetsAndHeaderFailures)
{
  DicomByteBuilder ds(false, false);
  ds.Element(0x0008, 0x0000, "UL", {4, 0, 0, 0}).Text(0x0008, 0x0060, "CS", "CR");
  std::vector<uint8_t> bare = ds.bytes;
  bare.resize(200, 0); // padding zeros read as a run of empty (0000,0000) elements
  DicomByteBuilder pad(false, false);
  // Fills the file up to 200 bytes with one long name: the first two elements take 12 + 10 = 22
  // bytes and this header 8, which leaves 170 spaces. ReadHeader looks for the prefix at bytes 128
  // to 131, so a shorter file would be refused before its first group is considered.
  pad.Element(0x0010, 0x0010, "PN", std::vector<uint8_t>(200 - ds.bytes.size() - 8, ' '));
  bare = ds.bytes;
  bare.insert(bare.end(), pad.bytes.begin(), pad.bytes.end());
  const Parse bareParse = ParseBytes(bare);
  EXPECT_TRUE(bareParse.result);
  // The group length, the modality and the filler name. There is no meta group here, so the raw
  // event list is compared.
  ASSERT_EQ(bareParse.events.size(), 3u);
  EXPECT_EQ(bareParse.events[1].tag, Tag(0x0008, 0x0060));

  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  DicomByteBuilder meta(false, false);
  meta.Element(0x0002, 0x0000, "UL", {4, 0, 0, 0});
  // Starts with bytes 02 00 and has no prefix. ReadHeader accepts only group 0008 in that place,
  // although IsDicomFile lets such a file pass when raw data sets are allowed.
  std::vector<uint8_t> group2 = meta.bytes;
  group2.resize(200, 0);
  std::vector<uint8_t> emptyUid = DicomPartTenFile("", {});
  // The UID has 19 characters, so the space makes the length even and no zero pad is added. The
  // space stays part of the text, which then matches no known syntax.
  std::vector<uint8_t> spaceUid = DicomPartTenFile("1.2.840.10008.1.2.1 ", ds.bytes);
  std::vector<uint8_t> unknownUid = DicomPartTenFile("1.2.3", ds.bytes);
  // ReadHeader peeks at the group that follows the meta elements and finds no bytes to read.
  std::vector<uint8_t> noMetaEnd = DicomPartTenFile(kExplicit, {});
  // The last two rows fail on the prefix check. With 131 bytes the four prefix bytes cannot be
  // read in full, and 300 bytes of 1 give the first group 0x0101.
  const Case cases[] = {
      {"a bare data set starting with group 2", group2},
      {"an empty transfer syntax", emptyUid},
      {"a transfer syntax padded with a space", spaceUid},
      {"an unknown transfer syntax", unknownUid},
      {"a meta group with nothing after it", noMetaEnd},
      {"131 bytes", std::vector<uint8_t>(131, 8)},
      {"neither DICM nor group 8", std::vector<uint8_t>(300, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseBytes(c.bytes).result);
  }
}

TEST(DicomDataStream, TransferSyntaxEndsAtItsFirstZeroByte)
{
  DicomByteBuilder ds(true, true);
  // Written as 01 02 and expected back as 02 01, which shows that the UID was recognised in spite
  // of its pad and that the big endian mode was chosen.
  ds.Short(0x0028, 0x0010, 0x0102);
  // "1.2.840.10008.1.2.2" has odd length: the builder pads the UI with a zero byte.
  const Parse parse = ParseBytes(DicomPartTenFile(kBig, ds.bytes));
  ASSERT_TRUE(parse.result);
  EXPECT_EQ(parse.DataSet().at(0).value, (std::vector<uint8_t>{0x02, 0x01}));
}

TEST(DicomDataStream, DefinedLengthContainersEndInnermostFirst)
{
  DicomByteBuilder item(true, false);
  item.Text(0x0008, 0x1150, "UI", "1.2");
  DicomByteBuilder ds(true, false);
  // The lengths are nested. The element takes 8 + 4 = 12 bytes, since "1.2" is padded to 4, and
  // the sequence counts the 8 byte item header as well, which makes 20.
  SequenceStart(ds, true, 0x0008, 0x1140, static_cast<uint32_t>(item.bytes.size() + 8));
  ItemStart(ds, static_cast<uint32_t>(item.bytes.size()));
  ds.bytes.insert(ds.bytes.end(), item.bytes.begin(), item.bytes.end());
  // An element behind the sequence shows that both containers were closed at the right byte.
  ds.Text(0x0008, 0x1155, "UI", "1.3");
  const Parse parse = ParseBytes(DicomPartTenFile(kExplicit, ds.bytes));
  ASSERT_TRUE(parse.result);
  const auto events = parse.DataSet();
  // The item and the sequence end at the same position and the file holds no delimiters, so the
  // parser makes both end events itself, the item's before the sequence's.
  const std::vector<DicomDataElementKind> kinds = {
      DicomElementKindSequence,  DicomElementKindItem,          DicomElementKindElement,
      DicomElementKindEndOfItem, DicomElementKindEndOfSequence, DicomElementKindElement};
  ASSERT_EQ(events.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(events[i].kind, kinds[i]) << "event " << i;
  EXPECT_EQ(events[5].tag, Tag(0x0008, 0x1155));
}

TEST(DicomDataStream, EncapsulatedPixelDataIsReportedFragmentByFragment)
{
  DicomByteBuilder ds(true, false);
  // The header is written by hand: tag, VR, two reserved bytes and a 32-bit length, set here to
  // the undefined value.
  ds.U16(0x7FE0).U16(0x0010);
  ds.bytes.insert(ds.bytes.end(), {'O', 'B', 0, 0});
  ds.U32(kUndefined);
  ItemStart(ds, 0); // the empty offset table
  ItemStart(ds, 6);
  ds.bytes.insert(ds.bytes.end(), {1, 2, 3, 4, 5, 6});
  ItemStart(ds, 2);
  ds.bytes.insert(ds.bytes.end(), {7, 8});
  SequenceEnd(ds);
  ds.Text(0xFFFA, 0xFFFA, "OB", ""); // Digital Signatures Sequence slot: any element after
  const Parse parse = ParseBytes(DicomPartTenFile("1.2.840.10008.1.2.4.50", ds.bytes));
  ASSERT_TRUE(parse.result);
  const auto events = parse.DataSet();
  // Three items are expected although only two hold pixel bytes, because the empty offset table is
  // reported as an item too. The last element proves that parsing goes on after the closing
  // delimiter.
  const std::vector<DicomDataElementKind> kinds = {
      DicomElementKindElement,   DicomElementKindItem,          DicomElementKindEndOfItem,
      DicomElementKindItem,      DicomElementKindEndOfItem,     DicomElementKindItem,
      DicomElementKindEndOfItem, DicomElementKindEndOfSequence, DicomElementKindElement};
  ASSERT_EQ(events.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]) << "event " << i;
    // Items and the closing delimiter belong to the pixel data; the elements do not.
    const bool fragmentPart = i > 0 && i < 8 && kinds[i] != DicomElementKindEndOfItem;
    // True for the items at 1, 3 and 5 and for the closing delimiter at 7; false for the end
    // events at 2, 4 and 6 and for the elements at 0 and 8.
    EXPECT_EQ(events[i].fragment, fragmentPart) << "event " << i;
    EXPECT_TRUE(events[i].value.empty()) << "event " << i; // fragment bytes are not read
  }
  EXPECT_EQ(events[0].length, kUndefined);
  // Event 3 is the second item, the first one with pixel bytes.
  EXPECT_EQ(events[3].length, 6u);
  EXPECT_EQ(events[8].tag, Tag(0xFFFA, 0xFFFA));
}

// A file that ends inside a sequence, an item or encapsulated pixel data lost what followed:
// the parse fails, while the whole file reads.
TEST(DicomDataStream, FileCutInsideAnUndefinedLengthContainerFails)
{
  for (const OpenContainerFixture& fixture : UndefinedLengthFixtures()) {
    SCOPED_TRACE(fixture.name);
    // The whole file has to parse first; otherwise a failure below could come from the fixture and
    // not from the cut.
    EXPECT_TRUE(ParseBytes(DicomPartTenFile(fixture.syntax, fixture.dataSet)).result);
    for (size_t cut : fixture.cuts) {
      // Cuts count from the start of the data set, so the preamble and the meta group stay whole
      // and the header still reads.
      const std::vector<uint8_t> head(fixture.dataSet.begin(),
                                      fixture.dataSet.begin() + static_cast<ptrdiff_t>(cut));
      EXPECT_FALSE(ParseBytes(DicomPartTenFile(fixture.syntax, head)).result) << "cut at " << cut;
    }
  }
}

// An undefined-length UN holds a sequence in implicit VR little endian; the explicit encoding
// resumes after its delimiter. An implicit-VR private element of undefined length is a sequence.
TEST(DicomDataStream, UndefinedLengthUnknownElementsAreSequences)
{
  struct Expected
  {
    DicomDataElementKind kind;
    uint32_t tag;
    // Compared only for elements and sequences; the 0 in the other rows is a filler.
    int32_t vr;
  };
  constexpr int32_t UI = ValueRepresentation::UI;
  constexpr int32_t SQ = ValueRepresentation::SQ;
  const uint32_t none = 0;
  // The element (0009,1010) is expected as SQ although its VR in the file is UN. The elements
  // inside it show VRs that can only come from the dictionary, and the last row shows that
  // explicit reading is back.
  const std::vector<Expected> un = {
      {DicomElementKindElement, Tag(0x0008, 0x0060), ValueRepresentation::CS},
      {DicomElementKindElement, Tag(0x0009, 0x0010), ValueRepresentation::LO},
      {DicomElementKindSequence, Tag(0x0009, 0x1010), SQ},
      {DicomElementKindItem, Tag(0xFFFE, 0xE000), 0},
      {DicomElementKindElement, Tag(0x0008, 0x1150), UI},
      {DicomElementKindSequence, Tag(0x0008, 0x1199), SQ},
      {DicomElementKindItem, Tag(0xFFFE, 0xE000), 0},
      {DicomElementKindElement, Tag(0x0008, 0x1155), UI},
      {DicomElementKindEndOfItem, Tag(0xFFFE, 0xE00D), 0},
      {DicomElementKindEndOfSequence, Tag(0xFFFE, 0xE0DD), 0},
      {DicomElementKindElement, Tag(0x0020, 0x000D), UI},
      {DicomElementKindEndOfItem, Tag(0xFFFE, 0xE00D), 0},
      {DicomElementKindEndOfSequence, Tag(0xFFFE, 0xE0DD), 0},
      {DicomElementKindElement, Tag(0x0010, 0x0010), ValueRepresentation::PN},
  };
  // Here (0009,0010) is UN, where the explicit file gave LO: an implicit file stores no VR and the
  // dictionary does not know the tag.
  const std::vector<Expected> priv = {
      {DicomElementKindElement, Tag(0x0008, 0x0060), ValueRepresentation::CS},
      {DicomElementKindElement, Tag(0x0009, 0x0010), ValueRepresentation::UN},
      {DicomElementKindSequence, Tag(0x0009, 0x1010), SQ},
      {DicomElementKindItem, Tag(0xFFFE, 0xE000), 0},
      {DicomElementKindElement, Tag(0x0008, 0x1150), UI},
      {DicomElementKindSequence, Tag(0x0009, 0x1020), SQ},
      {DicomElementKindItem, Tag(0xFFFE, 0xE000), 0},
      {DicomElementKindElement, Tag(0x0008, 0x1155), UI},
      {DicomElementKindEndOfItem, none, 0}, // a defined-length item ends by its length
      {DicomElementKindEndOfSequence, Tag(0xFFFE, 0xE0DD), 0},
      {DicomElementKindEndOfItem, Tag(0xFFFE, 0xE00D), 0},
      {DicomElementKindEndOfSequence, Tag(0xFFFE, 0xE0DD), 0},
      {DicomElementKindElement, Tag(0x0010, 0x0010), ValueRepresentation::PN},
  };
  // The keys must equal the fixture names, because a fixture without an entry is passed over.
  const std::map<std::string, std::vector<Expected>> expected = {{"explicit_un.dcm", un},
                                                                 {"implicit_private_sq.dcm", priv}};
  for (const OpenContainerFixture& fixture : UndefinedLengthFixtures()) {
    const auto found = expected.find(fixture.name);
    if (found == expected.end())
      continue;
    SCOPED_TRACE(fixture.name);
    const Parse parse = ParseBytes(DicomPartTenFile(fixture.syntax, fixture.dataSet));
    ASSERT_TRUE(parse.result);
    const auto events = parse.DataSet();
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(events.size(), found->second.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, found->second[i].kind) << "event " << i;
      EXPECT_EQ(events[i].tag, found->second[i].tag) << "event " << i;
      if (events[i].kind == DicomElementKindElement || events[i].kind == DicomElementKindSequence) {
        EXPECT_EQ(events[i].vr, found->second[i].vr) << "event " << i;
      }
    }
    EXPECT_EQ(events[0].length, 2u); // "CR"
    EXPECT_EQ(events.back().value, (std::vector<uint8_t>{'D', 'o', 'e', '^', 'J', 'a', 'n', 'e'}));
    // Event 4 is the first element inside the outer item in both lists. Its UID has 25 characters
    // and is stored in 26 bytes, so the last byte is the pad and is left out.
    EXPECT_EQ(std::string(events[4].value.begin(), events[4].value.end() - 1),
              "1.2.840.10008.5.1.4.1.1.1");
  }
}

TEST(DicomDataStream, UnknownVRCodesAndLongFormVRs)
{
  DicomByteBuilder ds(true, false);
  ds.Element(0x0011, 0x0010, "ZZ", {'a', 'b'});
  // A long-form VR of the standard that the dictionary's codes do not name.
  ds.Element(0x0011, 0x0011, "UC", {'c', 'd'});
  // An ordinary element after the two unknown codes. Its tag comes out right only if the header
  // form and length of both were read correctly; UC uses the long form with a 32-bit length.
  ds.Text(0x0011, 0x0012, "LO", "e");
  const Parse parse = ParseBytes(DicomPartTenFile(kExplicit, ds.bytes));
  ASSERT_TRUE(parse.result);
  const auto events = parse.DataSet();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].vr, 0);
  EXPECT_EQ(events[0].value, (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_EQ(events[1].vr, 0);
  EXPECT_EQ(events[1].value, (std::vector<uint8_t>{'c', 'd'}));
  EXPECT_EQ(events[2].tag, Tag(0x0011, 0x0012));
}

TEST(DicomDataStream, ValueBytesEndWithAZeroTerminator)
{
  DicomByteBuilder ds(true, false);
  // Eight characters, an even length, so the file holds no pad byte and the zero found below must
  // come from the reader.
  ds.Text(0x0010, 0x0010, "PN", "Doe^John");
  TempSystemRoot folder;
  DicomFileDataStream stream(WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, ds.bytes)),
                             true);
  DicomDataSet root;
  DicomDataSetFillCallback fill(&root);
  ASSERT_TRUE(stream.Open());
  ASSERT_TRUE(stream.Read(&fill, DicomTransferModeImplicitLittle));
  const DicomDataSetElement* name = root.FindElement(Tag(0x0010, 0x0010));
  ASSERT_NE(name, nullptr);
  // The comparison reads until a zero byte, so it would run past the value without the terminator.
  EXPECT_STREQ(reinterpret_cast<const char*>(name->GetValue()), "Doe^John");
  // A short explicit header is 8 bytes: 4 for the tag, 2 for the VR and 2 for the length.
  EXPECT_EQ(name->valuePosition, name->offset + 8);
}

TEST(DicomDataStream, RefusedEventStopsTheParse)
{
  DicomByteBuilder ds(true, false);
  ds.Text(0x0008, 0x0060, "CS", "CR").Text(0x0008, 0x0070, "LO", "Maker");
  TempSystemRoot folder;
  const std::string path = WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, ds.bytes));
  DicomFileDataStream stream(path, true);
  ASSERT_TRUE(stream.Open());
  // Refuses its second event. The file meta elements go through the same callback, so they count
  // as well.
  RecordingCallback refuseSecond(2);
  EXPECT_FALSE(stream.Read(&refuseSecond, DicomTransferModeImplicitLittle));
  // The refused event is recorded too, and nothing arrives after it.
  EXPECT_EQ(refuseSecond.events.size(), 2u);
  // A parse without a callback has to fail and must not crash.
  EXPECT_FALSE(stream.Read(nullptr, DicomTransferModeImplicitLittle));
}

TEST(DicomDataStream, StreamsWithoutAFile)
{
  // Built without file backing: the path is kept, but there is no stream, so opening and reading
  // fail while closing still succeeds.
  DicomFileDataStream none("unused", false);
  EXPECT_FALSE(none.Open());
  RecordingCallback callback;
  EXPECT_FALSE(none.Read(&callback, DicomTransferModeImplicitLittle));
  EXPECT_TRUE(none.Close());
  // This one owns a stream, and it is the opening of the file that fails.
  DicomFileDataStream missing("/nonexistent/file.dcm", true);
  EXPECT_FALSE(missing.Open());
}

TEST(DicomDataStream, BorrowedStreamReadsFragmentsInPlace)
{
  // The pixel reader's use: an element reader in fragment mode over an open stream.
  DicomByteBuilder ds(true, false);
  // Raw fragments without preamble or meta group, which is why ReadElement is called directly and
  // ReadHeader is not used.
  ItemStart(ds, 4);
  ds.bytes.insert(ds.bytes.end(), {1, 2, 3, 4});
  SequenceEnd(ds);
  TempSystemRoot folder;
  VemraDental::DataModule::FileInputDataStream file(WriteBytes(folder, "f.raw", ds.bytes));
  ASSERT_TRUE(file.Open());
  {
    // Lives in its own block, so that both Close and the destructor have run before the file is
    // used again.
    DicomFileDataStream reader(&file, DicomTransferModeExplicitLittle, true);
    ASSERT_TRUE(reader.Open());
    DicomDataSetElement record;
    ASSERT_EQ(reader.ReadElement(false, record), DicomDataStream::ElementRead);
    EXPECT_EQ(record.kind, DicomElementKindItem);
    EXPECT_TRUE(record.fragment);
    // An item header is 8 bytes, a tag and a 32-bit length without a VR, even in explicit mode.
    EXPECT_EQ(record.valuePosition, 8);
    // The 4 fragment bytes were not read by the caller; the reader steps over them to reach the
    // next header.
    ASSERT_EQ(reader.ReadElement(false, record), DicomDataStream::ElementRead);
    EXPECT_EQ(record.kind, DicomElementKindEndOfSequence);
    EXPECT_TRUE(record.fragment);
    // The closing delimiter ends fragment mode, so elements that follow would be read as ordinary
    // ones.
    EXPECT_FALSE(reader.IsFragmentMode());
    EXPECT_EQ(reader.ReadElement(false, record), DicomDataStream::ElementEndOfStream);
    EXPECT_TRUE(reader.Close());
  }
  // The borrowed stream stays open.
  EXPECT_TRUE(file.Seek(8));
  // The fragment lies at bytes 8 to 11, so its fourth byte is 4.
  uint8_t bytes[4] = {};
  EXPECT_TRUE(file.Read(bytes, 4));
  EXPECT_EQ(bytes[3], 4);
}

TEST(IsDicomFile, PreambleOrBareDataSetStart)
{
  TempSystemRoot folder;
  std::vector<uint8_t> partTen = DicomPartTenFile(kExplicit, {});
  // 132 bytes is the smallest size that can pass, the preamble plus the prefix. The 131 byte
  // variant below has the same start and fails on its length alone.
  std::vector<uint8_t> group8(132, 0);
  group8[0] = 8;
  std::vector<uint8_t> group2(132, 0);
  group2[0] = 2;
  std::vector<uint8_t> shortGroup8(131, 0);
  shortGroup8[0] = 8;
  std::vector<uint8_t> group10(132, 0);
  group10[0] = 0x10;
  std::vector<uint8_t> element8(132, 0);
  element8[0] = 8;
  element8[2] = 0x05; // (0008,0005), not a group length
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
    // The result expected with bare data sets refused; the next field is the one with them
    // allowed. Only the file with a prefix passes both.
    bool strict;
    bool raw;
  } cases[] = {
      {"part10", partTen, true, true},    {"group8", group8, false, true},
      {"group2", group2, false, true},    {"short", shortGroup8, false, false},
      {"group10", group10, false, false}, {"element8", element8, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteBytes(folder, c.name, c.bytes);
    EXPECT_EQ(IsDicomFile(path, false), c.strict);
    EXPECT_EQ(IsDicomFile(path, true), c.raw);
  }
  EXPECT_FALSE(IsDicomFile(folder.File("missing"), true));
  // A directory is not a DICOM file either, whether opening it or reading from it is what fails.
  EXPECT_FALSE(IsDicomFile(folder.Path(), true));
}

} // namespace
