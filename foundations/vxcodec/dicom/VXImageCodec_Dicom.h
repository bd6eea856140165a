#pragma once

#include "foundations/vxcodec/VXImageCodec.h"

// Single-image DICOM files: loads the image (uncompressed, JPEG or JPEG 2000 pixel data), its
// icon as a thumbnail and its description; saves a buffer as a Secondary Capture file.
class VXImageCodec_Dicom : public VXImageCodec
{
public:
  const char* Name() const override { return "DICOM"; }
  int FormatId() const override { return 5; }
  int Capabilities() const override { return kCodec | kCanLoad | kCanSave; }
  const char* const* Extensions() const override;
  bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback, void* user,
            int flags) override;
  bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
            void* user, int flags) override;
  bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int flags) override;
  bool HasThumbnail(const std::string& path) override;
  bool LoadThumbnail(VXImage* image, const std::string& path) override;
  const VXImageCodecSignature* const* Signatures() const override;
};
