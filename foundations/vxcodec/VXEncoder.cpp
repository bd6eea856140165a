/*
 * Drives a row-by-row encode: Encode runs the virtual hooks in a fixed order, and RowLoop passes
 * one buffer from GetRow to WriteRow for each image row. Most hooks here do nothing but succeed,
 * so a derived class overrides the ones it needs. The size and bit fields set at construction
 * decide the row length and must be filled in before Encode runs.
 */
#include "foundations/vxcodec/VXEncoder.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundations/vxcodec/VXCodecProgress.h"

using namespace velor::vxcodec;

VXEncoder::VXEncoder(VXCodecProgress* progress) : progress_(progress)
{
}

VXEncoder::VXEncoder(int width, int height, int channels, int bits, int containerBits,
                     VXCodecProgress* progress)
    : width_(width), height_(height), channels_(channels), bits_(bits),
      containerBits_(containerBits), progress_(progress)
{
}

VXEncoder::~VXEncoder()
{
  width_ = height_ = channels_ = bits_ = containerBits_ = 0;
  expandToContainer_ = 0;
  progress_ = nullptr;
}

unsigned VXEncoder::GetContainerBits() const
{
  // An explicit container size wins. Otherwise it is the smaller of 8 and 16 that holds the bits,
  // so 12 bits give 16. Wider samples give 0, which makes the row length 0 and stops RowLoop.
  if (containerBits_ != 0)
    return static_cast<unsigned>(containerBits_);
  if (bits_ <= 8)
    return 8;
  if (bits_ <= 16)
    return 16;
  return 0;
}

bool VXEncoder::CanEncode()
{
  if (width_ <= 0 || height_ <= 0)
    return false;
  if (channels_ != 1 && channels_ != 3)
    return false;
  if (bits_ < 1 || bits_ > 16)
    return false;
  // An explicit container can be too small for the bits, such as 8 for 12-bit samples.
  const unsigned container = GetContainerBits();
  return container >= static_cast<unsigned>(bits_) && container <= 16;
}

bool VXEncoder::Setup()
{
  return true;
}

// A synthetic pattern for encoders used without a source.
bool VXEncoder::GetRow(int /*row*/, uint8_t* buffer, int bytes)
{
  if (buffer == nullptr)
    return false;
  // Shifting a 32-bit value by 32 is undefined, hence the separate case; 12 bits give 0xFFF.
  const unsigned mask = bits_ >= 32 ? ~0u : (1u << bits_) - 1u;
  const unsigned containerBytes = GetContainerBits() / 8;
  if (containerBytes == 1) {
    for (int i = 0; i < bytes; ++i) {
      std::rand();
      const unsigned r2 = static_cast<unsigned>(std::rand());
      const unsigned r3 = static_cast<unsigned>(std::rand());
      buffer[i] = static_cast<uint8_t>(mask & ((r3 * 4) | (r2 & 3)));
    }
  } else if (containerBytes == 2) {
    auto* words = reinterpret_cast<uint16_t*>(buffer);
    for (int i = 0; i < bytes / 2; ++i) {
      std::rand();
      const unsigned r2 = static_cast<unsigned>(std::rand());
      const unsigned r3 = static_cast<unsigned>(std::rand());
      // The extra mask holds the pattern to 13 bits, so 16-bit samples stay at or below 8191.
      words[i] = static_cast<uint16_t>((mask & 0x1FFF) & ((r3 * 4) | (r2 & 3)));
    }
  }
  return true;
}

bool VXEncoder::StartEncode()
{
  return true;
}

bool VXEncoder::BeginInput()
{
  return true;
}

bool VXEncoder::WriteRow(int /*row*/, uint8_t* /*data*/, int /*bytes*/)
{
  return true;
}

bool VXEncoder::EndInput()
{
  return true;
}

bool VXEncoder::FinishEncode()
{
  return true;
}

bool VXEncoder::AbortEncode()
{
  return true;
}

int VXEncoder::GetRowBytes()
{
  // The product is formed in 64 bits so that the range test sees the true value: 5 pixels of 3
  // channels in 16 bits take 30 bytes.
  const int64_t bytes = static_cast<int64_t>(GetContainerBits()) * width_ / 8 * channels_;
  return bytes < 0 || bytes > INT_MAX ? -1 : static_cast<int>(bytes);
}

int VXEncoder::GetShift()
{
  return 0;
}

bool VXEncoder::ReportProgress(int percent)
{
  return ReportCodecProgress(progress_, percent);
}

bool VXEncoder::RowLoop()
{
  const int bytes = GetRowBytes();
  if (bytes <= 0)
    return false;
  // Word-aligned so that 16-bit rows can be filled as words.
  std::unique_ptr<uint16_t[]> buffer(new (std::nothrow) uint16_t[(bytes + 1) / 2]);
  if (!buffer)
    return false;
  uint8_t* data = reinterpret_cast<uint8_t*>(buffer.get());
  // A row that GetRow fails to supply is not handed to WriteRow.
  return RunCodecRows(progress_, height_, [&](int row) {
    return GetRow(row, data, bytes) && WriteRow(row, data, bytes);
  });
}

bool VXEncoder::Encode()
{
  ReportProgress(0);
  if (!Setup()) {
    ReportProgress(100);
    return false;
  }
  if (!StartEncode()) {
    ReportProgress(100);
    return false;
  }
  bool ok = false;
  if (BeginInput()) {
    ok = RowLoop();
    // Input that was begun is ended even when a row failed, but a good end does not hide that
    // failure.
    const bool ended = EndInput();
    if (ok)
      ok = ended;
  }
  // Runs after failed input too, and before AbortEncode, so overrides must cope with an incomplete
  // image. A failed Setup or StartEncode reaches neither.
  FinishEncode();
  if (!ok)
    AbortEncode();
  ReportProgress(100);
  return ok;
}
