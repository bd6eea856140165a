/*
 * Loads, saves and inspects JPEG 2000 files by joining a short-lived decoder or encoder to the
 * caller's image or buffer. On load the decoder allocates the image and splits each decoded row
 * into its planes; on save the encoder pulls interleaved rows out of the buffer. Reading the info
 * needs no target, so it uses the plain decoder and copies out just the geometry.
 */
#include "foundations/vxcodec/VXImageCodec_OpenJpeg2000.h"

#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/VXImageEncoderJpeg2000.h"

const char* const* VXImageCodec_OpenJpeg2000::Extensions() const
{
  static const char* const kExtensions[] = {"j2k", "jp2", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_OpenJpeg2000::Signatures() const
{
  static const uint8_t kCodeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  // The second field is the array's byte count, 4 here and 8 below, so change them together.
  static const VXImageCodecSignature kCodeStreamSignature = {0, 4, kCodeStream};
  static const VXImageCodecSignature kJp2Signature = {0, 8, kJp2};
  static const VXImageCodecSignature* const kSignatures[] = {&kCodeStreamSignature, &kJp2Signature,
                                                             nullptr};
  return kSignatures;
}

bool VXImageCodec_OpenJpeg2000::Load(VXImage* image, const std::string& path,
                                     VXImageProgressCallback callback, void* user, int flags)
{
  // Bit 0 takes the thumbnail route before the checks below, and the callback is not passed on.
  if ((flags & 1) != 0)
    return LoadThumbnail(image, path);
  if (image == nullptr || path.empty())
    return false;
  VXImageProgress progress(image, callback, user);
  VXImageDecoderJpeg2000 decoder(&progress);
  // Must precede DecodeFile, since BeginOutput fails without a target.
  decoder.SetTarget(image);
  return decoder.DecodeFile(path, false);
}

bool VXImageCodec_OpenJpeg2000::Save(VXBuffer2D* buffer, const std::string& path,
                                     VXImageProgressCallback callback, void* user, int /*flags*/)
{
  if (buffer == nullptr || path.empty())
    return false;
  VXImageProgress progress(buffer, callback, user);
  VXImageEncoderJpeg2000 encoder(buffer, &progress);
  return encoder.EncodeFile(path);
}

bool VXImageCodec_OpenJpeg2000::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                         int /*flags*/)
{
  if (description == nullptr || path.empty())
    return false;
  // From here a failed decode leaves the description reset, not holding old values.
  ResetImageFileInfo(description);
  VXDecoderJpeg2000 decoder(nullptr);
  if (!decoder.DecodeFile(path, true))
    return false;
  *description = VXBuffer2DInfo(decoder.GetWidth(), decoder.GetHeight(),
                                static_cast<uint32_t>(decoder.GetChannels()),
                                static_cast<uint32_t>(decoder.GetBits()), true);
  return true;
}
