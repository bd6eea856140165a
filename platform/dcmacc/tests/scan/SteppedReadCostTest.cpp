// Reading a file costs in proportion to its size, however many items its sequences hold: the
// read in steps takes each byte of the file from the stream a bounded number of times, and from
// the read to the library's tree the toolkit's lists are walked a bounded number of steps per
// item. Counted, not timed; the times are bench_dicom's (the library's read beside loadFile).
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dcmacc/DataSetFile.h"
#include "platform/dcmacc/FileScanner.h"
#include "platform/dcmacc/MemoryInputStream.h"
#include "platform/dcmacc/SteppedRead.h"
#include "platform/dcmacc/tests/scan/ToolkitListSteps.h"
#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/TempSystemRoot.h"

namespace velor::dcmacc::test {
namespace {

using velor::testing::DicomByteBuilder;

constexpr const char* kExplicitLittleUid = "1.2.840.10008.1.2.1";

// An image's Referenced Image Sequence of `count` items, each with its two UIDs, in an
// undefined-length sequence of undefined-length items.
std::vector<uint8_t> ManyItems(size_t count)
{
  DicomByteBuilder item(true, false);
  item.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.1")
      .Text(0x0008, 0x1155, "UI", "1.2.3.4.5.6.7.8.9");
  DicomByteBuilder data(true, false);
  data.Text(0x0008, 0x0060, "CS", "CR").U16(0x0008).U16(0x1140);
  data.bytes.insert(data.bytes.end(), {'S', 'Q', 0, 0});
  data.U32(0xFFFFFFFF);
  for (size_t i = 0; i < count; ++i) {
    data.U16(0xFFFE).U16(0xE000).U32(0xFFFFFFFF);
    data.bytes.insert(data.bytes.end(), item.bytes.begin(), item.bytes.end());
    data.U16(0xFFFE).U16(0xE00D).U32(0);
  }
  data.U16(0xFFFE).U16(0xE0DD).U32(0);
  data.Text(0x0010, 0x0010, "PN", "DOE^JANE");
  return velor::testing::DicomPartTenFile(kExplicitLittleUid, data.bytes);
}

struct Cost
{
  size_t fileSize = 0;
  size_t steps = 0;       // pauses of the read in steps
  uint64_t delivered = 0; // bytes the read in steps took from its stream
  uint64_t listSteps = 0; // the toolkit's list steps from the read to the library's tree
};

Cost Measure(const velor::testing::TempSystemRoot& root, size_t items)
{
  const std::vector<uint8_t> bytes = ManyItems(items);
  const std::string path = root / "items.dcm";
  velor::testing::WriteFileBytes(path, bytes);
  Cost cost;
  cost.fileSize = bytes.size();
  const FileLayout layout = ScanBytes(bytes);
  cost.steps = layout.stepEnds.size();
  DcmFileFormat file;
  EXPECT_TRUE(ReadFileInSteps(file, bytes, layout.stepEnds, &cost.delivered).good());
  const uint64_t before = ToolkitListSteps();
  EXPECT_NE(OpenDataSetFile(path), nullptr);
  cost.listSteps = ToolkitListSteps() - before;
  return cost;
}

TEST(SteppedReadCostTest, ManyItemsCostInProportionToTheirNumber)
{
  velor::testing::TempSystemRoot root;
  constexpr size_t kFew = 1000;
  constexpr size_t kMany = 4 * kFew;
  const Cost few = Measure(root, kFew);
  const Cost many = Measure(root, kMany);
  ASSERT_GT(few.listSteps, 0u) << "the toolkit's list steps cannot be counted in this build";

  // One pause after every item header; each pause reads a header again at most.
  EXPECT_EQ(few.steps, kFew);
  EXPECT_EQ(many.steps, kMany);
  for (const Cost& cost : {few, many}) {
    EXPECT_GE(cost.delivered, cost.fileSize);
    EXPECT_LE(cost.delivered, cost.fileSize + 12 * cost.steps);
  }
  // Four times the items, four times the steps (a walk from the start of a list for each item
  // would take sixteen times).
  EXPECT_LE(many.listSteps, 4 * few.listSteps + 4 * kFew) << few.listSteps << " " << many.listSteps;
}

// A value longer than the rest of the file: the bytes the file lacks read as zeros into the
// toolkit's buffer, whatever the buffer held before, and only the bytes there count as read.
TEST(SteppedReadCostTest, AReadPastTheEndFillsTheRestWithZeros)
{
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
  for (const offile_off_t start : {offile_off_t{0}, offile_off_t{2}, offile_off_t{6}}) {
    SCOPED_TRACE(start);
    MemoryInputStream stream(bytes.data(), static_cast<offile_off_t>(bytes.size()), start);
    std::vector<uint8_t> buffer(16, 0xAA);
    const offile_off_t read = stream.read(buffer.data(), 16);
    const auto held = static_cast<offile_off_t>(bytes.size()) - start;
    EXPECT_EQ(read, held);
    std::vector<uint8_t> expected(16, 0);
    std::memcpy(expected.data(), bytes.data() + start, static_cast<size_t>(held));
    EXPECT_EQ(buffer, expected);
  }
}

} // namespace
} // namespace velor::dcmacc::test
