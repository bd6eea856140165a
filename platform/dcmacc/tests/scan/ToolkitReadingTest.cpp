// The scan before the toolkit parses a file reads it as the toolkit does. Each way a file can
// tell its encoding (a meta group naming the transfer syntax, a meta group without one, none at
// all, a group length that takes the data set into the meta group) is built in each encoding,
// with a directory record the toolkit reads and with one whose type makes it throw; dcmdump,
// the toolkit as a program of its own, reads every file. The scan must name the encoding dcmdump
// reads the data set in and refuse exactly the files dcmdump dies on; reading in steps must give
// the tree loadFile gives and leave nothing behind when the toolkit throws.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dcmacc/DataSetFile.h"
#include "platform/dcmacc/FileScanner.h"
#include "platform/dcmacc/SteppedRead.h"
#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace velor::dcmacc::test {
namespace {

using velor::testing::DicomByteBuilder;

struct Encoding
{
  const char* name;
  bool explicitVr;
  bool bigEndian;
  const char* uid; // none for implicit VR big endian: only a guess reads it
};

constexpr Encoding kExplicitLittle{"ExplicitLittle", true, false, "1.2.840.10008.1.2.1"};
constexpr Encoding kImplicitLittle{"ImplicitLittle", false, false, "1.2.840.10008.1.2"};
constexpr Encoding kExplicitBig{"ExplicitBig", true, true, "1.2.840.10008.1.2.2"};
constexpr Encoding kImplicitBig{"ImplicitBig", false, true, nullptr};

enum class Meta
{
  None,              // a bare data set
  Syntax,            // preamble and a meta group naming the transfer syntax
  NoSyntax,          // a meta group with its group length and no transfer syntax
  LengthOverDataSet, // as NoSyntax, the group length counting the data set too
  TwoSyntaxes,       // as Syntax, with a second transfer syntax naming another encoding
  ByteSwapped,       // as Syntax, the meta group in explicit VR big endian
  LongElement,       // as Syntax, then a meta element longer than the rest of the file
};

// An element before the directory's own, out of tag order.
enum class Lead
{
  None,
  UnknownTag, // a tag the dictionary knows in neither byte order
  OddVr,      // and a VR of two bytes that are not letters
};

struct Row
{
  const char* name;
  Meta meta;
  Encoding encoding;
  Lead lead;
};

const Row kRows[] = {
    {"BareExplicitLittle", Meta::None, kExplicitLittle, Lead::None},
    {"BareImplicitLittle", Meta::None, kImplicitLittle, Lead::None},
    {"BareExplicitBig", Meta::None, kExplicitBig, Lead::None},
    {"BareImplicitBig", Meta::None, kImplicitBig, Lead::None},
    {"BareExplicitLittleUnknownLead", Meta::None, kExplicitLittle, Lead::UnknownTag},
    {"BareExplicitBigUnknownLead", Meta::None, kExplicitBig, Lead::UnknownTag},
    {"SyntaxExplicitLittle", Meta::Syntax, kExplicitLittle, Lead::None},
    {"SyntaxImplicitLittle", Meta::Syntax, kImplicitLittle, Lead::None},
    {"SyntaxExplicitBig", Meta::Syntax, kExplicitBig, Lead::None},
    {"NoSyntaxExplicitLittle", Meta::NoSyntax, kExplicitLittle, Lead::None},
    {"NoSyntaxImplicitLittle", Meta::NoSyntax, kImplicitLittle, Lead::None},
    {"NoSyntaxExplicitBig", Meta::NoSyntax, kExplicitBig, Lead::None},
    {"NoSyntaxImplicitBig", Meta::NoSyntax, kImplicitBig, Lead::None},
    {"LengthOverExplicitLittle", Meta::LengthOverDataSet, kExplicitLittle, Lead::None},
    {"LengthOverExplicitLittleOddVrLead", Meta::LengthOverDataSet, kExplicitLittle, Lead::OddVr},
    {"LengthOverImplicitLittle", Meta::LengthOverDataSet, kImplicitLittle, Lead::None},
    {"TwoSyntaxesExplicitLittle", Meta::TwoSyntaxes, kExplicitLittle, Lead::None},
    {"TwoSyntaxesExplicitBig", Meta::TwoSyntaxes, kExplicitBig, Lead::None},
    {"ByteSwappedExplicitLittle", Meta::ByteSwapped, kExplicitLittle, Lead::None},
    {"ByteSwappedImplicitLittle", Meta::ByteSwapped, kImplicitLittle, Lead::None},
    {"LongElementExplicitLittle", Meta::LongElement, kExplicitLittle, Lead::None},
    {"LongElementExplicitBig", Meta::LongElement, kExplicitBig, Lead::None},
};

// A record type the toolkit reads, and one it throws on: when the last value of a code string
// is more than twice its 16 bytes, the toolkit's shortening loses its place in the string.
const std::string kReadableType = "PATIENT";
const std::string kThrowingType(40, 'P');

std::vector<uint8_t> Little32(uint32_t value)
{
  DicomByteBuilder bytes(true, false);
  bytes.U32(value);
  return bytes.bytes;
}

// A file-set ID and one directory record of the given type.
std::vector<uint8_t> DataSet(const Row& row, const std::string& recordType)
{
  const Encoding& e = row.encoding;
  DicomByteBuilder record(e.explicitVr, e.bigEndian);
  record.Text(0x0004, 0x1430, "CS", recordType);
  DicomByteBuilder item(e.explicitVr, e.bigEndian);
  item.U16(0xFFFE).U16(0xE000).U32(static_cast<uint32_t>(record.bytes.size()));
  item.bytes.insert(item.bytes.end(), record.bytes.begin(), record.bytes.end());
  DicomByteBuilder data(e.explicitVr, e.bigEndian);
  if (row.lead == Lead::UnknownTag)
    data.Element(0x4C02, 0x1212, "UI", {});
  if (row.lead == Lead::OddVr)
    data.Element(0x1212, 0x5355, "\x02\x00", {});
  data.Text(0x0004, 0x1130, "CS", "DENTAL").Element(0x0004, 0x1220, "SQ", item.bytes);
  return data.bytes;
}

// Declared by the meta element that the file cannot hold: above what an allocator keeps in its
// per-thread caches (see LoadFileZeroed), below what the toolkit defers reading.
constexpr uint16_t kLongMetaValue = 2048;

// A meta group with its group length, in explicit VR and the given byte order, holding `group`.
std::vector<uint8_t> MetaFile(bool bigEndian, const std::vector<uint8_t>& group,
                              const std::vector<uint8_t>& dataSet)
{
  DicomByteBuilder length(true, bigEndian);
  length.U32(static_cast<uint32_t>(group.size()));
  DicomByteBuilder meta(true, bigEndian);
  meta.Element(0x0002, 0x0000, "UL", length.bytes);
  std::vector<uint8_t> file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  file.insert(file.end(), meta.bytes.begin(), meta.bytes.end());
  file.insert(file.end(), group.begin(), group.end());
  file.insert(file.end(), dataSet.begin(), dataSet.end());
  return file;
}

std::vector<uint8_t> FileBytes(const Row& row, const std::string& recordType)
{
  const std::vector<uint8_t> dataSet = DataSet(row, recordType);
  if (row.meta == Meta::None)
    return dataSet;
  if (row.meta == Meta::Syntax)
    return velor::testing::DicomPartTenFile(row.encoding.uid, dataSet);
  if (row.meta == Meta::TwoSyntaxes || row.meta == Meta::ByteSwapped ||
      row.meta == Meta::LongElement) {
    const bool swapped = row.meta == Meta::ByteSwapped;
    DicomByteBuilder group(true, swapped);
    group.Text(0x0002, 0x0010, "UI", row.encoding.uid);
    // The toolkit keeps the first of a repeated tag.
    if (row.meta == Meta::TwoSyntaxes)
      group.Text(0x0002, 0x0010, "UI",
                 row.encoding.bigEndian ? kExplicitLittle.uid : kExplicitBig.uid);
    if (row.meta != Meta::LongElement)
      return MetaFile(swapped, group.bytes, dataSet);
    // The data set is read as this element's value, which the file cannot hold.
    group.Element(0x0002, 0x0013, "SH", {});
    group.bytes.resize(group.bytes.size() - 2);
    group.U16(kLongMetaValue);
    return MetaFile(false, group.bytes, dataSet);
  }
  DicomByteBuilder group(true, false);
  group.Text(0x0002, 0x0002, "UI", "1.2.840.10008.1.3.10");
  const size_t counted =
      group.bytes.size() + (row.meta == Meta::LengthOverDataSet ? dataSet.size() : 0);
  DicomByteBuilder meta(true, false);
  meta.Element(0x0002, 0x0000, "UL", Little32(static_cast<uint32_t>(counted)));
  std::vector<uint8_t> file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  file.insert(file.end(), meta.bytes.begin(), meta.bytes.end());
  file.insert(file.end(), group.bytes.begin(), group.bytes.end());
  file.insert(file.end(), dataSet.begin(), dataSet.end());
  return file;
}

// How dcmdump reads a file: whether it died of an exception, and the data set's encoding when
// it names one.
struct ToolkitRead
{
  bool threw = false;
  bool metaFailed = false; // it gave up inside the meta group and read no data set
  bool named = false;
  bool explicitVr = false;
  bool bigEndian = false;
};

ToolkitRead Dcmdump(const std::string& path)
{
  const velor::testing::ProgramResult result = velor::testing::RunProgram({"dcmdump", path});
  EXPECT_TRUE(result.started && !result.timedOut);
  ToolkitRead read;
  read.threw = result.output.find("terminate called") != std::string::npos;
  read.metaFailed = result.output.find(") larger (") != std::string::npos &&
                    result.output.find(" (0002,") != std::string::npos &&
                    result.output.find("# Dicom-Data-Set") == std::string::npos;
  const std::string marker = "# Dicom-Data-Set\n# Used TransferSyntax: ";
  const size_t at = result.output.find(marker);
  if (at == std::string::npos)
    return read;
  const std::string name = result.output.substr(
      at + marker.size(), result.output.find('\n', at + marker.size()) - (at + marker.size()));
  read.named = name.find("Endian") != std::string::npos;
  read.explicitVr = name.find("Explicit") != std::string::npos;
  read.bigEndian = name.find("Big Endian") != std::string::npos;
  return read;
}

// The toolkit keeps the buffer of a value that the end of the file cut short, with the bytes it
// never read as the allocator left them; the library's read leaves zeros there. The reference
// read gets fresh memory zeroed, so that the trees compare byte for byte in every build: glibc's
// allocator is told here (it fills all but what its per-thread cache hands out, 1,032 bytes at
// most), the sanitizers' allocator below.
OFCondition LoadFileZeroed(DcmFileFormat& file, const std::string& path)
{
#if defined(__GLIBC__)
  mallopt(M_PERTURB, 0xFF); // fresh memory is filled with the complement
#endif
  const OFCondition status = file.loadFile(path.c_str());
#if defined(__GLIBC__)
  mallopt(M_PERTURB, 0);
#endif
  return status;
}

std::string Printed(DcmFileFormat& file)
{
  std::ostringstream out;
  file.print(out);
  return out.str();
}

class ToolkitReadingTest : public ::testing::TestWithParam<Row>
{
protected:
  velor::testing::TempSystemRoot root_;
};

TEST_P(ToolkitReadingTest, ScanDecidesAsTheToolkitReads)
{
  const Row& row = GetParam();
  const std::vector<uint8_t> readable = FileBytes(row, kReadableType);
  const std::vector<uint8_t> throwing = FileBytes(row, kThrowingType);
  const std::string readablePath = root_ / "readable.dcm";
  const std::string throwingPath = root_ / "throwing.dcm";
  velor::testing::WriteFileBytes(readablePath, readable);
  velor::testing::WriteFileBytes(throwingPath, throwing);

  const ToolkitRead readableRead = Dcmdump(readablePath);
  const ToolkitRead throwingRead = Dcmdump(throwingPath);
  ASSERT_FALSE(readableRead.threw);

  const FileLayout readableScan = ScanBytes(readable);
  const FileLayout throwingScan = ScanBytes(throwing);
  EXPECT_FALSE(readableScan.uncorrectableText);
  // (What the toolkit reads as a meta value it never reads as records: the scan, which looks for
  // record texts in the bytes themselves, may refuse more there, and the toolkit fails anyway.)
  if (throwingRead.metaFailed)
    EXPECT_FALSE(throwingRead.threw);
  else
    EXPECT_EQ(throwingScan.uncorrectableText, throwingRead.threw);
  // (A group length over the whole file leaves no data set to read in any encoding.)
  if (readableRead.named && readableScan.dataSetStart < static_cast<int64_t>(readable.size())) {
    EXPECT_EQ(readableScan.explicitVr, readableRead.explicitVr);
    EXPECT_EQ(readableScan.bigEndian, readableRead.bigEndian);
  }
  // Where the toolkit reads no data set at all, nothing of the file is the data set to the scan.
  if (readableRead.metaFailed) {
    EXPECT_EQ(readableScan.dataSetStart, static_cast<int64_t>(readable.size()));
    EXPECT_TRUE(readableScan.stepEnds.empty());
  }

  // The library opens what the toolkit reads without error, and refuses, leaking nothing, what
  // it throws on.
  DcmFileFormat loaded;
  EXPECT_EQ(OpenDataSetFile(readablePath) != nullptr, loaded.loadFile(readablePath.c_str()).good());
  EXPECT_EQ(OpenDataSetFile(throwingPath), nullptr);
}

// Read in steps, the toolkit builds the tree it builds from the file; when it throws, whatever
// it made is freed with the file format (the leak checker of the sanitized build holds this).
TEST_P(ToolkitReadingTest, ReadingInStepsMatchesLoadFileAndOwnsWhatAThrowLeaves)
{
  const Row& row = GetParam();
  const std::vector<uint8_t> readable = FileBytes(row, kReadableType);
  const std::string path = root_ / "readable.dcm";
  velor::testing::WriteFileBytes(path, readable);
  DcmFileFormat stepped;
  DcmFileFormat loaded;
  const OFCondition steppedStatus =
      ReadFileInSteps(stepped, readable, ScanBytes(readable).stepEnds);
  EXPECT_EQ(steppedStatus.text(), LoadFileZeroed(loaded, path).text());
  EXPECT_EQ(Printed(stepped), Printed(loaded));

  const std::vector<uint8_t> throwing = FileBytes(row, kThrowingType);
  const FileLayout scan = ScanBytes(throwing);
  if (scan.stepEnds.empty())
    return; // read in one step: only the scan guards it (out of order, or in the meta group)
  DcmFileFormat file;
  EXPECT_THROW(ReadFileInSteps(file, throwing, scan.stepEnds), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Rows, ToolkitReadingTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

// A directory record type of 16 bytes a value is read as written. The toolkit shortens a longer
// value to 16 bytes as it reads the record (and dies when the last value is more than twice as
// long), so dcmdump never reads one back as written: the scan flags, and the library refuses,
// exactly the record types dcmdump does not read back.
TEST(ToolkitReadingRecordTypes, RefusedWhereTheToolkitDoesNotReadThemAsWritten)
{
  const std::string p16(16, 'P');
  const std::string p17(17, 'P');
  const struct
  {
    const char* name;
    std::string type;
  } cases[] = {
      {"16 bytes", p16},
      {"17 bytes", p17},
      {"16 bytes twice", p16 + "\\" + std::string(16, 'Q')},
      {"17 bytes then 1", p17 + "\\A"},
      {"1 byte then 17", "A\\" + p17},
      {"40 bytes", kThrowingType},
  };
  const Row& row = *std::find_if(std::begin(kRows), std::end(kRows), [](const Row& r) {
    return std::string(r.name) == "SyntaxExplicitLittle";
  });
  velor::testing::TempSystemRoot root;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = FileBytes(row, c.type);
    const std::string path = root / "record.dcm";
    velor::testing::WriteFileBytes(path, bytes);
    const std::string dump = velor::testing::RunProgram({"dcmdump", path}).output;
    const bool readBack = dump.find("terminate called") == std::string::npos &&
                          (dump.find("(0004,1430) CS [" + c.type + "]") != std::string::npos ||
                           dump.find("(0004,1430) CS [" + c.type + " ]") != std::string::npos);
    EXPECT_EQ(ScanBytes(bytes).uncorrectableText, !readBack) << dump;
    EXPECT_EQ(OpenDataSetFile(path) == nullptr, !readBack);
  }
}

// The hostile files that made the toolkit throw through a scan that read them in another
// encoding than the toolkit: dcmdump dies on each, the scan refuses each, and so does the open.
TEST(ToolkitReadingFiles, ReproducersAreRefusedAsTheToolkitThrowsOnThem)
{
  for (const char* name : {"no-meta-read-other-endian.bin", "meta-without-syntax-odd-vr.bin",
                           "record-type-longer-than-item.bin", "record-type-nul-padding.bin"}) {
    const std::string path = std::string(VELOR_TEST_DIR) + "/corpus/open/" + name;
    EXPECT_TRUE(Dcmdump(path).threw) << name;
    EXPECT_TRUE(ScanBytes(velor::testing::ReadFileVector(path)).uncorrectableText) << name;
    EXPECT_EQ(OpenDataSetFile(path), nullptr) << name;
  }
}

} // namespace
} // namespace velor::dcmacc::test

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The sanitizer's allocator fills fresh memory with a byte of its own unless told otherwise; the
// reference reads above want zeros (see LoadFileZeroed). The environment's options still apply.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
  return "malloc_fill_byte=0";
}
#endif
#endif
