// A plug-in for the host tests: the nine exports, driven by a script beside the module and
// logging every call the host makes, with its arguments, to a log beside the module.
//
// Script "<module>.script", one setting per line ("#" starts a comment):
//   deviceindex <n>       device index of the ids (default 2); "deviceid -1" fails the start
//   channels <n>          channels reported with event 0 during Open (default 1)
//   sensortype <n>        capability 0x20000 of every channel (default 512)
//   answer10018 <0|1>     whether the channels answer capability 0x10018 (default 0)
//   sensor <state>        sensor state of the channels, capability 0x10006 (default 1,
//                         disabled; 0 is enabled: an acquisition runs)
//   open <0|1>            result of Open (default 1)
//   acquire <0|1>         result of Acquire (default 1)
//   patient <0|1>         whether capabilities 4 and 5 answer while open (default 1)
//   image <path>          one image reported with event 2 during Acquire, in order
//   event <id> <event>    a notify call made during Acquire, first (before the wait)
//   name <text>           the device name (capability 0)
//   version <text>        one entry of capability 0x10003, in order
//   wait <ms>             Acquire then waits that long, as for a scanner program (it logs
//                         "Waits <ms>" inside the wait, "Acquire waited <ms>" after); like the
//                         delivered channels it stops at the process's exit (checkpoints)
//   throw <badalloc|error> Acquire throws std::bad_alloc or std::runtime_error at its end
// The script is read again at every call.
//
// Log "<module>.log", one line per call: the export's name and its arguments in hexadecimal
// (value types in decimal), plus the value set for single values.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <dlfcn.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/interface/CapabilityIds.h"
#include "acquisition/interface/ObjectId.h"
#include "acquisition/interface/PluginExports.h"
#include "foundations/core/TraceLog.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "platform/win32/ExitGate.h"

namespace acq = velor::acquisition;

namespace {

struct Script
{
  uint32_t deviceIndex = 2;
  bool startFails = false;
  int32_t channels = 1;
  uint32_t sensorType = 512;
  bool answer10018 = false;
  uint32_t sensorState = 1;
  int32_t openResult = 1;
  int32_t acquireResult = 1;
  bool patient = true;
  std::vector<std::string> images;
  std::vector<std::pair<int32_t, int32_t>> events;
  std::string name = "Scripted device";
  std::vector<std::string> versions;
  int32_t waitMs = 0;
  std::string throwKind;
};

struct State
{
  Script script;
  std::string logPath;
  bool open = false;
  acq::AcquisitionNotifyCallback notify = nullptr;
};

State& Plugin();

std::string ModuleBase()
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&Plugin), &info) == 0 || info.dli_fname == nullptr)
    return "ScriptedPlugin";
  std::string path = info.dli_fname;
  const size_t dot = path.rfind(".so");
  return dot == std::string::npos ? path : path.substr(0, dot);
}

void LoadScript(State& state)
{
  const std::string base = ModuleBase();
  state.logPath = base + ".log";
  std::ifstream in(base + ".script");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#')
      continue;
    Script& s = state.script;
    if (key == "deviceindex") {
      words >> s.deviceIndex;
    } else if (key == "deviceid") {
      std::string value;
      words >> value;
      s.startFails = value == "-1";
    } else if (key == "channels") {
      words >> s.channels;
    } else if (key == "sensortype") {
      words >> s.sensorType;
    } else if (key == "answer10018") {
      words >> s.answer10018;
    } else if (key == "sensor") {
      words >> s.sensorState;
    } else if (key == "open") {
      words >> s.openResult;
    } else if (key == "acquire") {
      words >> s.acquireResult;
    } else if (key == "patient") {
      words >> s.patient;
    } else if (key == "image") {
      std::string path;
      std::getline(words >> std::ws, path);
      s.images.push_back(path);
    } else if (key == "event") {
      std::string id;
      int32_t event = 0;
      words >> id >> event;
      s.events.emplace_back(static_cast<int32_t>(std::stoul(id, nullptr, 0)), event);
    } else if (key == "version") {
      std::string text;
      std::getline(words >> std::ws, text);
      s.versions.push_back(text);
    } else if (key == "name") {
      std::getline(words >> std::ws, s.name);
    } else if (key == "wait") {
      words >> s.waitMs;
    } else if (key == "throw") {
      words >> s.throwKind;
    }
  }
}

// The script is read again at every call, so a test can change what the plug-in reports
// between two calls of the host.
State& Plugin()
{
  static State state;
  state.script = Script();
  LoadScript(state);
  return state;
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::ofstream(Plugin().logPath, std::ios::app) << line << "\n";
  VX_TRACE(TraceLog::INFORMATION)("%s", line);
}

acq::ObjectId DeviceId()
{
  return acq::MakeDeviceId(Plugin().script.deviceIndex);
}

acq::ObjectId ChannelId(int32_t index)
{
  return acq::MakeChannelId(DeviceId(), static_cast<uint32_t>(index + 1));
}

acq::ObjectId ImageId(size_t number)
{
  return acq::MakeImageId(ChannelId(0), static_cast<uint32_t>(number + 1));
}

bool Ours(acq::ObjectId id)
{
  return id != acq::kInvalidObjectId && acq::DeviceOf(id) == DeviceId();
}

int32_t PutString(void* buffer, int32_t size, const std::string& text)
{
  if (static_cast<int32_t>(text.size()) >= size)
    return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

int32_t PutCell(void* buffer, uint32_t value)
{
  std::memcpy(buffer, &value, sizeof value);
  return 1;
}

int32_t AnswerGet(acq::ObjectId id, int32_t cap, int32_t type, void* buffer, int32_t size,
                  int32_t count)
{
  namespace Cap = acq::Capability;
  namespace VT = acq::ValueType;
  const Script& s = Plugin().script;
  const acq::ObjectKind kind = acq::KindOf(id);
  if (type == VT::Pointer && cap == Cap::DeviceIdOf)
    return PutCell(buffer, static_cast<uint32_t>(acq::DeviceOf(id)));
  if (type == VT::Pointer && (cap == Cap::PatientIdOf || cap == Cap::StudyIdOf) && Plugin().open &&
      s.patient)
    return PutCell(buffer, static_cast<uint32_t>(cap == Cap::PatientIdOf ? acq::PatientOf(id)
                                                                         : acq::StudyOf(id)));
  if (!Ours(id))
    return 0;
  if (cap == Cap::Name && type == VT::String) {
    if (kind == acq::ObjectKind::Device)
      return PutString(buffer, size * count, s.name);
    if (kind == acq::ObjectKind::Image) {
      const size_t number = acq::ImageNumberOf(id);
      if (number == 0 || number > s.images.size())
        return 0;
      return PutString(buffer, size * count, s.images[number - 1]);
    }
    return 0;
  }
  if (cap == Cap::Versions && type == VT::StringArray && kind == acq::ObjectKind::Device) {
    auto* entries = static_cast<char**>(buffer);
    int32_t written = 0;
    for (size_t i = 0; i < s.versions.size() && written < count; ++i) {
      if (entries[written] != nullptr)
        PutString(entries[written], size, s.versions[i]);
      ++written;
    }
    return written;
  }
  if (cap == Cap::Channels && type == VT::PointerArray) {
    auto* cells = static_cast<uint32_t*>(buffer);
    if (kind == acq::ObjectKind::Device) {
      int32_t written = 0;
      for (int32_t i = 0; i < s.channels && i < count; ++i)
        cells[written++] = static_cast<uint32_t>(ChannelId(i));
      return written;
    }
    cells[0] = static_cast<uint32_t>(acq::ChannelOf(id));
    return 1;
  }
  if (kind == acq::ObjectKind::Channel && type == VT::UI4) {
    if (cap == Cap::DeviceTypeCode)
      return PutCell(buffer, s.sensorType);
    if (cap == Cap::HostValue10018 && s.answer10018)
      return PutCell(buffer, 7);
    if (cap == Cap::SensorState)
      return PutCell(buffer, s.sensorState);
  }
  return 0;
}

} // namespace

VELOR_PLUGIN_EXPORT int32_t GetDeviceId()
{
  Log("GetDeviceId");
  return Plugin().script.startFails ? acq::kInvalidObjectId : DeviceId();
}

VELOR_PLUGIN_EXPORT acq::AcquisitionMessageHandler
SetMessageHandler(acq::AcquisitionMessageHandler handler)
{
  Log("SetMessageHandler");
  return handler;
}

VELOR_PLUGIN_EXPORT int32_t Open(acq::AcquisitionNotifyCallback notify)
{
  State& state = Plugin();
  Log("Open %s", notify != nullptr ? "callback" : "null");
  if (state.script.startFails || notify == nullptr || state.script.openResult == 0)
    return 0;
  state.open = true;
  state.notify = notify;
  if (state.script.channels > 0)
    notify(DeviceId(), acq::ChannelListChanged);
  return 1;
}

VELOR_PLUGIN_EXPORT int32_t Close()
{
  State& state = Plugin();
  Log("Close");
  state.open = false;
  state.notify = nullptr;
  return 1;
}

VELOR_PLUGIN_EXPORT int32_t Acquire(int32_t channelId)
{
  State& state = Plugin();
  Log("Acquire 0x%x", static_cast<uint32_t>(channelId));
  if (!state.open || channelId == acq::kInvalidObjectId)
    return 0;
  // The host calls back in from the callback, which reads the script again: work on a copy.
  const Script script = state.script;
  const acq::AcquisitionNotifyCallback notify = state.notify;
  for (const auto& [id, event] : script.events)
    notify(id, event);
  if (script.waitMs > 0) {
    win32::ExitGate::Arm();
    win32::ExitGate::Work work;
    Log("Waits %d ms", script.waitMs);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(script.waitMs);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      win32::ExitGate::Checkpoint();
    }
    Log("Acquire waited %d ms", script.waitMs);
  }
  for (size_t i = 0; i < script.images.size(); ++i)
    notify(ImageId(i), acq::ImageStored);
  if (script.throwKind == "badalloc")
    throw std::bad_alloc();
  if (script.throwKind == "error")
    throw std::runtime_error("scripted failure");
  return script.acquireResult;
}

VELOR_PLUGIN_EXPORT int32_t Configure(int32_t objectId)
{
  Log("Configure 0x%x", static_cast<uint32_t>(objectId));
  return objectId == acq::kInvalidObjectId ? 0 : 1;
}

VELOR_PLUGIN_EXPORT int32_t ResetCapabilities(int32_t objectId)
{
  Log("ResetCapabilities 0x%x", static_cast<uint32_t>(objectId));
  const acq::ObjectKind kind = acq::KindOf(objectId);
  return Ours(objectId) && (kind == acq::ObjectKind::Patient || kind == acq::ObjectKind::Study);
}

VELOR_PLUGIN_EXPORT int32_t GetCapability(int32_t objectId, int32_t capability, int32_t valueType,
                                          void* buffer, int32_t elementSize, int32_t count)
{
  Log("GetCapability 0x%x 0x%x %d %d %d", static_cast<uint32_t>(objectId),
      static_cast<uint32_t>(capability), valueType, elementSize, count);
  if (buffer != nullptr && valueType == acq::ValueType::StringArray) {
    for (int32_t i = 0; i < count; ++i) {
      char* element = static_cast<char**>(buffer)[i];
      if (element != nullptr)
        std::memset(element, 0, static_cast<size_t>(elementSize));
    }
  } else if (buffer != nullptr && elementSize > 0 && count > 0) {
    std::memset(buffer, 0, static_cast<size_t>(elementSize) * static_cast<size_t>(count));
  }
  if (objectId == acq::kInvalidObjectId || buffer == nullptr || elementSize * count == 0)
    return 0;
  return AnswerGet(objectId, capability, valueType, buffer, elementSize, count);
}

VELOR_PLUGIN_EXPORT int32_t SetCapability(int32_t objectId, int32_t capability, int32_t valueType,
                                          void* value, int32_t elementSize, int32_t count)
{
  namespace VT = acq::ValueType;
  std::string shown;
  if (value != nullptr && valueType == VT::UI4)
    shown = " " + std::to_string(*static_cast<uint32_t*>(value));
  else if (valueType == VT::Pointer)
    shown = value != nullptr ? " pointer" : " null";
  else if (value != nullptr && valueType == VT::String)
    shown = std::string(" \"") + static_cast<const char*>(value) + "\"";
  else if (value != nullptr && valueType == VT::StringArray) {
    for (int32_t i = 0; i < count; ++i) {
      const char* entry = static_cast<const char* const*>(value)[i];
      shown += entry != nullptr ? std::string(" \"") + entry + "\"" : std::string(" null");
    }
  } else if (value != nullptr && valueType == VT::UI4Array) {
    for (int32_t i = 0; i < count; ++i)
      shown += " " + std::to_string(static_cast<const uint32_t*>(value)[i]);
  }
  Log("SetCapability 0x%x 0x%x %d %d %d%s", static_cast<uint32_t>(objectId),
      static_cast<uint32_t>(capability), valueType, elementSize, count, shown.c_str());
  if (objectId == acq::kInvalidObjectId || value == nullptr || count == 0)
    return 0;
  // Like the delivered plug-ins, any id of the device kind stands for the device.
  return Ours(objectId) || acq::KindOf(objectId) == acq::ObjectKind::Device ? 1 : 0;
}

// For the test of module separation: this module's own trace manager and dictionary.
VELOR_PLUGIN_EXPORT void TestPluginSingletons(const void** traceManager, const void** dictionary,
                                              size_t* attributes)
{
  using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDictionary;
  *traceManager = TraceLog::Manager::Instance();
  *dictionary = &DicomDictionary::Instance();
  *attributes = DicomDictionary::Instance().AttributeCount();
}
