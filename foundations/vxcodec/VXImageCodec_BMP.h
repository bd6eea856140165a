#pragma once

#include "foundations/vxcodec/VXImageCodec.h"

// Windows bitmap files, with our own reader and writer: loads 1-, 4-, 8-, 16-, 24- and 32-bit
// bitmaps (uncompressed, RLE and bit fields) into planar 8-bit grey or RGB images, writes 8-bit
// grey and 24-bit RGB bitmaps.
class VXImageCodec_BMP : public VXImageCodec
{
public:
  const char* Name() const override { return "BMP"; }
  int FormatId() const override { return 4; }
  int Capabilities() const override { return kCodec | kCanLoad | kCanSave; }
  const char* const* Extensions() const override;
  bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback, void* user,
            int flags) override;
  bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
            void* user, int flags) override;
  bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int flags) override;
  bool LoadThumbnail(VXImage* image, const std::string& path) override;
  const VXImageCodecSignature* const* Signatures() const override;
};
