/*
 * Creates an image object for a file and attaches it to an acquisition; the caller's reference is
 * added only after that succeeds.
 */
#include "pluginhost/ImagePlugin.h"

#include "pluginhost/IAcquisition.h"

using namespace velor::pluginhost;

namespace velor::pluginhost {

IImage* CreateImageObject(const std::string& path, int32_t imageId, IAcquisition* acquisition)
{
  ImagePlugin* image = new ImagePlugin(path);
  if (!image->Attach(acquisition, imageId)) {
    delete image;
    return nullptr;
  }
  image->AddRef();
  return image;
}

} // namespace velor::pluginhost
