#pragma once

#include <string>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXImageCodec.h"

// The Load, Save and ReadInfo bodies shared by the codecs that work through an image decoder or
// encoder template (JPEG, TIFF, JPEG 2000).

namespace velor::vxcodec {

// Load flag 1 asks for the thumbnail; otherwise the image decoder writes straight into the image.
template <class ImageDecoder>
bool LoadThroughDecoder(VXImageCodec& codec, VXImage* image, const std::string& path,
                        VXImageProgressCallback callback, void* user, int flags)
{
  if ((flags & velor::vxcodec::kLoadThumbnail) != 0)
    return codec.LoadThumbnail(image, path);
  if (image == nullptr || path.empty())
    return false;
  VXImageProgress progress(image, callback, user);
  ImageDecoder decoder(&progress);
  decoder.SetTarget(image);
  return decoder.DecodeFile(path, false);
}

// Encodes the buffer to the file; `configure` may adjust the encoder before it runs.
template <class ImageEncoder, class Configure>
bool SaveThroughEncoder(VXBuffer2D* buffer, const std::string& path,
                        VXImageProgressCallback callback, void* user, Configure configure)
{
  VXImageProgress progress(buffer, callback, user);
  ImageEncoder encoder(buffer, &progress);
  configure(encoder);
  return encoder.EncodeFile(path);
}

template <class ImageEncoder>
bool SaveThroughEncoder(VXBuffer2D* buffer, const std::string& path,
                        VXImageProgressCallback callback, void* user)
{
  return SaveThroughEncoder<ImageEncoder>(buffer, path, callback, user, [](ImageEncoder&) {});
}

// Reads only the header; the description keeps its reset state when the file cannot be read.
template <class Decoder>
bool ReadInfoThroughDecoder(VXBuffer2DInfo* description, const std::string& path)
{
  if (description == nullptr || path.empty())
    return false;
  ResetImageFileInfo(description);
  Decoder decoder(nullptr);
  if (!decoder.DecodeFile(path, true))
    return false;
  *description = VXBuffer2DInfo(decoder.GetWidth(), decoder.GetHeight(),
                                static_cast<uint32_t>(decoder.GetChannels()),
                                static_cast<uint32_t>(decoder.GetBits()), true);
  return true;
}

} // namespace velor::vxcodec
