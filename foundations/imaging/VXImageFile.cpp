// The file operations of the buffer classes, through the image file access the module installed.

#include <atomic>

#include "foundations/imaging/ImageFileAccess.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXBuffer2DInfo.h"
#include "foundations/imaging/VXImage.h"

namespace velor::imaging {

namespace {

// Null until an access object is installed, and until then the file operations below return false.
// The pointer does not own its object, which must stay alive as long as calls can reach it.
std::atomic<const ImageFileAccess*> theImageFileAccess{nullptr};

} // namespace

void InstallImageFileAccess(const ImageFileAccess* access)
{
  // Pairs with the acquire load below: a thread that sees the new pointer also sees what was
  // written to the object before it was installed.
  theImageFileAccess.store(access, std::memory_order_release);
}

const ImageFileAccess* InstalledImageFileAccess()
{
  return theImageFileAccess.load(std::memory_order_acquire);
}

} // namespace velor::imaging

using velor::imaging::ImageFileAccess;
using velor::imaging::InstalledImageFileAccess;

bool VXBuffer2DInfo::Load(const std::string& path, int32_t flags)
{
  const ImageFileAccess* access = InstalledImageFileAccess();
  return access != nullptr && access->ReadInfo(this, path, flags);
}

bool VXBuffer2D::Save(const std::string& path, VXImageProgressCallback callback, void* user,
                      int32_t flags)
{
  // Loaded once into a local, so the null test and the call use the same object even if another is
  // installed meanwhile.
  const ImageFileAccess* access = InstalledImageFileAccess();
  return access != nullptr && access->Save(this, path, callback, user, flags);
}

bool VXImage::Load(const std::string& path, VXImageProgressCallback callback, void* user,
                   int32_t flags)
{
  const ImageFileAccess* access = InstalledImageFileAccess();
  return access != nullptr && access->Load(this, path, callback, user, flags);
}
