#pragma once

// Helpers shared by the codec tests: a private temporary folder per test, byte files, images
// filled with a known pattern, encoded blocks and outside commands.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"

namespace codectest {

// A fresh folder for one test, also used as the system root so nothing touches the user's files.
class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxcodec-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    EXPECT_NE(made, nullptr);
    path_ = made != nullptr ? made : "";
    setenv("VELOR_SYSTEM_ROOT", path_.c_str(), 1);
  }
  ~TempFolder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

// The block an encoder's EncodeMemory hands out, as a vector; empty when the encode fails.
template <class Encoder>
std::vector<uint8_t> EncodedBytes(Encoder& encoder)
{
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!encoder.EncodeMemory(data, size))
    return {};
  std::vector<uint8_t> bytes(data, data + size);
  delete[] data;
  return bytes;
}

// Exit status and combined output of a command run through the shell.
struct CommandResult
{
  int status;
  std::string output;
};

inline CommandResult RunCommand(const std::string& command)
{
  CommandResult result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Sample value of the test pattern at (x, y) in plane p, within `bits` bits.
inline uint32_t Pattern(int x, int y, uint32_t p, uint32_t bits)
{
  const uint32_t value = static_cast<uint32_t>(x * 37 + y * 101 + p * 53 + x * y * 7);
  return bits >= 32 ? value : value & ((1u << bits) - 1u);
}

inline uint32_t Sample(const VXBuffer2D& image, uint32_t p, int x, int y)
{
  const uint8_t* row = image.GetPlanePtr(p) + static_cast<int64_t>(y) * image.GetStride();
  switch (image.GetContainerBits()) {
  case 8:
    return row[x];
  case 16:
    return reinterpret_cast<const uint16_t*>(row)[x];
  default:
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
}

inline void SetSample(VXBuffer2D& image, uint32_t p, int x, int y, uint32_t value)
{
  uint8_t* row = image.GetPlanePtr(p) + static_cast<int64_t>(y) * image.GetStride();
  switch (image.GetContainerBits()) {
  case 8:
    row[x] = static_cast<uint8_t>(value);
    break;
  case 16:
    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
    break;
  default:
    reinterpret_cast<uint32_t*>(row)[x] = value;
    break;
  }
}

inline void FillPattern(VXImage& image, int width, int height, uint32_t channels, uint32_t bits)
{
  ASSERT_TRUE(image.Allocate(width, height, channels, bits, 0));
  for (uint32_t p = 0; p < channels; ++p)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        SetSample(image, p, x, y, Pattern(x, y, p, bits));
}

// Compares every sample of `actual` with expected(p, x, y); reports the first mismatch.
template <class Expected>
::testing::AssertionResult SamplesEqual(const VXBuffer2D& actual, Expected expected)
{
  for (uint32_t p = 0; p < actual.GetChannels(); ++p)
    for (int y = 0; y < actual.GetHeight(); ++y)
      for (int x = 0; x < actual.GetWidth(); ++x) {
        const uint32_t want = expected(p, x, y);
        const uint32_t got = Sample(actual, p, x, y);
        if (want != got)
          return ::testing::AssertionFailure() << "plane " << p << " at (" << x << ", " << y
                                               << "): " << got << ", expected " << want;
      }
  return ::testing::AssertionSuccess();
}

// Little-endian byte writer for building files by hand.
class Bytes
{
public:
  Bytes& U8(uint32_t v)
  {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Raw(const std::vector<uint8_t>& bytes)
  {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& Text(const std::string& text)
  {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  size_t Size() const { return data.size(); }
  std::vector<uint8_t> data;
};

} // namespace codectest
