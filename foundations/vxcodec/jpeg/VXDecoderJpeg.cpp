#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"

#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"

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
  default:
    return nullptr;
  }
}

template <class DecodeStep>
bool VXDecoderJpeg::DecodeWithFirstBuild(bool headerOnly, DecodeStep decode)
{
  for (int kind = 0; kind < 3; ++kind) {
    std::unique_ptr<VXDecoder> sub = CreateSubDecoder(kind);
    if (!sub)
      break;
    if (!decode(*sub, true))
      continue;
    if (headerOnly) {
      CopyHeaderFrom(*sub);
      return true;
    }
    const bool ok = decode(*sub, false);
    if (ok)
      CopyHeaderFrom(*sub);
    return ok;
  }
  return false;
}

bool VXDecoderJpeg::DecodeFile(const std::string& path, bool headerOnly)
{
  Reset();
  if (!FileIsReadable(path))
    return false;
  return DecodeWithFirstBuild(
      headerOnly, [&](VXDecoder& sub, bool header) { return sub.DecodeFile(path, header); });
}

bool VXDecoderJpeg::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly)
{
  Reset();
  if (!FindJpegStart(data, size, false))
    return false;
  return DecodeWithFirstBuild(headerOnly, [&](VXDecoder& sub, bool header) {
    return sub.DecodeMemory(data, size, header);
  });
}
