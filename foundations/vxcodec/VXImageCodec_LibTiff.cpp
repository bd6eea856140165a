/*
 * Connects the codec interface to the TIFF decoder and encoder classes. Load and Save build a
 * progress object and a decoder or encoder for each call, while ReadInfo decodes without progress
 * or target and keeps just the dimensions. Save first copies the file compression setting into the
 * shared one that the encoders use.
 */
#include "foundations/vxcodec/VXImageCodec_LibTiff.h"

#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageDecoderTiff.h"
#include "foundations/vxcodec/VXImageEncoderTiff.h"

const char* const* VXImageCodec_LibTiff::Extensions() const
{
  static const char* const kExtensions[] = {"tif", "tiff", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_LibTiff::Signatures() const
{
  // TIFF starts with its byte order, II for little-endian or MM for big-endian, then the number 42
  // in that order, hence 2A 00 here and 00 2A below.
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
  if ((flags & 1) != 0)
    return LoadThumbnail(image, path);
  if (image == nullptr || path.empty())
    return false;
  VXImageProgress progress(image, callback, user);
  VXImageDecoderTiff decoder(&progress);
  // The target must be set before DecodeFile runs; ReadInfo sets none because it wants no pixels.
  decoder.SetTarget(image);
  return decoder.DecodeFile(path, false);
}

bool VXImageCodec_LibTiff::Save(VXBuffer2D* buffer, const std::string& path,
                                VXImageProgressCallback callback, void* user, int flags)
{
  if (buffer == nullptr || path.empty())
    return false;
  // The file save always uses the file compression, and leaves it set for later encodes.
  const int fileCompression = GetTiffFileCompression();
  // Only 0 and 2 pass through unchanged; everything else becomes 1, so a setting of 5 is applied
  // as 1.
  const int compression = fileCompression == 0 ? 0 : fileCompression == 2 ? 2 : 1;
  SetTiffCompression(&compression);
  VXImageProgress progress(buffer, callback, user);
  // Flag 8 wins over flag 2: with flags 10 this branch returns before SetExpandToContainer is
  // reached.
  if ((flags & 8) != 0) {
    VXImageEncoderTiff8 encoder(buffer, &progress);
    return encoder.EncodeFile(path);
  }
  VXImageEncoderTiff encoder(buffer, &progress);
  encoder.SetExpandToContainer((flags & 2) != 0 ? 1 : 0);
  return encoder.EncodeFile(path);
}

bool VXImageCodec_LibTiff::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                    int /*flags*/)
{
  if (description == nullptr || path.empty())
    return false;
  // Clears old values first, so the description stays reset when decoding fails.
  ResetImageFileInfo(description);
  VXDecoderTiff decoder(nullptr);
  if (!decoder.DecodeFile(path, true))
    return false;
  *description = VXBuffer2DInfo(decoder.GetWidth(), decoder.GetHeight(),
                                static_cast<uint32_t>(decoder.GetChannels()),
                                static_cast<uint32_t>(decoder.GetBits()), true);
  return true;
}
