// Files the library must refuse or read without harm: deep nesting, truncation, garbage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"

namespace velor::dcmacc::test {
namespace {

void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
  Put16(bytes, static_cast<uint16_t>(value));
  Put16(bytes, static_cast<uint16_t>(value >> 16));
}

void PutTag(std::vector<uint8_t>& bytes, uint16_t group, uint16_t element)
{
  Put16(bytes, group);
  Put16(bytes, element);
}

// Preamble and a meta group naming explicit VR little endian.
std::vector<uint8_t> PartTenStart()
{
  std::vector<uint8_t> bytes(128, 0);
  bytes.insert(bytes.end(), {'D', 'I', 'C', 'M'});
  const std::string uid("1.2.840.10008.1.2.1", 20);
  PutTag(bytes, 0x0002, 0x0010);
  bytes.insert(bytes.end(), {'U', 'I'});
  Put16(bytes, static_cast<uint16_t>(uid.size()));
  bytes.insert(bytes.end(), uid.begin(), uid.end());
  return bytes;
}

// Sequences of undefined length nested `depth` deep, each in the only item of the one above.
std::vector<uint8_t> Nested(int depth)
{
  std::vector<uint8_t> bytes = PartTenStart();
  for (int level = 0; level < depth; ++level) {
    PutTag(bytes, 0x0008, 0x1115);
    bytes.insert(bytes.end(), {'S', 'Q', 0, 0});
    Put32(bytes, 0xFFFFFFFF);
    PutTag(bytes, 0xFFFE, 0xE000);
    Put32(bytes, 0xFFFFFFFF);
  }
  for (int level = 0; level < depth; ++level) {
    PutTag(bytes, 0xFFFE, 0xE00D);
    Put32(bytes, 0);
    PutTag(bytes, 0xFFFE, 0xE0DD);
    Put32(bytes, 0);
  }
  return bytes;
}

int Depth(DCT_Node* root)
{
  int depth = 0;
  for (DCT_Node* node = root; node != nullptr;) {
    DCT_Node* sequence = dcAccFindNodeWithGroupElement(node, 0x0008, 0x1115);
    if (sequence == nullptr)
      break;
    ++depth;
    node = dcAccGetFirst(sequence);
  }
  return depth;
}

// The toolkit's parser recurses once per level: past 128 levels the file is refused before it
// is parsed; at 128 it reads whole.
TEST(MalformedTest, NestingPast128IsRefused)
{
  TempFolder folder;
  const std::string path = folder.File("nested.dcm");
  WriteBytes(path, Nested(129));
  EXPECT_EQ(Open(path), nullptr);
  WriteBytes(path, Nested(100000));
  EXPECT_EQ(Open(path), nullptr);
  EXPECT_EQ(dcAccOpenDicomDir(path.c_str(), 1024), nullptr);
}

TEST(MalformedTest, NestingUpTo128ReadsWhole)
{
  TempFolder folder;
  const std::string path = folder.File("nested.dcm");
  WriteBytes(path, Nested(128));
  Root root = Open(path);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Depth(root.get()), 128);
}

struct BrokenCase
{
  const char* name;
  std::vector<uint8_t> bytes;
};

// Everything written to file descriptor 2 while it lives (the toolkit's own log writes there).
class ErrorStreamCapture
{
public:
  ErrorStreamCapture() : file_(std::tmpfile())
  {
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (file_ != nullptr)
      ::dup2(::fileno(file_), 2);
  }
  ~ErrorStreamCapture()
  {
    Stop();
    if (file_ != nullptr)
      std::fclose(file_);
  }
  ErrorStreamCapture(const ErrorStreamCapture&) = delete;
  ErrorStreamCapture& operator=(const ErrorStreamCapture&) = delete;

  std::string Stop()
  {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    std::string text;
    if (file_ != nullptr) {
      std::rewind(file_);
      char buffer[4096];
      size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
        text.append(buffer, got);
    }
    return text;
  }

private:
  std::FILE* file_;
  int saved_ = -1;
};

// A clear failure or a tree, never a crash; nothing left behind, and nothing on the error
// stream of a host that reads many such files.
TEST(MalformedTest, BrokenFilesFailCleanly)
{
  TempFolder folder;
  const std::vector<uint8_t> ct = ReadBytes(TestFile("CT_small.dcm"));
  std::vector<uint8_t> longLength = PartTenStart();
  PutTag(longLength, 0x0010, 0x0010);
  longLength.insert(longLength.end(), {'O', 'B', 0, 0});
  Put32(longLength, 0x7FFFFFF0);
  longLength.insert(longLength.end(), 16, 'x');
  std::vector<uint8_t> unclosed = PartTenStart();
  PutTag(unclosed, 0x0008, 0x1115);
  unclosed.insert(unclosed.end(), {'S', 'Q', 0, 0});
  Put32(unclosed, 0xFFFFFFFF);
  PutTag(unclosed, 0xFFFE, 0xE000);
  Put32(unclosed, 0xFFFFFFFF);

  const BrokenCase cases[] = {
      {"empty", {}},
      {"preamble only", std::vector<uint8_t>(132, 0)},
      {"truncated", std::vector<uint8_t>(ct.begin(), ct.begin() + 1500)},
      {"garbage", std::vector<uint8_t>(300, 0xA5)},
      {"length past the end", longLength},
      {"unclosed sequence", unclosed},
      // The toolkit throws std::out_of_range from its parser on this one.
      {"record type longer than its item",
       ReadBytes(std::string(VELOR_TEST_DIR) + "/corpus/open/record-type-longer-than-item.bin")},
      // A record type of a few letters padded with NUL bytes to 46: no padding to the toolkit,
      // which throws from the same place and leaves the records it had read (the leak checker
      // sees them at the end of the run).
      {"record type padded with NUL bytes",
       ReadBytes(std::string(VELOR_TEST_DIR) + "/corpus/open/record-type-nul-padding.bin")},
  };
  for (const BrokenCase& broken : cases) {
    SCOPED_TRACE(broken.name);
    ErrorStreamCapture errors;
    ASSERT_TRUE(broken.bytes.size() > 0 || std::string(broken.name) == "empty");
    const std::string path = folder.File("broken.dcm");
    WriteBytes(path, broken.bytes);
    Root root = Open(path);
    if (root != nullptr) {
      const std::string saved = folder.File("saved.dcm");
      dcAccSaveDataSetAs(root.get(), saved.c_str(), 4);
      std::remove(saved.c_str());
    }
    if (auto* directory = dcAccOpenDicomDir(path.c_str(), 1024)) {
      dcAccDirBrowse(directory, 0, nullptr);
      EXPECT_EQ(dcAccCloseDicomDir(directory), 1);
    }
    dcIsDicomFile(path.c_str());
    EXPECT_EQ(errors.Stop(), "");
  }
  EXPECT_EQ(Open(folder.File("absent.dcm")), nullptr);
  EXPECT_EQ(dcAccOpenDataSetFile(nullptr, 1024), nullptr);
  EXPECT_EQ(dcIsDicomFile(folder.File("absent.dcm").c_str()), 0);
}

TEST(MalformedTest, IsDicomFileLooksForThePreamble)
{
  EXPECT_EQ(dcIsDicomFile(TestFile("CT_small.dcm").c_str()), 1);
  EXPECT_EQ(dcIsDicomFile(TestFile("ExplVR_LitEndNoMeta.dcm").c_str()), 0);
  EXPECT_EQ(dcIsDicomFile(nullptr), 0);
}

} // namespace
} // namespace velor::dcmacc::test
