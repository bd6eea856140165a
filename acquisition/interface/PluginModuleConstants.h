// The constants of each plug-in deliverable: module name (trace file, data subfolder, version
// entry), device index, channel sub-index, version and build date texts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "acquisition/interface/ObjectId.h"

namespace velor::acquisition {

struct PluginModuleConstants
{
  std::string_view moduleName;
  uint32_t deviceIndex;
  uint32_t channelSubIndex;
  std::string_view versionText;
  std::string_view buildDateText;

  constexpr ObjectId DeviceId() const { return MakeDeviceId(deviceIndex); }
  constexpr ObjectId ChannelId() const { return MakeChannelId(DeviceId(), channelSubIndex); }
  constexpr ObjectId PatientId() const { return MakePatientId(deviceIndex); }
  constexpr ObjectId StudyId() const { return MakeStudyId(deviceIndex); }
};

inline constexpr PluginModuleConstants kDuerrPlugin{"DuerrPlugin", 4, 3, "1.1.0.20", "27/01/09"};
inline constexpr PluginModuleConstants kPx5120Plugin{"Px5120Plugin", 2, 2, "1.1.0.20", "28/01/09"};
inline constexpr PluginModuleConstants kMerovalePlugin{"MerovalePlugin", 3, 1, "1.1.0.20",
                                                       "28/01/09"};

inline constexpr std::array<PluginModuleConstants, 3> kPluginModules = {kDuerrPlugin, kPx5120Plugin,
                                                                        kMerovalePlugin};

} // namespace velor::acquisition
