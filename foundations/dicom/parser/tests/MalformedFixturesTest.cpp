// Damaged files built byte by byte: each ends with a clear result, quickly, and nothing is
// allocated or skipped beyond what the file holds.
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/tests/ParserTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using namespace velor::dicomtest;
using velor::core::StatusCode;
using velor::testing::DicomByteBuilder;
using velor::testing::DicomPartTenFile;
using velor::testing::TempSystemRoot;

namespace {

// Writes encapsulated Pixel Data whose second item claims fragmentLength bytes while bytesThere
// follow. The closing delimiter adds 8 more, so a row is truncated only if its claim exceeds
// bytesThere + 8: with 100 claimed and 40 there, 48 bytes are left and the fragment runs out of
// file.
void Fragments(DicomByteBuilder& b, uint32_t fragmentLength, size_t bytesThere)
{
  LongHeader(b, 0x7FE0, 0x0010, "OB", kUndefined);
  // The first item is the offset table, here empty; the damaged item has to come second to be read
  // as a fragment.
  ItemStart(b, 0);
  ItemStart(b, fragmentLength);
  b.bytes.insert(b.bytes.end(), bytesThere, 0x55);
  SequenceEnd(b);
}

// Opens depth sequences of undefined length, each the sole element of the item around it, puts one
// text element in the innermost item, then closes them in reverse order. A level costs 20 bytes to
// open (12 for the sequence header, 8 for the item) and 16 to close, so 100,000 levels make a file
// of about 3.6 MB. Undefined lengths spare it from computing the size of each level.
void NestedSequences(DicomByteBuilder& b, int depth)
{
  for (int i = 0; i < depth; ++i) {
    SequenceStart(b, true, 0x0040, 0xA730, kUndefined);
    ItemStart(b, kUndefined);
  }
  b.Text(0x0040, 0xA160, "UT", "deep");
  for (int i = 0; i < depth; ++i) {
    // The item closes before the sequence that holds it; swapped, the delimiters would make a
    // different kind of damage and hide the depth limit.
    ItemEnd(b);
    SequenceEnd(b);
  }
}

// One damaged data set and the answer expected for it. The build function appends the data set
// alone; the test wraps it in a Part 10 file, so the damage always lies behind a sound file
// header.
struct Fixture
{
  const char* name;
  const char* syntax;
  // Has to agree with syntax: this sets how the builder writes the numbers, while syntax tells the
  // parser how to read them.
  bool bigEndian;
  StatusCode code; // why the parse stops
  const char* reason;
  std::function<void(DicomByteBuilder&)> build;
};

// Builds each row into its own file and compares both the status code and the text. The code alone
// would not do, since several rows share Malformed or Truncated and differ only in the reason.
TEST(MalformedFixtures, EachFailsClearlyWithItsReason)
{
  const Fixture fixtures[] = {
      {"element length past the end", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         LongHeader(b, 0x0008, 0x2111, "UT", 0xFFFFFFF0u); // would allocate 4 GiB
         b.bytes.insert(b.bytes.end(), 16, 'x');
       }},
      {"short element length past the end", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // Written by hand because PN has a short header with a 16-bit length: 0xFFFE claims 65534
         // bytes and 10 follow.
         b.U16(0x0010).U16(0x0010);
         b.bytes.insert(b.bytes.end(), {'P', 'N'});
         b.U16(0xFFFE);
         b.bytes.insert(b.bytes.end(), 10, 'x');
       }},
      {"Pixel Data of length 0xFFFFFFF4", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // With its 12-byte header this length adds up to exactly 0x100000000, which is 0 in 32
         // bits. An end computed in 32 bits would fall back on the element's start and seem to lie
         // inside the file.
         LongHeader(b, 0x7FE0, 0x0010, "OW", 0xFFFFFFF4u);
         b.bytes.insert(b.bytes.end(), 64, 0);
       }},
      {"Pixel Data of length 0xFFFFFFF8", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // Here header and length add up to 0x100000004, which wraps to 4 in 32 bits, an end
         // inside the element's own header.
         LongHeader(b, 0x7FE0, 0x0010, "OW", 0xFFFFFFF8u);
         b.bytes.insert(b.bytes.end(), 64, 0);
       }},
      {"truncated Pixel Data", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // Two bytes short, the smallest gap that keeps both lengths even, so an end check that is
         // off by a little shows here.
         LongHeader(b, 0x7FE0, 0x0010, "OW", 1000);
         b.bytes.insert(b.bytes.end(), 998, 0);
       }},
      {"overlay data past the end", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // The top bit alone: held in a signed 32-bit number this length would be negative and
         // would pass a plain "greater than what is left" test.
         LongHeader(b, 0x6002, 0x3000, "OW", 0x80000000u);
         b.bytes.insert(b.bytes.end(), 8, 0);
       }},
      {"fragment of length 0xFFFFFFF8", kJpeg, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) { Fragments(b, 0xFFFFFFF8u, 32); }},
      {"fragment of length 0xFFFFFFF4", kJpeg, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) { Fragments(b, 0xFFFFFFF4u, 32); }},
      {"truncated fragment", kJpeg, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) { Fragments(b, 100, 40); }},
      {"item overrunning its sequence", kExplicit, false, StatusCode::Malformed,
       "an element runs past the end of its sequence or item",
       [](DicomByteBuilder& b) {
         // The sequence has room for 16 bytes, but its item needs 8 + 40 = 48. The element below
         // supplies only 34 of the item's 40 bytes, so the item overruns the file as well; the
         // expected answer is Malformed, so the bound of the container is judged before the end of
         // the file.
         SequenceStart(b, true, 0x0008, 0x1140, 16);
         ItemStart(b, 40);
         b.Text(0x0008, 0x1150, "UI", "1.2.3.4.5.6.7.8.9.10.11.12");
       }},
      {"element overrunning its item", kExplicit, false, StatusCode::Malformed,
       "an element runs past the end of its sequence or item",
       [](DicomByteBuilder& b) {
         // The item fits its sequence exactly (8 + 10 = 18), so the fault lies one level deeper:
         // after the element's 8-byte header the item has 2 bytes left for a value of at least 15.
         // The value is all in the file, hence Malformed and not Truncated.
         SequenceStart(b, true, 0x0008, 0x1140, 8 + 10);
         ItemStart(b, 10);
         b.Text(0x0008, 0x1150, "UI", "1.2.3.4.5.6.7.8");
       }},
      {"sequence past the end", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // A sequence at the top level has no container to overrun, so its length is held against
         // the file and the answer is Truncated. The value stays just below the signed 32-bit
         // limit and therefore positive.
         SequenceStart(b, true, 0x0008, 0x1140, 0x7FFFFFF0u);
         ItemStart(b, kUndefined);
         ItemEnd(b);
       }},
      {"stray item delimiter", kExplicit, false, StatusCode::Malformed,
       "an item ends that never began",
       [](DicomByteBuilder& b) {
         // A valid element comes first, so the delimiter is met in the middle of a data set that
         // has already begun.
         b.Text(0x0008, 0x0060, "CS", "CR");
         ItemEnd(b);
       }},
      {"stray sequence delimiter", kExplicit, false, StatusCode::Malformed,
       "a sequence ends that never began",
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         SequenceEnd(b);
       }},
      {"item outside a sequence", kExplicit, false, StatusCode::Malformed,
       "an item stands outside every sequence",
       [](DicomByteBuilder& b) {
         ItemStart(b, 0);
         b.Text(0x0008, 0x0060, "CS", "CR");
       }},
      {"duplicate tags", kExplicit, false, StatusCode::Malformed,
       "an element repeats in its data set",
       [](DicomByteBuilder& b) {
         // The two values differ, so a parser that kept the first or the last would lose data
         // without a word; the repeat has to stop the parse.
         b.Text(0x0008, 0x0060, "CS", "CR");
         b.Text(0x0008, 0x0060, "CS", "DX");
       }},
      {"100,000 nested sequences", kExplicit, false, StatusCode::TooLarge,
       "sequences nest deeper than the parser follows",
       [](DicomByteBuilder& b) { NestedSequences(b, 100000); }},
      {"129 nested sequences", kExplicit, false, StatusCode::TooLarge,
       "sequences nest deeper than the parser follows",
       [](DicomByteBuilder& b) { NestedSequences(b, 129); }},
      {"undefined-length UN", kExplicit, false, StatusCode::Truncated,
       "an element runs past the end of the file",
       [](DicomByteBuilder& b) {
         // The contents of such a UN are read as implicit VR, but the element inside is written
         // with an explicit header. Its letters "LO" then become the low half of a 32-bit length,
         // 0x4F4C or 20300 at the least, far more than the file has left.
         LongHeader(b, 0x0009, 0x1010, "UN", kUndefined);
         ItemStart(b, kUndefined);
         b.Text(0x0009, 0x1011, "LO", "x");
         ItemEnd(b);
         SequenceEnd(b);
       }},
      {"element inside a pixel-data fragment", kJpeg, false, StatusCode::Malformed,
       // an item of undefined length is no fragment: the data set sees a stray item
       "an item stands outside every sequence",
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x7FE0, 0x0010, "OB", kUndefined);
         ItemStart(b, kUndefined);
         b.Text(0x0008, 0x0060, "CS", "CR");
       }},
      {"file ending inside a tag", kExplicit, false, StatusCode::Truncated,
       "the file ends inside an element's tag",
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         // Only the group number, 2 of the tag's 4 bytes, is there.
         b.U16(0x0008);
       }},
  };
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    // The first argument makes the builder write explicit VR headers, which the JPEG syntax uses
    // as well, so it holds for every row.
    DicomByteBuilder dataSet(true, fixture.bigEndian);
    fixture.build(dataSet);
    TempSystemRoot folder;
    ParsedFile file(WriteBytes(folder, "f.dcm", DicomPartTenFile(fixture.syntax, dataSet.bytes)));
    // Opening has to succeed even for a damaged data set; the failure is to come from the parse,
    // whose status is checked below. These are EXPECT checks, so one wrong row does not keep the
    // later ones from running.
    EXPECT_TRUE(file.opened);
    EXPECT_FALSE(file.parsed);
    EXPECT_EQ(file.status.Code(), fixture.code) << file.status.Text();
    EXPECT_STREQ(file.status.Text(), fixture.reason);
  }
}

// The accepted side of the limit whose refused side is the row with 129 levels. If the parser's
// depth limit changes, both numbers have to move together.
TEST(MalformedFixtures, DepthOfExactly128Opens)
{
  DicomByteBuilder dataSet(true, false);
  NestedSequences(dataSet, 128);
  TempSystemRoot folder;
  ParsedFile file(WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, dataSet.bytes)));
  ASSERT_TRUE(file.parsed);
  DicomDataSet* level = &file.root;
  int depth = 0;
  // Goes down one sequence per turn. The innermost item has no such element, so the cast yields
  // null and the loop ends there, with level left on that item for the last check.
  while (auto* sequence =
             dynamic_cast<DicomDataSetSequenceElement*>(level->FindElement(Tag(0x0040, 0xA730)))) {
    level = sequence->FirstItem();
    ASSERT_NE(level, nullptr);
    ++depth;
  }
  EXPECT_EQ(depth, 128);
  EXPECT_NE(level->FindElement(Tag(0x0040, 0xA160)), nullptr);
}

// Gives numeric elements lengths that are no multiple of their item size: 3 bytes for the 2-byte
// US, 11 for the 8-byte FD, 1 for the 2-byte SS. The text element behind them is found only if the
// parser moved on by precisely those lengths.
TEST(MalformedFixtures, OddLengthNumbersConsumeExactlyTheirLength)
{
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    DicomByteBuilder dataSet(true, bigEndian);
    dataSet.Element(0x0018, 0x1164, "US", {0x01, 0x02, 0x03})
        .Element(0x0018, 0x1165, "FD", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        .Element(0x0018, 0x1166, "SS", {0x7F});
    dataSet.Text(0x0018, 0x1167, "CS", "NEXT");
    TempSystemRoot folder;
    ParsedFile file(
        WriteBytes(folder, "f.dcm", DicomPartTenFile(bigEndian ? kBig : kExplicit, dataSet.bytes)));
    ASSERT_TRUE(file.parsed);
    // Whole items change order, the odd bytes stay as they were.
    const DicomDataSetElement* us = file.root.FindElement(Tag(0x0018, 0x1164));
    ASSERT_NE(us, nullptr);
    ASSERT_EQ(us->GetValueSize(), 3u);
    // In big endian the one whole US item 01 02 is swapped to 02 01 and the third byte stays 03.
    EXPECT_EQ(us->GetValue()[0], bigEndian ? 0x02 : 0x01);
    EXPECT_EQ(us->GetValue()[2], 0x03);
    const DicomDataSetElement* fd = file.root.FindElement(Tag(0x0018, 0x1165));
    ASSERT_EQ(fd->GetValueSize(), 11u);
    // The first 8 bytes form one FD item and are reversed, so 8 comes first; bytes 9, 10 and 11
    // make no whole item and keep their places.
    EXPECT_EQ(fd->GetValue()[0], bigEndian ? 8 : 1);
    EXPECT_EQ(fd->GetValue()[10], 11);
    EXPECT_EQ(file.root.FindElement(Tag(0x0018, 0x1166))->GetValueSize(), 1u);
    const DicomDataSetElement* next = file.root.FindElement(Tag(0x0018, 0x1167));
    ASSERT_NE(next, nullptr);
    // Compares up to a zero byte, so it holds only if the stored value is followed by one.
    EXPECT_STREQ(reinterpret_cast<const char*>(next->GetValue()), "NEXT");
  }
}

} // namespace

namespace {

// A defined-length sequence whose end lies past the end of the item holding it fails at its own
// header, though its item and element are real: nothing it holds and nothing after it reaches
// the callback.
TEST(MalformedFixtures, SequencePastItsContainerStopsAtItsHeader)
{
  DicomByteBuilder element(true, false);
  element.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.1");
  const auto innerItem = static_cast<uint32_t>(8 + element.bytes.size());
  // For an element of 34 bytes the inner item takes 42 and the inner sequence 12 + 42 = 54, while
  // the outer item declares 50. The outer sequence is then given 8 + 50, so it agrees with its
  // item and the inner sequence is the first thing that does not fit.
  const uint32_t outerItem = 12 + innerItem - 4; // four bytes short of the inner sequence
  DicomByteBuilder dataSet(true, false);
  dataSet.Text(0x0008, 0x0060, "CS", "CR");
  SequenceStart(dataSet, true, 0x0008, 0x1140, 8 + outerItem);
  ItemStart(dataSet, outerItem);
  SequenceStart(dataSet, true, 0x0008, 0x1115, innerItem);
  ItemStart(dataSet, static_cast<uint32_t>(element.bytes.size()));
  dataSet.bytes.insert(dataSet.bytes.end(), element.bytes.begin(), element.bytes.end());
  dataSet.Text(0x0010, 0x0010, "PN", "After^Sequence");

  TempSystemRoot folder;
  DicomFileDataStream stream(
      WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, dataSet.bytes)), true);
  ASSERT_TRUE(stream.Open());
  RecordingCallback callback;
  EXPECT_FALSE(stream.Read(&callback, DicomTransferModeImplicitLittle));
  std::vector<uint32_t> tags;
  // The file meta group 0002 is reported through the same callback and is left out, so that only
  // the data set's own events are compared.
  for (const Event& event : callback.events)
    if ((event.tag >> 16) != 0x0002)
      tags.push_back(event.tag);
  // Modality, the outer sequence and the start of its item arrive; the inner sequence (0008,1115)
  // is refused before it is reported.
  EXPECT_EQ(tags,
            (std::vector<uint32_t>{Tag(0x0008, 0x0060), Tag(0x0008, 0x1140), Tag(0xFFFE, 0xE000)}));
}

} // namespace
namespace {

// Every file of the parser's fuzz corpus, with the answer the parse gives it: the seeds that are
// damaged on purpose are refused for their damage, the others read whole.
TEST(MalformedFixtures, CorpusFilesGiveTheirReasons)
{
  struct Case
  {
    const char* file;
    StatusCode code;
    const char* reason;
  };
  constexpr const char* kPastTheEnd = "an element runs past the end of the file";
  const Case cases[] = {
      {"SC_rgb_small_odd.dcm", StatusCode::Ok, ""},
      {"SC_rgb_small_odd_jpeg.dcm", StatusCode::Ok, ""},
      {"UN_sequence.dcm", StatusCode::Ok, ""},
      {"empty_charset_LEI.dcm", StatusCode::Ok, ""},
      {"fragment_fffffff8.dcm", StatusCode::Truncated, kPastTheEnd},
      // Without a transfer syntax the data set is read as explicit VR, which it is not.
      {"meta_missing_tsyntax.dcm", StatusCode::Truncated, kPastTheEnd},
      {"nested_200.dcm", StatusCode::TooLarge, "sequences nest deeper than the parser follows"},
      {"nested_priv_SQ.dcm", StatusCode::Ok, ""},
      {"pixel_fffffff4.dcm", StatusCode::Truncated, kPastTheEnd},
      {"priv_SQ.dcm", StatusCode::Ok, ""},
      {"reportsi.dcm", StatusCode::Ok, ""},
      {"rtdose_expb_1frame.dcm", StatusCode::Ok, ""},
      {"rtplan.dcm", StatusCode::Ok, ""},
      {"rtplan_bigendian.dcm", StatusCode::Ok, ""},
      {"rtplan_explicit.dcm", StatusCode::Ok, ""},
      {"rtplan_truncated.dcm", StatusCode::Truncated, kPastTheEnd},
  };
  // The trailing slash is needed, as file names are appended to this string directly.
  const std::string folder =
      std::string(VELOR_SOURCE_DIR) + "/foundations/dicom/parser/tests/corpus/parser/";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.is_regular_file() ? 1 : 0;
  // Only the counts are compared: a file added without a row shows here, while a row whose file is
  // gone also fails to open below.
  EXPECT_EQ(files, std::size(cases)) << "a corpus file without its expected answer";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ParsedFile file(folder + c.file);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.status.Code(), c.code) << file.status.Text();
    EXPECT_STREQ(file.status.Text(), c.reason);
    EXPECT_EQ(file.parsed, c.code == StatusCode::Ok);
  }
}

} // namespace
