#pragma once

// Helpers shared by the codec tests: images filled with a known pattern, encoded blocks, and the
// shared test library's folder, byte file and sample helpers under the names these tests use.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "testing/BufferSamples.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace codectest {

// A fresh folder for one test, also the system root, so nothing touches the user's files.
using TempFolder = velor::testing::TempSystemRoot;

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

using velor::testing::SetSample;
using velor::testing::WriteFileBytes;

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  WriteFileBytes(path, bytes);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  return velor::testing::ReadFileVector(path);
}

// Sample value of the test pattern at (x, y) in plane p, within `bits` bits.
inline uint32_t Pattern(int x, int y, uint32_t p, uint32_t bits)
{
  const uint32_t value = static_cast<uint32_t>(x * 37 + y * 101 + p * 53 + x * y * 7);
  return bits >= 32 ? value : value & ((1u << bits) - 1u);
}

inline uint32_t Sample(const VXBuffer2D& image, uint32_t p, int x, int y)
{
  return velor::testing::GetSample(image, p, x, y);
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
