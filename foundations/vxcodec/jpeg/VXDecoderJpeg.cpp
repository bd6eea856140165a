#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"

#include <cstdio>
#include <cstring>

#include "foundations/core/Guarded.h"
#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpegTurbo.h"

using namespace velor::vxcodec;

bool FindJpegStart(const uint8_t*& data, size_t& size, bool scan)
{
  if (data == nullptr || size == 0)
    return false;
  while (size >= 2) {
    if (data[0] == 0xFF && data[1] == 0xD8)
      return true;
    if (!scan)
      return false;
    ++data;
    --size;
  }
  if (scan) {
    data += size;
    size = 0;
  }
  return false;
}

namespace {

bool IsFrameMarker(int marker)
{
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length: TEM, RST0-7, SOI, EOI.
bool IsStandalone(int marker)
{
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

// Walks the markers from the start of image to the first frame header, and with `toScan` on to
// the first scan header; `read` gives the bytes at an offset (false past the end).
template <class Read>
JpegFrame WalkToFrame(Read read, bool toScan = false)
{
  JpegFrame frame;
  uint8_t b[4];
  if (!read(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8)
    return {};
  size_t at = 2;
  // A frame header follows a few segments; a stream that has none within the limit is left
  // to the builds to refuse.
  for (int segments = 0; segments < 4096; ++segments) {
    // Before the frame header `frame` is still empty; after it, a stream that ends before its
    // scan header keeps the frame found.
    if (!read(at, b, 2) || b[0] != 0xFF)
      return frame;
    int marker = b[1];
    while (marker == 0xFF) { // fill bytes
      ++at;
      if (!read(at, b, 2))
        return frame;
      marker = b[1];
    }
    at += 2;
    if (IsStandalone(marker))
      continue;
    if (!read(at, b, 3))
      return frame;
    if (frame.marker == 0 && IsFrameMarker(marker)) {
      frame.marker = marker;
      frame.precision = b[2];
      if (!toScan)
        return frame;
    } else if (marker == 0xDA) {
      // Ls, Ns, then Ns component selectors of two bytes each, then Ss.
      if (frame.marker == 0)
        return {};
      const size_t components = b[2];
      if (read(at + 3 + 2 * components, b, 1))
        frame.selection = b[0];
      return frame;
    }
    at += static_cast<size_t>((b[0] << 8) | b[1]);
  }
  return frame;
}

} // namespace

namespace {

JpegFrame WalkMemory(const uint8_t* data, size_t size, bool toScan)
{
  if (data == nullptr)
    return {};
  return WalkToFrame(
      [&](size_t at, uint8_t* out, size_t n) {
        if (at > size || size - at < n)
          return false;
        std::memcpy(out, data + at, n);
        return true;
      },
      toScan);
}

} // namespace

JpegFrame FindJpegFrame(const uint8_t* data, size_t size)
{
  return WalkMemory(data, size, false);
}

JpegFrame FindJpegFrameAndScan(const uint8_t* data, size_t size)
{
  return WalkMemory(data, size, true);
}

JpegFrame FindJpegFrameInFile(const std::string& path)
{
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return {};
  return WalkToFrame([&](size_t at, uint8_t* out, size_t n) {
    return std::fseek(file.get(), static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(out, 1, n, file.get()) == n;
  });
}

bool JpegFrameSuitsTurbo(const JpegFrame& frame)
{
  return frame.precision == 8 && frame.marker >= 0xC0 && frame.marker <= 0xC2;
}

VXDecoderJpeg::VXDecoderJpeg(VXCodecProgress* progress) : VXDecoder(progress)
{
}

VXDecoderJpeg::~VXDecoderJpeg() = default;

std::unique_ptr<VXDecoder> VXDecoderJpeg::CreateSubDecoder(int kind)
{
  switch (kind) {
  case 0:
    return std::make_unique<VXDecoderJpeg8>(progress_);
  case 1:
    return std::make_unique<VXDecoderJpeg12>(progress_);
  case 2:
    return std::make_unique<VXDecoderJpeg16>(progress_);
  case 3:
    return std::make_unique<VXDecoderJpegTurbo>(progress_);
  default:
    return nullptr;
  }
}

namespace {

// Passes the reports on to the caller's sink and notes whether it threw: a build that ends by
// the sink's exception has not refused the stream, so no other build may try it.
class ThrowNotingProgress : public VXCodecProgress
{
public:
  explicit ThrowNotingProgress(VXCodecProgress* sink) : sink_(sink) {}
  bool OnProgress(int percent) override
  {
    try {
      return ReportCodecProgress(sink_, percent);
    } catch (...) {
      threw_ = true;
      throw;
    }
  }
  bool Threw() const { return threw_; }

private:
  VXCodecProgress* sink_;
  bool threw_ = false;
};

// Gives the builds the noting sink for the length of one call.
class ProgressSwap
{
public:
  ProgressSwap(VXCodecProgress*& slot, VXCodecProgress* replacement) : slot_(slot), saved_(slot)
  {
    slot_ = replacement;
  }
  ~ProgressSwap() { slot_ = saved_; }
  ProgressSwap(const ProgressSwap&) = delete;
  ProgressSwap& operator=(const ProgressSwap&) = delete;

private:
  VXCodecProgress*& slot_;
  VXCodecProgress* saved_;
};

} // namespace

template <class DecodeStep>
bool VXDecoderJpeg::DecodeWithFirstBuild(bool headerOnly, bool turbo, DecodeStep decode)
{
  static constexpr int kOrder[] = {3, 0, 1, 2};
  ThrowNotingProgress noting(progress_);
  ProgressSwap swap(progress_, &noting);
  for (int i = turbo ? 0 : 1; i < 4; ++i) {
    const int kind = kOrder[i];
    std::unique_ptr<VXDecoder> sub = CreateSubDecoder(kind);
    if (!sub)
      break;
    // One open per build: a build that refuses the header leaves its description empty and the
    // next one tries; a build that read the header owns the stream, and its failure is final.
    if (decode(*sub, headerOnly)) {
      CopyHeaderFrom(*sub);
      return true;
    }
    if (sub->GetWidth() != 0 || noting.Threw())
      return false;
  }
  return false;
}

bool VXDecoderJpeg::DecodeFile(const std::string& path, bool headerOnly)
{
  return velor::core::Guarded(false, [&] {
    Reset();
    if (!FileIsReadable(path))
      return false;
    const bool turbo = JpegFrameSuitsTurbo(FindJpegFrameInFile(path));
    return DecodeWithFirstBuild(headerOnly, turbo, [&](VXDecoder& sub, bool header) {
      return sub.DecodeFile(path, header);
    });
  });
}

bool VXDecoderJpeg::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly)
{
  return velor::core::Guarded(false, [&] {
    Reset();
    if (!FindJpegStart(data, size, false))
      return false;
    const bool turbo = JpegFrameSuitsTurbo(FindJpegFrame(data, size));
    return DecodeWithFirstBuild(headerOnly, turbo, [&](VXDecoder& sub, bool header) {
      return sub.DecodeMemory(data, size, header);
    });
  });
}
