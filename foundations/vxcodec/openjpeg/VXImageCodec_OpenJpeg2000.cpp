/*
 * Connects JPEG 2000 to the common image codec interface by handing each operation to a shared
 * template that drives the matching decoder or encoder class. Load and Save go through the
 * image-level classes, while ReadInfo uses the plain decoder, since it fills in a description and
 * has no image to write to. The extension and signature tables are static, so the pointers handed
 * out stay valid after the call, and both end in a null pointer.
 */
#include "foundations/vxcodec/openjpeg/VXImageCodec_OpenJpeg2000.h"

#include "foundations/vxcodec/VXImageCodecTemplate.h"
#include "foundations/vxcodec/openjpeg/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/openjpeg/VXImageEncoderJpeg2000.h"

using namespace velor::vxcodec;

const char* const* VXImageCodec_OpenJpeg2000::Extensions() const
{
  static const char* const kExtensions[] = {"j2k", "jp2", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_OpenJpeg2000::Signatures() const
{
  static const uint8_t kCodeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  // The length must match the array it goes with, because the bare pointer carries no size.
  static const VXImageCodecSignature kCodeStreamSignature = {0, 4, kCodeStream};
  static const VXImageCodecSignature kJp2Signature = {0, 8, kJp2};
  static const VXImageCodecSignature* const kSignatures[] = {&kCodeStreamSignature, &kJp2Signature,
                                                             nullptr};
  return kSignatures;
}

bool VXImageCodec_OpenJpeg2000::Load(VXImage* image, const std::string& path,
                                     VXImageProgressCallback callback, void* user, int flags)
{
  return LoadThroughDecoder<VXImageDecoderJpeg2000>(*this, image, path, callback, user, flags);
}

bool VXImageCodec_OpenJpeg2000::Save(VXBuffer2D* buffer, const std::string& path,
                                     VXImageProgressCallback callback, void* user, int /*flags*/)
{
  // A null buffer or an empty path is refused here, before any encoder is involved.
  if (buffer == nullptr || path.empty())
    return false;
  return SaveThroughEncoder<VXImageEncoderJpeg2000>(buffer, path, callback, user);
}

bool VXImageCodec_OpenJpeg2000::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                         int /*flags*/)
{
  return ReadInfoThroughDecoder<VXDecoderJpeg2000>(description, path);
}
