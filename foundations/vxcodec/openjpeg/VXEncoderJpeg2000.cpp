/*
 * Encodes rows of interleaved pixels as JPEG 2000, to a file or to a new memory block. Each entry
 * point builds a context on its stack and lends it to the row methods while Encode runs.
 * StartEncode creates the image, WriteRow fills it strictly from the top down, and FinishEncode
 * compresses it once the last row is in.
 */
#include "foundations/vxcodec/openjpeg/VXEncoderJpeg2000.h"

#include <cstring>
#include <new>

#include "foundations/vxcodec/openjpeg/OpenJpegWrapper.h"

VXEncoderJpeg2000::VXEncoderJpeg2000(VXCodecProgress* progress) : VXEncoder(progress)
{
}

VXEncoderJpeg2000::VXEncoderJpeg2000(int width, int height, int channels, int bits,
                                     int containerBits, VXCodecProgress* progress)
    : VXEncoder(width, height, channels, bits, containerBits, progress)
{
}

VXEncoderJpeg2000::~VXEncoderJpeg2000() = default;

bool VXEncoderJpeg2000::EncodeWith(Jpeg2000EncoderContext& context)
{
  context_ = &context;
  // The driver ignores the finishing step's result; the context records it.
  const bool ok = Encode() && context.ok;
  // The context belongs to the caller's stack, so the pointer must not outlast this call.
  context_ = nullptr;
  return ok;
}

bool VXEncoderJpeg2000::EncodeFile(const std::string& path)
{
  // An empty path would make the context encode to memory only and still report success.
  if (path.empty())
    return false;
  // The container width is passed as the precision, so 12-bit samples held in 16-bit words are
  // encoded as 16-bit ones.
  Jpeg2000EncoderContext context(height_, width_, channels_, static_cast<int>(GetContainerBits()),
                                 path);
  return EncodeWith(context);
}

// On success the caller owns the block and frees it with delete[]; on failure the outputs stay
// null and 0.
bool VXEncoderJpeg2000::EncodeMemory(uint8_t*& outData, size_t& outSize)
{
  outData = nullptr;
  outSize = 0;
  if (width_ == 0 || height_ == 0)
    return false;
  Jpeg2000EncoderContext context(height_, width_, channels_, static_cast<int>(GetContainerBits()),
                                 std::string());
  if (!EncodeWith(context))
    return false;
  uint8_t* block = new (std::nothrow) uint8_t[context.stream.size()];
  if (block == nullptr)
    return false;
  std::memcpy(block, context.stream.data(), context.stream.size());
  outData = block;
  outSize = context.stream.size();
  return true;
}

bool VXEncoderJpeg2000::StartEncode()
{
  return context_ != nullptr && context_->Start();
}

// Takes each row once and in order, which is what lets the row count prove the image complete. A
// buffer longer than a row is accepted and its excess ignored.
bool VXEncoderJpeg2000::WriteRow(int row, uint8_t* data, int bytes)
{
  if (context_ == nullptr || context_->image == nullptr || data == nullptr ||
      row != context_->rowsWritten || row >= height_ || bytes < GetRowBytes())
    return false;
  ++context_->rowsWritten;
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(width_);
  const int channels = context_->channels;
  // One channel: a contiguous widening loop, which the compiler vectorises.
  if (channels == 1) {
    OPJ_INT32* target = context_->image->comps[0].data + start;
    if (context_->precision == 8) {
      for (int x = 0; x < width_; ++x)
        target[x] = data[x];
    } else {
      const uint16_t* words = reinterpret_cast<const uint16_t*>(data);
      for (int x = 0; x < width_; ++x)
        target[x] = words[x];
    }
    return true;
  }
  // Splits the pixels into one plane per channel: with three channels, data[7] goes to sample 2 of
  // component 1.
  for (int c = 0; c < channels; ++c) {
    OPJ_INT32* target = context_->image->comps[c].data + start;
    if (context_->precision == 8) {
      for (int x = 0; x < width_; ++x)
        target[x] = data[x * channels + c];
    } else {
      const uint16_t* words = reinterpret_cast<const uint16_t*>(data);
      for (int x = 0; x < width_; ++x)
        target[x] = words[x * channels + c];
    }
  }
  return true;
}

// With 479 of 480 rows written, this returns false and the context's ok stays false, which
// EncodeWith then reports.
bool VXEncoderJpeg2000::FinishEncode()
{
  // The driver finishes after a failed row too; an image with rows missing is not compressed.
  return context_ != nullptr && context_->rowsWritten == height_ && context_->Finish();
}
