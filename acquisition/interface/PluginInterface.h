// The interface between a host (the data source's device host, the bridge) and an acquisition
// plug-in module: value-type codes, events, the two callbacks, the nine exports as the host binds
// them by name, and the version-entry form. Object ids are in ObjectId.h, capability ids in
// CapabilityIds.h. A plug-in module defines the exports declared in PluginExports.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "acquisition/interface/ObjectId.h"

namespace velor::acquisition {

// Value types of GetCapability and SetCapability: the Windows VARTYPE numbers, with 0x2000
// (VT_ARRAY) for arrays.
//   UI4:          get and set: pointer to count 32-bit values of element size 4
//   Pointer:      get: pointer to the 32-bit value(s); set: the value itself in the value argument
//   String:       pointer to one character buffer of element size x count bytes
//   UI4Array:     pointer to count 32-bit values
//   PointerArray: pointer to count 32-bit slots (object ids)
//   StringArray:  pointer to count character-buffer pointers, each of element size bytes; a null
//                 pointer skips that element
namespace ValueType {
inline constexpr int32_t UI4 = 19;
inline constexpr int32_t Pointer = 26;
inline constexpr int32_t String = 30;
inline constexpr int32_t ArrayFlag = 0x2000;
inline constexpr int32_t UI4Array = ArrayFlag | UI4;
inline constexpr int32_t PointerArray = ArrayFlag | Pointer;
inline constexpr int32_t StringArray = ArrayFlag | String;
} // namespace ValueType

// Events of the notify callback.
enum AcquisitionEvent : int32_t
{
  // on the device id: a channel was registered or removed
  ChannelListChanged = 0,
  // on an image id: the image's DICOM file was written; its path is capability 0 of the image
  ImageStored = 2,
  // on a channel id: the sensor state changed (capability 0x10006 of the channel)
  SensorStateChanged = 3,
};

// Both callbacks are called on the thread that is inside an export of the plug-in, never on a
// plug-in's own thread, so a host may call back into the plug-in from them.
using AcquisitionNotifyCallback = void (*)(int32_t objectId, int32_t event);
// Returns a value the plug-in hands back to the code that raised the message. Lengths are in
// UTF-16 code units, without a terminating zero.
using AcquisitionMessageHandler = int32_t (*)(int32_t objectId, int32_t code,
                                              const char16_t* caption, int32_t captionLength,
                                              const char16_t* text, int32_t textLength);

// The nine exports, as a host binds them. Integers are 32-bit; results are 1/0 unless the
// export says otherwise.
using AcquireFunction = int32_t (*)(int32_t channelId);
using CloseFunction = int32_t (*)();
using ConfigureFunction = int32_t (*)(int32_t objectId);
using GetCapabilityFunction = int32_t (*)(int32_t objectId, int32_t capability, int32_t valueType,
                                          void* buffer, int32_t elementSize, int32_t count);
using GetDeviceIdFunction = int32_t (*)();
using OpenFunction = int32_t (*)(AcquisitionNotifyCallback notify);
using ResetCapabilitiesFunction = int32_t (*)(int32_t objectId);
using SetCapabilityFunction = int32_t (*)(int32_t objectId, int32_t capability, int32_t valueType,
                                          void* value, int32_t elementSize, int32_t count);
using SetMessageHandlerFunction = AcquisitionMessageHandler (*)(AcquisitionMessageHandler handler);

// Export names in ordinal order (Acquire is 1, SetMessageHandler 9).
inline constexpr std::array<std::string_view, 9> kPluginExportNames = {
    "Acquire",           "Close",         "Configure",
    "GetCapability",     "GetDeviceId",   "Open",
    "ResetCapabilities", "SetCapability", "SetMessageHandler"};

// The message code of every message the framework raises.
inline constexpr int32_t kMessageCodeError = 0;

// A version entry (capability 0x10003): name, "##", version, "##", date.
inline constexpr std::string_view kVersionSeparator = "##";

// Device family codes (capability 0x20000 of a channel).
namespace DeviceFamily {
inline constexpr uint32_t Panoramic = 256;
inline constexpr uint32_t Cephalometric = 272;
inline constexpr uint32_t ThreeD = 288;
inline constexpr uint32_t V640 = 289;
inline constexpr uint32_t ComputedRadiography = 512;
inline constexpr uint32_t Intraoral = 0x10000;
inline constexpr uint32_t SecondaryCapture = 0x20000;
inline constexpr uint32_t VisibleLight = 0x40000;
} // namespace DeviceFamily

// Sensor states (capability 0x10006 of a channel).
namespace SensorState {
inline constexpr uint32_t Enabled = 0; // an acquisition is running
inline constexpr uint32_t Disabled = 1;
} // namespace SensorState

// Trace levels a host may set through capability 0x10004 (reads back 0, 1 or 2).
namespace PluginTraceLevel {
inline constexpr uint32_t Errors = 0;      // USER, ERROR
inline constexpr uint32_t Warnings = 1;    // USER, WARNING, ERROR
inline constexpr uint32_t Information = 2; // ... and INFORMATION
inline constexpr uint32_t Debug = 3;       // ... and DEBUG
inline constexpr uint32_t UserOnly = 4;    // USER
} // namespace PluginTraceLevel

// Character sets of the host strings (capability 0x1000E), by host code.
enum class HostCharSet : uint32_t
{
  Unicode = 0,
  Western = 1,
  Japanese = 2,
  Korean = 3,
  Chinese = 4,
};

inline constexpr std::array<std::string_view, 5> kHostCharSetNames = {
    "unicode", "western", "japanese", "korean", "chinese"};

// The name of a host code; any other code gives "unicode".
constexpr std::string_view CharSetName(uint32_t code)
{
  return code < kHostCharSetNames.size() ? kHostCharSetNames[code] : kHostCharSetNames[0];
}

// The host code of a name, matched without regard to ASCII case; anything else is "unicode".
constexpr HostCharSet HostCharSetFromName(std::string_view name)
{
  for (uint32_t code = 0; code < kHostCharSetNames.size(); ++code) {
    const std::string_view known = kHostCharSetNames[code];
    if (known.size() != name.size()) {
      continue;
    }
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
      same = c == known[i];
    }
    if (same) {
      return static_cast<HostCharSet>(code);
    }
  }
  return HostCharSet::Unicode;
}

inline constexpr std::string_view kDefaultHostCharSetName = "western";

} // namespace velor::acquisition
