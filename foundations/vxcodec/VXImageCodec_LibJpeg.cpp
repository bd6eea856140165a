/*
 * Connects the codec interface to the JPEG decoder and encoder classes. Load and Save wrap the
 * caller's callback in a progress object, hand it to a decoder or encoder made for that one call,
 * and return its result. ReadInfo runs a decoder without progress or target and copies out the
 * dimensions. Save also changes the shared JPEG quality setting, so it affects more than its own
 * file.
 */
#include "foundations/vxcodec/VXImageCodec_LibJpeg.h"

#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/VXImageEncoderJpeg.h"

const char* const* VXImageCodec_LibJpeg::Extensions() const
{
  static const char* const kExtensions[] = {"jpg", "jpeg", "jpe", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_LibJpeg::Signatures() const
{
  // FF D8 is the start-of-image marker that opens a JPEG stream.
  static const uint8_t kStart[] = {0xFF, 0xD8};
  static const VXImageCodecSignature kStartSignature = {0, 2, kStart};
  static const VXImageCodecSignature* const kSignatures[] = {&kStartSignature, nullptr};
  return kSignatures;
}

bool VXImageCodec_LibJpeg::Load(VXImage* image, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  // This path drops the callback and passes image and path on before the checks below.
  if ((flags & 1) != 0)
    return LoadThumbnail(image, path);
  if (image == nullptr || path.empty())
    return false;
  // Declared before the decoder that keeps its address, so it is destroyed after it.
  VXImageProgress progress(image, callback, user);
  VXImageDecoderJpeg decoder(&progress);
  decoder.SetTarget(image);
  return decoder.DecodeFile(path, false);
}

bool VXImageCodec_LibJpeg::Save(VXBuffer2D* buffer, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  if (buffer == nullptr || path.empty())
    return false;
  // The file save always uses the file quality, and leaves it set for later encodes.
  SetJpegQuality(GetJpegFileQuality());
  VXImageProgress progress(buffer, callback, user);
  if ((flags & 8) != 0) {
    VXImageEncoderJpeg8 encoder(buffer, &progress);
    return encoder.EncodeFile(path);
  }
  VXImageEncoderJpeg encoder(buffer, &progress);
  return encoder.EncodeFile(path);
}

bool VXImageCodec_LibJpeg::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                    int /*flags*/)
{
  if (description == nullptr || path.empty())
    return false;
  // Reset comes before decoding, so a failed read leaves no values from an earlier file.
  ResetImageFileInfo(description);
  VXDecoderJpeg decoder(nullptr);
  if (!decoder.DecodeFile(path, true))
    return false;
  *description = VXBuffer2DInfo(decoder.GetWidth(), decoder.GetHeight(),
                                static_cast<uint32_t>(decoder.GetChannels()),
                                static_cast<uint32_t>(decoder.GetBits()), true);
  return true;
}
