// MerovalePlugin's one device and its module object, behind the nine exports.
#include "acquisition/framework/PluginModule.h"
#include "acquisition/merovale/MerovaleInterface.h"

namespace velor::acquisition {

PluginModule& ThePluginModule()
{
  static MerovaleInterface device;
  static PluginModule module(device);
  return module;
}

} // namespace velor::acquisition
