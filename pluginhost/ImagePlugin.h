#pragma once

#include <string>

#include "pluginhost/IImage.h"

class IAcquisition;

// An image object: the path of the file the plug-in wrote, given at creation.
class ImagePlugin : public IImage
{
public:
  explicit ImagePlugin(const std::string& path) : path_(path) {}

  bool Reset() override { return true; }
  bool GetFilePath(std::string& out) override
  {
    out = path_;
    return true;
  }

private:
  std::string path_;
};

namespace velor::pluginhost {

// A new image object attached to its acquisition, holding one reference; none when it cannot be
// attached.
IImage* CreateImageObject(const std::string& path, int32_t imageId, IAcquisition* acquisition);

} // namespace velor::pluginhost
