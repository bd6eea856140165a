// DuerrPlugin's one device and its module object, behind the nine exports.
#include "acquisition/duerr/VistaScanInterface.h"
#include "acquisition/framework/PluginModule.h"

namespace velor::acquisition {

PluginModule& ThePluginModule()
{
  static VistaScanInterface device;
  static PluginModule module(device);
  return module;
}

} // namespace velor::acquisition
