// Damaged files built byte by byte: each ends with a clear result, quickly, and nothing is
// allocated or skipped beyond what the file holds.
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/tests/ParserTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using velor::dicomtest::ItemEnd;
using velor::dicomtest::ItemStart;
using velor::dicomtest::kUndefined;
using velor::dicomtest::ParsedFile;
using velor::dicomtest::SequenceEnd;
using velor::dicomtest::SequenceStart;
using velor::dicomtest::WriteBytes;
using velor::testing::DicomByteBuilder;
using velor::testing::DicomPartTenFile;
using velor::testing::TempSystemRoot;

namespace {

constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kBig = "1.2.840.10008.1.2.2";
constexpr const char* kJpeg = "1.2.840.10008.1.2.4.50";

constexpr uint32_t Tag(uint16_t group, uint16_t element)
{
  return (uint32_t{group} << 16) | element;
}

// An explicit VR header with a long length, written by hand so that any length can stand.
void LongHeader(DicomByteBuilder& b, uint16_t group, uint16_t element, const char* vr,
                uint32_t length)
{
  b.U16(group).U16(element);
  b.bytes.push_back(static_cast<uint8_t>(vr[0]));
  b.bytes.push_back(static_cast<uint8_t>(vr[1]));
  b.U16(0).U32(length);
}

void Fragments(DicomByteBuilder& b, uint32_t fragmentLength, size_t bytesThere)
{
  LongHeader(b, 0x7FE0, 0x0010, "OB", kUndefined);
  ItemStart(b, 0);
  ItemStart(b, fragmentLength);
  b.bytes.insert(b.bytes.end(), bytesThere, 0x55);
  SequenceEnd(b);
}

void NestedSequences(DicomByteBuilder& b, int depth)
{
  for (int i = 0; i < depth; ++i) {
    SequenceStart(b, true, 0x0040, 0xA730, kUndefined);
    ItemStart(b, kUndefined);
  }
  b.Text(0x0040, 0xA160, "UT", "deep");
  for (int i = 0; i < depth; ++i) {
    ItemEnd(b);
    SequenceEnd(b);
  }
}

struct Fixture
{
  const char* name;
  const char* syntax;
  bool bigEndian;
  std::function<void(DicomByteBuilder&)> build;
};

TEST(MalformedFixtures, EachFailsClearly)
{
  const Fixture fixtures[] = {
      {"element length past the end", kExplicit, false,
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         LongHeader(b, 0x0008, 0x2111, "UT", 0xFFFFFFF0u); // would allocate 4 GiB
         b.bytes.insert(b.bytes.end(), 16, 'x');
       }},
      {"short element length past the end", kExplicit, false,
       [](DicomByteBuilder& b) {
         b.U16(0x0010).U16(0x0010);
         b.bytes.insert(b.bytes.end(), {'P', 'N'});
         b.U16(0xFFFE);
         b.bytes.insert(b.bytes.end(), 10, 'x');
       }},
      {"Pixel Data of length 0xFFFFFFF4", kExplicit, false,
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x7FE0, 0x0010, "OW", 0xFFFFFFF4u);
         b.bytes.insert(b.bytes.end(), 64, 0);
       }},
      {"Pixel Data of length 0xFFFFFFF8", kExplicit, false,
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x7FE0, 0x0010, "OW", 0xFFFFFFF8u);
         b.bytes.insert(b.bytes.end(), 64, 0);
       }},
      {"truncated Pixel Data", kExplicit, false,
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x7FE0, 0x0010, "OW", 1000);
         b.bytes.insert(b.bytes.end(), 998, 0);
       }},
      {"overlay data past the end", kExplicit, false,
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x6002, 0x3000, "OW", 0x80000000u);
         b.bytes.insert(b.bytes.end(), 8, 0);
       }},
      {"fragment of length 0xFFFFFFF8", kJpeg, false,
       [](DicomByteBuilder& b) { Fragments(b, 0xFFFFFFF8u, 32); }},
      {"fragment of length 0xFFFFFFF4", kJpeg, false,
       [](DicomByteBuilder& b) { Fragments(b, 0xFFFFFFF4u, 32); }},
      {"truncated fragment", kJpeg, false, [](DicomByteBuilder& b) { Fragments(b, 100, 40); }},
      {"item overrunning its sequence", kExplicit, false,
       [](DicomByteBuilder& b) {
         SequenceStart(b, true, 0x0008, 0x1140, 16);
         ItemStart(b, 40);
         b.Text(0x0008, 0x1150, "UI", "1.2.3.4.5.6.7.8.9.10.11.12");
       }},
      {"element overrunning its item", kExplicit, false,
       [](DicomByteBuilder& b) {
         SequenceStart(b, true, 0x0008, 0x1140, 8 + 10);
         ItemStart(b, 10);
         b.Text(0x0008, 0x1150, "UI", "1.2.3.4.5.6.7.8");
       }},
      {"sequence past the end", kExplicit, false,
       [](DicomByteBuilder& b) {
         SequenceStart(b, true, 0x0008, 0x1140, 0x7FFFFFF0u);
         ItemStart(b, kUndefined);
         ItemEnd(b);
       }},
      {"stray item delimiter", kExplicit, false,
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         ItemEnd(b);
       }},
      {"stray sequence delimiter", kExplicit, false,
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         SequenceEnd(b);
       }},
      {"item outside a sequence", kExplicit, false,
       [](DicomByteBuilder& b) {
         ItemStart(b, 0);
         b.Text(0x0008, 0x0060, "CS", "CR");
       }},
      {"duplicate tags", kExplicit, false,
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         b.Text(0x0008, 0x0060, "CS", "DX");
       }},
      {"100,000 nested sequences", kExplicit, false,
       [](DicomByteBuilder& b) { NestedSequences(b, 100000); }},
      {"129 nested sequences", kExplicit, false,
       [](DicomByteBuilder& b) { NestedSequences(b, 129); }},
      {"undefined-length UN", kExplicit, false,
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x0009, 0x1010, "UN", kUndefined);
         ItemStart(b, kUndefined);
         b.Text(0x0009, 0x1011, "LO", "x");
         ItemEnd(b);
         SequenceEnd(b);
       }},
      {"element inside a pixel-data fragment", kJpeg, false,
       [](DicomByteBuilder& b) {
         LongHeader(b, 0x7FE0, 0x0010, "OB", kUndefined);
         ItemStart(b, kUndefined);
         b.Text(0x0008, 0x0060, "CS", "CR");
       }},
      {"file ending inside a tag", kExplicit, false,
       [](DicomByteBuilder& b) {
         b.Text(0x0008, 0x0060, "CS", "CR");
         b.U16(0x0008);
       }},
  };
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    DicomByteBuilder dataSet(true, fixture.bigEndian);
    fixture.build(dataSet);
    TempSystemRoot folder;
    ParsedFile file(WriteBytes(folder, "f.dcm", DicomPartTenFile(fixture.syntax, dataSet.bytes)));
    EXPECT_TRUE(file.opened);
    EXPECT_FALSE(file.parsed);
  }
}

TEST(MalformedFixtures, DepthOfExactly128Opens)
{
  DicomByteBuilder dataSet(true, false);
  NestedSequences(dataSet, 128);
  TempSystemRoot folder;
  ParsedFile file(WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, dataSet.bytes)));
  ASSERT_TRUE(file.parsed);
  DicomDataSet* level = &file.root;
  int depth = 0;
  while (auto* sequence =
             dynamic_cast<DicomDataSetSequenceElement*>(level->FindElement(Tag(0x0040, 0xA730)))) {
    level = sequence->FirstItem();
    ASSERT_NE(level, nullptr);
    ++depth;
  }
  EXPECT_EQ(depth, 128);
  EXPECT_NE(level->FindElement(Tag(0x0040, 0xA160)), nullptr);
}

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
    EXPECT_EQ(us->GetValue()[0], bigEndian ? 0x02 : 0x01);
    EXPECT_EQ(us->GetValue()[2], 0x03);
    const DicomDataSetElement* fd = file.root.FindElement(Tag(0x0018, 0x1165));
    ASSERT_EQ(fd->GetValueSize(), 11u);
    EXPECT_EQ(fd->GetValue()[0], bigEndian ? 8 : 1);
    EXPECT_EQ(fd->GetValue()[10], 11);
    EXPECT_EQ(file.root.FindElement(Tag(0x0018, 0x1166))->GetValueSize(), 1u);
    const DicomDataSetElement* next = file.root.FindElement(Tag(0x0018, 0x1167));
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(next->GetValue()), "NEXT");
  }
}

} // namespace
