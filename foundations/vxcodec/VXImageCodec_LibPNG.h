#pragma once

#include "foundations/vxcodec/VXImageCodec.h"

// PNG files over libpng: loads 8-bit and smaller PNG files into planar 8-bit images (grey, RGB
// or with alpha), saves 8- and 16-bit buffers as 8-bit PNG files.
class VXImageCodec_LibPNG : public VXImageCodec
{
public:
  const char* Name() const override { return "PNG"; }
  int FormatId() const override { return 3; }
  int Capabilities() const override { return kCodec | kCanLoad | kCanSave; }
  const char* const* Extensions() const override;
  bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback, void* user,
            int flags) override;
  bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
            void* user, int flags) override;
  bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int flags) override;
  const VXImageCodecSignature* const* Signatures() const override;
};
