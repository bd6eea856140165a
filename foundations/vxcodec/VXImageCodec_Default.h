/*
 * Declares a codec whose capability mask is empty and whose file operations all fail, so it can be
 * called like a real one.
 */
#pragma once

#include "foundations/vxcodec/VXImageCodec.h"

// The registry's answer when no format matches: it can neither load nor save.
class VXImageCodec_Default : public VXImageCodec
{
public:
  const char* Name() const override { return "Unknown"; }
  int FormatId() const override { return 6; }
  int Capabilities() const override { return 0; }
  const char* const* Extensions() const override;
  bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback, void* user,
            int flags) override;
  bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
            void* user, int flags) override;
  bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int flags) override;
  // Null means no list at all, while Extensions returns a list without entries, so a caller must
  // test this pointer before walking it.
  const VXImageCodecSignature* const* Signatures() const override { return nullptr; }
};
