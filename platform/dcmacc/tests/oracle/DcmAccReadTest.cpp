// Reading pydicom's files: navigation, values and pixel data, checked against pydicom.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"

namespace velor::dcmacc::test {
namespace {

// Opens sample files with the library and compares the tags, values and frames it returns with
// what pydicom reports through Oracle or with known values. Root owns an opened tree; nodes are
// plain pointers into it, reached by walking siblings or by looking up a tag below a parent. For
// pixel data, Oracle first writes the expected bytes into a TempFolder, and the test then reads
// them back. Encapsulated frames are first asked for their length and offset, which tell whether a
// frame lies in one piece in the file or has to be fetched joined.
constexpr int32_t kVrUS = 3;
constexpr int32_t kVrSQ = 10;

// A final newline adds no empty entry, so "a\nb\n" gives two lines, while a blank line in the
// middle is kept. The fragment count further down depends on this.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

class NavigationTest : public ::testing::TestWithParam<const char*>
{
};

// The root lists the meta group and the data set as one list, in pydicom's order.
TEST_P(NavigationTest, TopLevelWalkMatchesPydicom)
{
  const std::string path = TestFile(GetParam());
  Root root = Open(path);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> walked;
  // The walk goes from sibling to sibling and does not enter the items of a sequence, so the
  // oracle's list has to be top level only.
  for (DCT_Node* node = dcAccGetFirst(root.get()); node != nullptr; node = dcAccGetNext(node)) {
    walked.push_back(TagText(node));
    // Compares pointers, not contents: looking up a tag has to return the very node the walk is
    // standing on. A tag occurring twice at this level would therefore fail.
    EXPECT_EQ(dcAccFindNodeWithGroupElement(root.get(), dcAccGetGroup(node), dcAccGetElement(node)),
              node);
  }
  EXPECT_EQ(walked, Lines(Oracle({"tags", path})));
}

INSTANTIATE_TEST_SUITE_P(Files, NavigationTest,
                         ::testing::Values("CT_small.dcm", "MR_small_bigendian.dcm",
                                           "MR_small_implicit.dcm", "JPEG2000.dcm", "rtplan.dcm",
                                           "ExplVR_LitEndNoMeta.dcm", "image_dfl.dcm"));

TEST(NavigationTest, SequencesAndItems)
{
  Root root = Open(TestFile("CT_small.dcm"));
  ASSERT_NE(root, nullptr);
  DCT_Node* sequence = dcAccFindNodeWithGroupElement(root.get(), 0x0010, 0x1002);
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(dcAccGetValueRep(sequence), kVrSQ);
  // A sequence reports length 0 even though it holds two items, so a zero length does not mean
  // there is nothing below; dcAccGetFirst tells.
  EXPECT_EQ(dcAccGetLength(sequence), 0u);
  DCT_Node* first = dcAccGetFirst(sequence);
  ASSERT_NE(first, nullptr);
  DCT_Node* second = dcAccGetNext(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dcAccGetNext(second), nullptr);
  // Both items carry a Patient ID (0010,0020); searching from the item rather than from the root
  // is what selects the right one.
  EXPECT_EQ(Text(dcAccFindNodeWithGroupElement(first, 0x0010, 0x0020)), "ABCD1234");
  EXPECT_EQ(Text(dcAccFindNodeWithGroupElement(second, 0x0010, 0x0020)), "1234ABCD");
  // An element without items has no first child; a missing tag is not found.
  DCT_Node* rows = dcAccFindNodeWithGroupElement(root.get(), 0x0028, 0x0010);
  EXPECT_EQ(dcAccGetFirst(rows), nullptr);
  EXPECT_EQ(dcAccFindNodeWithGroupElement(root.get(), 0x0028, 0x9999), nullptr);
  EXPECT_EQ(dcAccFindNodeWithGroupElement(nullptr, 0x0028, 0x0010), nullptr);
  EXPECT_EQ(dcAccGetFirst(nullptr), nullptr);
}

// Values are little-endian whatever the file's byte order and VR form.
TEST(ValueTest, SameBytesInEveryEncoding)
{
  Root little = Open(TestFile("MR_small.dcm"));
  ASSERT_NE(little, nullptr);
  for (const char* other : {"MR_small_bigendian.dcm", "MR_small_implicit.dcm"}) {
    SCOPED_TRACE(other);
    Root root = Open(TestFile(other));
    ASSERT_NE(root, nullptr);
    int compared = 0;
    // The walk runs over the little-endian file only, so an element present just in the other file
    // goes unnoticed.
    for (DCT_Node* node = dcAccGetFirst(little.get()); node != nullptr; node = dcAccGetNext(node)) {
      // The meta groups differ, and only one file has trailing padding.
      if (dcAccGetGroup(node) == 0x0002 || dcAccGetGroup(node) == 0xFFFC)
        continue;
      DCT_Node* same =
          dcAccFindNodeWithGroupElement(root.get(), dcAccGetGroup(node), dcAccGetElement(node));
      ASSERT_NE(same, nullptr) << TagText(node);
      EXPECT_EQ(Value(same), Value(node)) << TagText(node);
      ++compared;
    }
    // Guards against a loop that passes because it compared next to nothing.
    EXPECT_GT(compared, 50);
  }
  DCT_Node* rows = dcAccFindNodeWithGroupElement(little.get(), 0x0028, 0x0010);
  EXPECT_EQ(dcAccGetValueRep(rows), kVrUS);
  // 64 rows are 0x0040, stored low byte first as 40 00. The big-endian file holds 00 40, and the
  // loop above requires the same value from it.
  EXPECT_EQ(Value(rows), (std::vector<uint8_t>{64, 0}));
}

TEST(ValueTest, GetValueNeedsAValueAndABuffer)
{
  Root root = Open(TestFile("MR_small_bigendian.dcm"));
  ASSERT_NE(root, nullptr);
  uint8_t buffer[4] = {};
  // Series Date (0008,0021) is present without a value: the node is found, yet its length is 0 and
  // dcAccGetValue returns 0. That return alone does not tell an empty element from a failed call.
  DCT_Node* empty = dcAccFindNodeWithGroupElement(root.get(), 0x0008, 0x0021);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(dcAccGetLength(empty), 0u);
  EXPECT_EQ(dcAccGetValue(empty, buffer), 0);
  DCT_Node* rows = dcAccFindNodeWithGroupElement(root.get(), 0x0028, 0x0010);
  EXPECT_EQ(dcAccGetValue(rows, nullptr), 0);
  EXPECT_EQ(dcAccGetValue(rows, buffer), 1);
  EXPECT_EQ(buffer[0], 64);
}

// Native frames as pydicom decodes them, in little-endian order.
TEST(PixelDataTest, NativeFramesMatchPydicom)
{
  TempFolder folder;
  for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm", "rtdose.dcm"}) {
    SCOPED_TRACE(name);
    const std::string path = TestFile(name);
    // Has to run before ReadBytes, as it writes the file that is read next; each name uses the
    // same output path.
    Oracle({"pixels", path, folder.File("pixels")});
    const std::vector<uint8_t> expected = ReadBytes(folder.File("pixels"));
    ASSERT_FALSE(expected.empty());
    Root root = Open(path);
    ASSERT_NE(root, nullptr);
    DCT_Node* pixels = dcAccFindNodeWithGroupElement(root.get(), 0x7FE0, 0x0010);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(dcAccIsEncodedPixelData(pixels), 0);
    EXPECT_EQ(Value(pixels), expected);

    // rtdose holds 15 frames: the last one is at its place, one past it fails.
    const int32_t frames = std::string(name) == "rtdose.dcm" ? 15 : 1;
    // Frames are equal in size, so the total divided by their number gives one frame. With 15
    // frames the last has index 14 and is compared with the final frameBytes of the expected data.
    const uint32_t frameBytes = static_cast<uint32_t>(expected.size() / frames);
    std::vector<uint8_t> frame(frameBytes);
    ASSERT_EQ(dcAccGetPixelData(pixels, frames - 1, frameBytes, frame.data()), 1);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), expected.end() - frameBytes));
    EXPECT_EQ(dcAccGetPixelData(pixels, frames, frameBytes, frame.data()), 0);
    // A request two bytes longer than the whole pixel data fails, and so does one for zero bytes.
    // The buffer holds a single frame, so the refusal has to come before anything is copied.
    EXPECT_EQ(dcAccGetPixelData(pixels, 0, frameBytes * frames + 2, frame.data()), 0);
    EXPECT_EQ(dcAccGetPixelData(pixels, 0, 0, frame.data()), 0);
  }
}

// Each encapsulated frame's file offset and length give the bytes pydicom reads as that frame.
TEST(PixelDataTest, EncapsulatedFramesAtTheirFileOffsets)
{
  TempFolder folder;
  for (const char* name : {"MR_small_RLE.dcm", "SC_rgb_rle_2frame.dcm", "JPEG2000.dcm",
                           "SC_rgb_small_odd_jpeg.dcm", "rtdose_rle.dcm"}) {
    SCOPED_TRACE(name);
    const std::string path = TestFile(name);
    // Oracle prints the number of frames and writes each one to the given path with its index
    // appended: frame0, frame1 and so on.
    const int frames = std::stoi(Oracle({"frames", path, folder.File("frame")}));
    const std::vector<uint8_t> file = ReadBytes(path);
    Root root = Open(path);
    ASSERT_NE(root, nullptr);
    DCT_Node* pixels = dcAccFindNodeWithGroupElement(root.get(), 0x7FE0, 0x0010);
    ASSERT_EQ(dcAccIsEncodedPixelData(pixels), 1);
    // Encapsulated pixel data reports length 0, like a sequence, so sizes have to be asked for
    // frame by frame.
    EXPECT_EQ(dcAccGetLength(pixels), 0u);
    for (int frame = 0; frame < frames; ++frame) {
      uint32_t length = 0;
      int64_t offset = 0;
      ASSERT_EQ(dcAccGetEncodedPixelInfo(pixels, frame, &length, &offset), 1) << frame;
      ASSERT_LE(static_cast<size_t>(offset) + length, file.size());
      const std::vector<uint8_t> atOffset(file.begin() + offset, file.begin() + offset + length);
      EXPECT_EQ(atOffset, ReadBytes(folder.File("frame" + std::to_string(frame)))) << frame;
    }
    uint32_t length = 0;
    int64_t offset = 0;
    EXPECT_EQ(dcAccGetEncodedPixelInfo(pixels, frames, &length, &offset), 0);
    std::vector<uint8_t> buffer(16);
    EXPECT_EQ(dcAccGetPixelData(pixels, 0, 16, buffer.data()), 0); // not native
  }
}

// Frames that span several fragments, without an offset table (dcmcjpeg's 1 KB fragments): no
// single file offset holds one, so the library names the joined length with offset -1 and gives
// the fragments joined, as pydicom finds each frame.
TEST(PixelDataTest, FramesOfSeveralFragmentsAreGivenJoined)
{
  TempFolder folder;
  const std::string native = folder.File("native.dcm");
  const std::string path = folder.File("fragments.dcm");
  // The RLE file is decoded first, because the next command compresses this native copy to JPEG;
  // the order of the two matters.
  RunCommand({"dcmdrle", TestFile("SC_rgb_rle_2frame.dcm"), native});
  RunCommand({"dcmcjpeg", "+fs", "1", "-ot", native, path});
  const int frames = std::stoi(Oracle({"frames", path, folder.File("frame")}));
  ASSERT_EQ(frames, 2);
  // Oracle prints one line per fragment. More than 4 lines for 2 frames means at least one frame
  // spans three or more fragments, without which the joining would hardly be exercised.
  ASSERT_GT(Lines(Oracle({"fragments", path})).size(), 4u);
  Root root = Open(path);
  ASSERT_NE(root, nullptr);
  DCT_Node* pixels = dcAccFindNodeWithGroupElement(root.get(), 0x7FE0, 0x0010);
  ASSERT_EQ(dcAccIsEncodedPixelData(pixels), 1);
  for (int frame = 0; frame < frames; ++frame) {
    SCOPED_TRACE(frame);
    const std::vector<uint8_t> expected = ReadBytes(folder.File("frame" + std::to_string(frame)));
    uint32_t length = 0;
    int64_t offset = 0;
    ASSERT_EQ(dcAccGetEncodedPixelInfo(pixels, frame, &length, &offset), 1);
    EXPECT_EQ(offset, -1);
    ASSERT_EQ(length, expected.size());
    // Sized from the length just reported, which is also the length to pass to dcAccGetPixelData.
    std::vector<uint8_t> joined(length);
    ASSERT_EQ(dcAccGetPixelData(pixels, frame, length, joined.data()), 1);
    EXPECT_EQ(joined, expected);
    // Asking for two bytes less than the frame fails: a joined frame is not handed out cut short.
    EXPECT_EQ(dcAccGetPixelData(pixels, frame, length - 2, joined.data()), 0);
  }
  uint32_t length = 0;
  int64_t offset = 0;
  // Frame indexes start at 0, so with 2 frames index 2 is the first one past the end.
  EXPECT_EQ(dcAccGetEncodedPixelInfo(pixels, frames, &length, &offset), 0);
}

} // namespace
} // namespace velor::dcmacc::test
