// The node class and the two entries the bridge imports.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"
#include "testing/DicomByteBuilder.h"
#include "testing/FragmentedFrames.h"

namespace velor::dcmacc::test {
namespace {

struct FileCloser
{
  void operator()(DCT_Node* root) const { DcmCloseFile(root); }
};

TEST(DCT_NodeTest, FindByTagAndByElementId)
{
  std::unique_ptr<DCT_Node, FileCloser> root(DcmOpenFile(TestFile("CT_small.dcm").c_str(), 256));
  ASSERT_NE(root, nullptr);
  struct Case
  {
    int32_t id;
    uint16_t group;
    uint16_t element;
    uint16_t value;
  };
  for (const Case& c : {Case{526, 0x0028, 0x0010, 128}, Case{527, 0x0028, 0x0011, 128},
                        Case{535, 0x0028, 0x0100, 16}, Case{536, 0x0028, 0x0101, 16}}) {
    DCT_Node* byId = root->FindNode(c.id);
    ASSERT_NE(byId, nullptr) << c.id;
    EXPECT_EQ(byId, root->FindNode(c.group, c.element));
    EXPECT_EQ(byId->GetUSValue(), c.value);
  }
  EXPECT_EQ(root->FindNode(920), nullptr); // no icon in this file
  EXPECT_EQ(root->FindNode(1), nullptr);   // an identifier the library does not map
  EXPECT_NE(root->FindNode(1788), nullptr);
}

// The value copy never writes past the buffer; a zero follows the value where room is left.
TEST(DCT_NodeTest, BoundedValueCopy)
{
  std::unique_ptr<DCT_Node, FileCloser> root(DcmOpenFile(TestFile("CT_small.dcm").c_str(), 256));
  ASSERT_NE(root, nullptr);
  DCT_Node* name = root->FindNode(0x0010, 0x0010);
  ASSERT_NE(name, nullptr);
  const std::string value(reinterpret_cast<const char*>(name->ValueBytes()), name->ValueLength());
  EXPECT_EQ(value, "CompressedSamples^CT1 ");

  char small[4];
  EXPECT_EQ(name->GetValue(small, sizeof small), 4u);
  EXPECT_EQ(std::string(small, 4), "Comp");
  char large[260];
  std::memset(large, 'x', sizeof large);
  EXPECT_EQ(name->GetValue(large, sizeof large), value.size());
  EXPECT_STREQ(large, value.c_str());
  EXPECT_EQ(name->GetValue(nullptr, 10), 0u);
  EXPECT_EQ(root->FindNode(0x0008, 0x1010)->GetValue(large, 0), 0u);
}

TEST(DCT_NodeTest, ItemsAndPixels)
{
  std::unique_ptr<DCT_Node, FileCloser> root(DcmOpenFile(TestFile("CT_small.dcm").c_str(), 256));
  ASSERT_NE(root, nullptr);
  DCT_Node* sequence = root->FindNode(0x0010, 0x1002);
  ASSERT_NE(sequence, nullptr);
  DCT_Node* item = sequence->SeqGetHead();
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->Next(), nullptr);
  EXPECT_EQ(item->Next()->Next(), nullptr);
  // Finding under a sequence looks into its items.
  EXPECT_EQ(sequence->FindNode(0x0010, 0x0020), item->FindNode(0x0010, 0x0020));
  EXPECT_EQ(root->SeqGetHead(), nullptr);

  DCT_Node* pixels = root->FindNode(1788);
  EXPECT_EQ(pixels->IsEncodedPixelData(), 0);
  std::vector<uint8_t> frame(128 * 128 * 2);
  ASSERT_NE(pixels->GetPixelData(0, static_cast<uint32_t>(frame.size()), frame.data()), 0);
  EXPECT_EQ(0, std::memcmp(frame.data(), pixels->ValueBytes(), frame.size()));
  EXPECT_EQ(pixels->GetPixelData(1, static_cast<uint32_t>(frame.size()), frame.data()), 0);

  std::unique_ptr<DCT_Node, FileCloser> rle(DcmOpenFile(TestFile("MR_small_RLE.dcm").c_str(), 256));
  ASSERT_NE(rle, nullptr);
  EXPECT_EQ(rle->FindNode(1788)->IsEncodedPixelData(), 1);
  EXPECT_EQ(rle->FindNode(1788)->GetPixelData(0, 16, frame.data()), 0);
  EXPECT_EQ(DcmOpenFile("/nonexistent.dcm", 256), nullptr);
  EXPECT_EQ(DcmCloseFile(nullptr), 0);
}

using Fragment = std::vector<uint8_t>;

// A lossless JPEG file of `frames` frames whose Pixel Data holds the offset table's entries and
// the fragments given.
void WriteEncapsulated(const std::string& path, int32_t frames,
                       const std::vector<uint32_t>& offsets, const std::vector<Fragment>& fragments)
{
  velor::testing::DicomByteBuilder data(true, false);
  data.Text(0x0028, 0x0008, "IS", std::to_string(frames));
  data.U16(0x7FE0).U16(0x0010);
  data.bytes.insert(data.bytes.end(), {'O', 'B', 0, 0});
  data.U32(0xFFFFFFFF);
  data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(4 * offsets.size()));
  for (uint32_t offset : offsets)
    data.U32(offset);
  for (const Fragment& fragment : fragments) {
    data.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(fragment.size()));
    data.bytes.insert(data.bytes.end(), fragment.begin(), fragment.end());
  }
  data.U16(0xFFFE).U16(0xE0DD).U32(0);
  WriteBytes(path, velor::testing::DicomPartTenFile("1.2.840.10008.1.2.4.70", data.bytes));
}

// Without an offset table, frames of several fragments are found by their streams' markers. Such
// a frame has no file offset; its fragments come joined.
TEST(DCT_NodeTest, TableLessFramesAreFoundByTheirStreamsMarkers)
{
  TempFolder folder;
  for (const velor::testing::FragmentedFrameCase& item : velor::testing::FragmentedFrameCases()) {
    SCOPED_TRACE(item.what);
    const std::string path = folder.File(std::string(item.what) + ".dcm");
    WriteEncapsulated(path, item.frames, {}, item.fragments);
    Root root = Open(path);
    ASSERT_NE(root, nullptr);
    DCT_Node* pixels = dcAccFindNodeWithGroupElement(root.get(), 0x7FE0, 0x0010);
    ASSERT_NE(pixels, nullptr);
    uint32_t length = 0;
    int64_t offset = 0;
    const int32_t found = dcAccGetEncodedPixelInfo(pixels, item.frame, &length, &offset);
    EXPECT_EQ(found, item.expected.empty() ? 0 : 1);
    if (found != 1 || item.expected.empty())
      continue;
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(length, item.expected.size());
    Fragment joined(length);
    EXPECT_EQ(dcAccGetPixelData(pixels, item.frame, length, joined.data()), 1);
    EXPECT_EQ(joined, item.expected);
  }
}

// An offset table's entries count from the first fragment's item and must each fall on an item:
// a frame is its fragments from its entry's item to the next one's, and an entry that points
// inside a fragment locates no frame (its bytes would start mid-stream).
TEST(DCT_NodeTest, OffsetTableEntriesLocateFramesOnItemsOnly)
{
  const Fragment a = {0xFF, 0xD8, 0x01, 0x02, 0x03, 0x04};
  const Fragment b = {0x05, 0x06, 0xFF, 0xD9};
  const Fragment c = {0xFF, 0xD8, 0x07, 0xFF, 0xD9, 0x00};
  struct Case
  {
    const char* what;
    std::vector<uint32_t> offsets;
    int32_t frame;
    Fragment expected; // empty: no frame
  };
  const uint32_t second = 8 + 6 + 8 + 4;
  const std::vector<Case> cases = {
      {"frame 0 of two fragments", {0, second}, 0, {0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 0xFF, 0xD9}},
      {"frame 1 of one fragment", {0, second}, 1, c},
      {"past the table", {0, second}, 2, {}},
      {"an entry inside the first fragment", {0, 9}, 1, {}},
      {"an entry inside the second fragment", {0, 8 + 6 + 8 + 2}, 1, {}},
      {"the frame before an entry inside a fragment", {0, 9}, 0, {}},
  };
  TempFolder folder;
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const std::string path = folder.File(std::string(item.what) + ".dcm");
    WriteEncapsulated(path, 2, item.offsets, {a, b, c});
    Root root = Open(path);
    ASSERT_NE(root, nullptr);
    DCT_Node* pixels = dcAccFindNodeWithGroupElement(root.get(), 0x7FE0, 0x0010);
    ASSERT_NE(pixels, nullptr);
    uint32_t length = 0;
    int64_t offset = 0;
    const int32_t found = dcAccGetEncodedPixelInfo(pixels, item.frame, &length, &offset);
    EXPECT_EQ(found, item.expected.empty() ? 0 : 1);
    if (found != 1 || item.expected.empty())
      continue;
    ASSERT_EQ(length, item.expected.size());
    Fragment bytes(length);
    EXPECT_EQ(dcAccGetPixelData(pixels, item.frame, length, bytes.data()), 1);
    EXPECT_EQ(bytes, item.expected);
  }
}

} // namespace
} // namespace velor::dcmacc::test
