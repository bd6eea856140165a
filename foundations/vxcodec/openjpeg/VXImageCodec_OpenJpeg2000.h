/*
 * Declares the codec object through which JPEG 2000 images are loaded, saved and described; it
 * adds no data members, so these calls share no state through it.
 */
#pragma once

#include "foundations/vxcodec/VXImageCodec.h"

class VXImageCodec_OpenJpeg2000 : public VXImageCodec
{
public:
  const char* Name() const override { return "JPEG2000"; }
  /* FindImageCodecById finds a codec by this number, so it must differ from the ids of the other
     codecs. */
  int FormatId() const override { return 1; }
  int Capabilities() const override { return kCodec | kCanLoad | kCanSave; }
  const char* const* Extensions() const override;
  bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback, void* user,
            int flags) override;
  bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
            void* user, int flags) override;
  bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int flags) override;
  const VXImageCodecSignature* const* Signatures() const override;
};
