/*
 * Connects the TIFF encoder and decoder to the image codec interface: file extensions, leading
 * signatures, loading, saving and reading image information. The work runs through shared
 * templates, and the methods here choose the class to use. Save also changes the process-wide
 * compression setting before any encoder starts.
 */
#include "foundations/vxcodec/tiff/VXImageCodec_LibTiff.h"

#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecTemplate.h"
#include "foundations/vxcodec/tiff/VXImageDecoderTiff.h"
#include "foundations/vxcodec/tiff/VXImageEncoderTiff.h"

using namespace velor::vxcodec;

const char* const* VXImageCodec_LibTiff::Extensions() const
{
  // The list ends with null instead of carrying a count, and static storage keeps it valid after
  // the return.
  static const char* const kExtensions[] = {"tif", "tiff", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_LibTiff::Signatures() const
{
  static const uint8_t kIntel[] = {0x49, 0x49, 0x2A, 0x00};
  static const uint8_t kMotorola[] = {0x4D, 0x4D, 0x00, 0x2A};
  static const VXImageCodecSignature kIntelSignature = {0, 4, kIntel};
  static const VXImageCodecSignature kMotorolaSignature = {0, 4, kMotorola};
  static const VXImageCodecSignature* const kSignatures[] = {&kIntelSignature, &kMotorolaSignature,
                                                             nullptr};
  return kSignatures;
}

bool VXImageCodec_LibTiff::Load(VXImage* image, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  return LoadThroughDecoder<VXImageDecoderTiff>(*this, image, path, callback, user, flags);
}

bool VXImageCodec_LibTiff::Save(VXBuffer2D* buffer, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  if (buffer == nullptr || path.empty())
    return false;
  // The file save always uses the file compression, and leaves it set for later encodes.
  const int fileCompression = GetTiffFileCompression();
  // 0 and 2 pass through and anything else becomes 1, so a setting of 5 saves as 1.
  const int compression = fileCompression == 0 ? 0 : fileCompression == 2 ? 2 : 1;
  SetTiffCompression(&compression);
  // Eight-bit output takes precedence: kScaleBySignificantBits is not looked at on this branch.
  if ((flags & velor::vxcodec::kSaveEightBit) != 0)
    return SaveThroughEncoder<VXImageEncoderTiff8>(buffer, path, callback, user);
  return SaveThroughEncoder<VXImageEncoderTiff>(
      buffer, path, callback, user, [flags](VXImageEncoderTiff& encoder) {
        // With the flag set, GetShift scales samples to fill their container; without it they keep
        // their stored values.
        encoder.SetExpandToContainer((flags & velor::vxcodec::kScaleBySignificantBits) != 0);
      });
}

bool VXImageCodec_LibTiff::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                    int /*flags*/)
{
  // No image is filled here, so the plain decoder is used instead of VXImageDecoderTiff.
  return ReadInfoThroughDecoder<VXDecoderTiff>(description, path);
}
