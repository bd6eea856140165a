// Px5120Plugin's one device and its module object, behind the nine exports.
#include "acquisition/framework/PluginModule.h"
#include "acquisition/px5120/TarvoInterface.h"

namespace velor::acquisition {

PluginModule& ThePluginModule()
{
  static TarvoInterface device;
  static PluginModule module(device);
  return module;
}

} // namespace velor::acquisition
