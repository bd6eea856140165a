// Saving edited trees, checked with dcmdump, dcdump and pydicom.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"

namespace velor::dcmacc::test {
namespace {

constexpr int32_t kVrUS = 3;
constexpr int32_t kVrOB = 9;
constexpr int32_t kVrOW = 22;

// dcmdump's element lines, without its comment lines.
std::multiset<std::string> DumpLines(const std::string& path)
{
  std::multiset<std::string> lines;
  std::istringstream in(RunCommand({"dcmdump", "-q", "+L", "+U8", path}, Stream::Both));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#')
      lines.insert(line);
  }
  return lines;
}

std::vector<std::string> Minus(const std::multiset<std::string>& a,
                               const std::multiset<std::string>& b)
{
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

DCT_Node* Insert(DCT_Node* parent, uint16_t group, uint16_t element, const std::string& text)
{
  return dcAccInsertNodeWithGroupElement(parent, group, element, text.data(),
                                         static_cast<uint32_t>(text.size()));
}

// Open, change, save: dcmdump shows exactly the changes, the meta values stay.
TEST(SaveTest, DumpShowsExactlyTheChange)
{
  TempFolder folder;
  const std::string original = TestFile("CT_small.dcm");
  Root root = Open(original);
  ASSERT_NE(root, nullptr);
  const std::string name = "CHANGED^NAME";
  ASSERT_EQ(dcAccSetValue(dcAccFindNodeWithGroupElement(root.get(), 0x0010, 0x0010), name.data(),
                          static_cast<uint32_t>(name.size())),
            1);
  ASSERT_NE(Insert(root.get(), 0x0018, 0x1000, "SN0001"), nullptr);
  ASSERT_EQ(dcAccRemoveNode(root.get(), dcAccFindNodeWithGroupElement(root.get(), 0x0008, 0x0012)),
            1);
  const std::string saved = folder.File("saved.dcm");
  ASSERT_EQ(dcAccSaveDataSetAs(root.get(), saved.c_str(), 4), 1);

  const auto before = DumpLines(original);
  const auto after = DumpLines(saved);
  const auto removed = Minus(before, after);
  const auto added = Minus(after, before);
  ASSERT_EQ(removed.size(), 2u) << ::testing::PrintToString(removed);
  EXPECT_TRUE(Contains(removed, "(0010,0010) PN [CompressedSamples^CT1]"));
  EXPECT_TRUE(Contains(removed, "(0008,0012) DA"));
  ASSERT_EQ(added.size(), 2u) << ::testing::PrintToString(added);
  EXPECT_TRUE(Contains(added, "(0010,0010) PN [CHANGED^NAME]"));
  EXPECT_TRUE(Contains(added, "(0018,1000) LO [SN0001]"));
}

// A file with group lengths (some of them wrong): saved, every group length is right, the meta
// values are the file's own, and the encapsulated frames are unchanged.
TEST(SaveTest, GroupLengthsRecomputedMetaKept)
{
  TempFolder folder;
  const std::string original = TestFile("693_J2KI.dcm");
  ASSERT_NE(RunCommand({"dcdump", original}, Stream::Errors).find("Bad group length"),
            std::string::npos);
  Root root = Open(original);
  ASSERT_NE(root, nullptr);
  const std::string name = "A^MUCH^LONGER^NAME^THAN^BEFORE";
  ASSERT_EQ(dcAccSetValue(dcAccFindNodeWithGroupElement(root.get(), 0x0010, 0x0010), name.data(),
                          static_cast<uint32_t>(name.size())),
            1);
  const std::string saved = folder.File("saved.dcm");
  ASSERT_EQ(dcAccSaveDataSetAs(root.get(), saved.c_str(), 4), 1);

  EXPECT_EQ(RunCommand({"dcdump", saved}, Stream::Both).find("Bad group length"),
            std::string::npos);
  auto keep = [](const std::multiset<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (line.find(",0000) UL") == std::string::npos &&
          line.find("(0010,0010)") == std::string::npos)
        out.push_back(line);
    }
    return out;
  };
  const auto before = DumpLines(original);
  const auto after = DumpLines(saved);
  EXPECT_EQ(keep(before), keep(after));
  EXPECT_TRUE(Contains(Minus(after, before), "[A^MUCH^LONGER^NAME^THAN^BEFORE]"));
  EXPECT_TRUE(Contains(std::vector<std::string>(after.begin(), after.end()),
                       "(0002,0013) SH [GDCM 2.8.4]"));

  Oracle({"frames", original, folder.File("a")});
  Oracle({"frames", saved, folder.File("b")});
  EXPECT_EQ(ReadBytes(folder.File("a0")), ReadBytes(folder.File("b0")));
  EXPECT_FALSE(ReadBytes(folder.File("a0")).empty());
}

// A new data set with two encapsulated frames of odd length: each fragment is padded to an even
// length with a zero byte, the offset table points at both, and private elements keep their VR.
TEST(SaveTest, NewEncapsulatedDataSetPadsOddFragments)
{
  TempFolder folder;
  Root root(dcAccAllocateDataSetNode());
  Insert(root.get(), 0x0002, 0x0010, std::string("1.2.840.10008.1.2.5", 20)); // RLE, zero-padded
  Insert(root.get(), 0x0008, 0x0016, std::string("1.2.840.10008.5.1.4.1.1.7", 26));
  Insert(root.get(), 0x0008, 0x0018, "1.2.3.4");
  Insert(root.get(), 0x0028, 0x0008, "2 ");
  Insert(root.get(), 0x0009, 0x0010, "VELOR TEST");
  DCT_Node* program = dcAccInsertNodeWithGroupElement(root.get(), 0x0009, 0x1121, nullptr, 0);
  const uint8_t number[] = {7, 0};
  dcAccSetValue(program, number, 2);
  dcAccSetValueRep(program, kVrUS);

  DCT_Node* pixels = dcAccInsertEncodedPixelDataNode(root.get(), 2);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(dcAccInsertEncodedPixelDataNode(root.get(), 2), nullptr); // one pixel data only
  EXPECT_EQ(dcAccIsEncodedPixelData(pixels), 1);
  const std::string frame0 = "abcde";
  const std::string frame1 = "fghijk";
  ASSERT_EQ(dcAccSetEncodedPixelData(pixels, 0, 5, frame0.data()), 1);
  const std::string unfinished = folder.File("unfinished.dcm");
  EXPECT_EQ(dcAccSaveDataSetAs(root.get(), unfinished.c_str(), 4), 0); // frame 1 never written
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  ASSERT_EQ(dcAccSetEncodedPixelData(pixels, 1, 6, frame1.data()), 1);
  EXPECT_EQ(dcAccSetEncodedPixelData(pixels, 2, 6, frame1.data()), 0);

  const std::string saved = folder.File("saved.dcm");
  ASSERT_EQ(dcAccSaveDataSetAs(root.get(), saved.c_str(), 4), 1);
  EXPECT_EQ(Oracle({"fragments", saved}), "6 0\n6 107\n");
  const std::string dump = RunCommand({"dcmdump", "-q", "+L", saved});
  EXPECT_NE(dump.find("(fffe,e000) pi 00\\00\\00\\00\\0e\\00\\00\\00"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(0009,1121) US 7"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(0002,0010) UI =RLELossless"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(0002,0002) UI =SecondaryCaptureImageStorage"), std::string::npos) << dump;
}

// A long byte or word string at the end of a data set, in each native encoding, followed by
// nothing, by a private element, or counted by a group length: the data set in the file is byte
// for byte what dcmconv writes when it reads the file and writes it again in the same encoding,
// and the value read back is the one saved (words swapped once in big endian).
struct LongValueCase
{
  const char* syntax;
  int32_t vr;
  bool trailing;
  bool groupLength;
};

class LongValueTest : public ::testing::TestWithParam<LongValueCase>
{
};

// The bytes after the meta group.
std::vector<uint8_t> DataSetBytes(const std::vector<uint8_t>& file)
{
  if (file.size() < 144)
    return {};
  const size_t metaLength =
      file[140] | (file[141] << 8) | (file[142] << 16) | (static_cast<size_t>(file[143]) << 24);
  return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(144 + metaLength),
                              file.end());
}

TEST_P(LongValueTest, DataSetAsTheToolkitWritesIt)
{
  const LongValueCase& c = GetParam();
  TempFolder folder;
  Root root(dcAccAllocateDataSetNode());
  std::string syntax = c.syntax;
  if (syntax.size() % 2 != 0)
    syntax.push_back('\0');
  Insert(root.get(), 0x0002, 0x0010, syntax);
  Insert(root.get(), 0x0008, 0x0016, std::string("1.2.840.10008.5.1.4.1.1.7", 26));
  Insert(root.get(), 0x0008, 0x0018, "1.2.3.4");
  if (c.groupLength) {
    const uint8_t zero[4] = {};
    dcAccSetValue(dcAccInsertNodeWithGroupElement(root.get(), 0x7FE0, 0x0000, nullptr, 0), zero, 4);
  }
  std::vector<uint8_t> samples(70000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<uint8_t>(i * 31 + i / 256);
  DCT_Node* pixels = dcAccInsertNodeWithGroupElement(root.get(), 0x7FE0, 0x0010, nullptr, 0);
  ASSERT_EQ(dcAccSetValue(pixels, samples.data(), static_cast<uint32_t>(samples.size())), 1);
  ASSERT_EQ(dcAccSetValueRep(pixels, c.vr), 1);
  if (c.trailing)
    Insert(root.get(), 0x7FE1, 0x0010, "VELOR TEST");

  const std::string saved = folder.File("saved.dcm");
  ASSERT_EQ(dcAccSaveDataSetAs(root.get(), saved.c_str(), 4), 1);
  const std::string again = folder.File("again.dcm");
  RunCommand({"dcmconv", saved, again}, Stream::Both);
  const std::vector<uint8_t> ours = DataSetBytes(ReadBytes(saved));
  ASSERT_FALSE(ours.empty());
  EXPECT_TRUE(ours == DataSetBytes(ReadBytes(again)));

  Root read = Open(saved);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(Value(dcAccFindNodeWithGroupElement(read.get(), 0x7FE0, 0x0010)) == samples);
  EXPECT_EQ(Text(dcAccFindNodeWithGroupElement(read.get(), 0x0008, 0x0018)).substr(0, 7),
            "1.2.3.4");
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LongValueTest,
    ::testing::Values(LongValueCase{"1.2.840.10008.1.2.1", kVrOW, false, false},
                      LongValueCase{"1.2.840.10008.1.2.1", kVrOB, false, false},
                      LongValueCase{"1.2.840.10008.1.2", kVrOW, false, false},
                      LongValueCase{"1.2.840.10008.1.2.2", kVrOW, false, false},
                      LongValueCase{"1.2.840.10008.1.2.2", kVrOB, false, false},
                      LongValueCase{"1.2.840.10008.1.2.1", kVrOW, true, false},
                      LongValueCase{"1.2.840.10008.1.2.2", kVrOW, true, false},
                      LongValueCase{"1.2.840.10008.1.2.1", kVrOW, false, true}));

// Saving over the file that was read: the tree holds every value, the file is replaced whole.
TEST(SaveTest, SaveOverTheFileRead)
{
  TempFolder folder;
  const std::string path = folder.File("image.dcm");
  WriteBytes(path, ReadBytes(TestFile("MR_small_bigendian.dcm")));
  Root root = Open(path);
  ASSERT_NE(root, nullptr);
  Insert(root.get(), 0x0018, 0x700A, "SAVED IN PLACE");
  ASSERT_EQ(dcAccSaveDataSetAs(root.get(), path.c_str(), 4), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
  Root again = Open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Text(dcAccFindNodeWithGroupElement(again.get(), 0x0018, 0x700A)), "SAVED IN PLACE");
  EXPECT_EQ(Value(dcAccFindNodeWithGroupElement(again.get(), 0x7FE0, 0x0010)),
            Value(dcAccFindNodeWithGroupElement(root.get(), 0x7FE0, 0x0010)));
  // Big endian still: the meta group names the file's own transfer syntax.
  EXPECT_NE(RunCommand({"dcmdump", "-q", path}).find("=BigEndianExplicit"), std::string::npos);

  EXPECT_EQ(dcAccSaveDataSetAs(root.get(), folder.File("missing/x.dcm").c_str(), 4), 0);
  EXPECT_EQ(dcAccSaveDataSetAs(nullptr, path.c_str(), 4), 0);
  EXPECT_EQ(dcAccSaveDataSetAs(dcAccGetFirst(root.get()), path.c_str(), 4), 0);
}

} // namespace
} // namespace velor::dcmacc::test
