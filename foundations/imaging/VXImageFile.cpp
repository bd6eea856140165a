// The file operations of the buffer classes, handed to the codec registry.

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXBuffer2DInfo.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"

bool VXBuffer2DInfo::Load(const std::string& path, int32_t flags)
{
  return ReadImageFileInfo(this, path, flags);
}

bool VXBuffer2D::Save(const std::string& path, VXImageProgressCallback callback, void* user,
                      int32_t flags)
{
  return SaveImageFile(this, path, callback, user, flags);
}

bool VXImage::Load(const std::string& path, VXImageProgressCallback callback, void* user,
                   int32_t flags)
{
  return LoadImageFile(this, path, callback, user, flags);
}
