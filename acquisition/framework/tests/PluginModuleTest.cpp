// The test plug-in module loaded as the hosts load a plug-in: first its exports called directly,
// then through the data source's device host.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "acquisition/framework/tests/modules/SyntheticDevice.h"
#include "acquisition/interface/CapabilityIds.h"
#include "acquisition/interface/PluginInterface.h"
#include "platform/win32/Module.h"
#include "platform/win32/Registry.h"
#include "pluginhost/AcquisitionPlugin.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/IImage.h"
#include "testing/TempSystemRoot.h"

using namespace velor::pluginhost;

namespace velor::acquisition::testing {
namespace {

namespace fs = std::filesystem;

using SetStoreFunction = void (*)(int);
using SetImagesFunction = void (*)(uint32_t, int32_t, int32_t, uint32_t);
using CountsFunction = void (*)(uint32_t*, uint32_t*, uint32_t*);
using AnswerEverythingFunction = void (*)();

std::vector<std::pair<int32_t, int32_t>>& Notified()
{
  static std::vector<std::pair<int32_t, int32_t>> events;
  return events;
}

void Notify(int32_t objectId, int32_t event)
{
  Notified().emplace_back(objectId, event);
}

// The nine exports of one loaded copy of the module and its test controls.
class LoadedPlugin
{
public:
  explicit LoadedPlugin(const std::string& path) : module_(win32::LoadModule(path))
  {
    if (!module_) {
      return;
    }
    Bind(getDeviceId, "GetDeviceId");
    Bind(open, "Open");
    Bind(close, "Close");
    Bind(acquire, "Acquire");
    Bind(getCapability, "GetCapability");
    Bind(setCapability, "SetCapability");
    Bind(resetCapabilities, "ResetCapabilities");
    Bind(configure, "Configure");
    Bind(setMessageHandler, "SetMessageHandler");
    Bind(setStore, "VelorTestPluginSetStore");
    Bind(setImages, "VelorTestPluginSetImages");
    Bind(counts, "VelorTestPluginCounts");
    Bind(answerEverything, "VelorTestPluginAnswerEverything");
  }
  ~LoadedPlugin()
  {
    if (module_) {
      win32::FreeModule(module_);
    }
  }
  bool IsBound() const { return module_ && getDeviceId && setMessageHandler && counts; }

  GetDeviceIdFunction getDeviceId = nullptr;
  OpenFunction open = nullptr;
  CloseFunction close = nullptr;
  AcquireFunction acquire = nullptr;
  GetCapabilityFunction getCapability = nullptr;
  SetCapabilityFunction setCapability = nullptr;
  ResetCapabilitiesFunction resetCapabilities = nullptr;
  ConfigureFunction configure = nullptr;
  SetMessageHandlerFunction setMessageHandler = nullptr;
  SetStoreFunction setStore = nullptr;
  SetImagesFunction setImages = nullptr;
  CountsFunction counts = nullptr;
  AnswerEverythingFunction answerEverything = nullptr;

private:
  template <typename F>
  void Bind(F& function, const char* name)
  {
    function = reinterpret_cast<F>(win32::GetModuleSymbol(module_, name));
  }
  win32::ModuleHandle module_;
};

class PluginModuleTest : public ::testing::Test
{
protected:
  PluginModuleTest()
  {
    Notified().clear();
    // A copy of its own: every test starts with a fresh module.
    fs::create_directories(PluginFolder());
    fs::copy_file(VELOR_TEST_PLUGIN, PluginFolder() / "VelorTestPlugin.so");
  }
  fs::path PluginFolder() const
  {
    return root_.Path() / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  }
  std::string PluginPath() const { return (PluginFolder() / "VelorTestPlugin.so").string(); }

  velor::testing::TempSystemRoot root_;
};

constexpr ObjectId kDevice = kSyntheticModule.DeviceId();
constexpr ObjectId kChannel = kSyntheticModule.ChannelId();

TEST_F(PluginModuleTest, ExportsBeforeAndAfterOpen)
{
  LoadedPlugin plugin(PluginPath());
  ASSERT_TRUE(plugin.IsBound());
  plugin.setStore(1);
  EXPECT_EQ(plugin.close(), 1); // not open
  EXPECT_EQ(plugin.getDeviceId(), kDevice);
  // The data folder and the trace file are the owner's alone.
  const fs::path data = root_.Path() / "ProgramData/TW/VelorTestPlugin";
  EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(data / "VelorTestPlugin.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  int32_t cell = 0;
  // Before Open the device answers capability 4 itself, and does not know it.
  EXPECT_EQ(plugin.getCapability(kDevice, Capability::PatientIdOf, ValueType::Pointer, &cell, 4, 1),
            0);
  EXPECT_EQ(plugin.getCapability(kChannel, Capability::DeviceIdOf, ValueType::Pointer, &cell, 4, 1),
            1);
  EXPECT_EQ(cell, kDevice);
  EXPECT_EQ(plugin.open(nullptr), 0);
  EXPECT_EQ(plugin.open(Notify), 1);
  EXPECT_EQ(plugin.open(Notify), 1);
  ASSERT_EQ(Notified().size(), 1u); // the channel list, once
  EXPECT_EQ(Notified()[0], std::make_pair(kDevice, 0));
  const struct
  {
    ObjectId id;
    int32_t capability;
    ObjectId expected;
  } derived[] = {{kDevice, 4, kSyntheticModule.PatientId()},
                 {MakeImageId(kChannel, 5), 5, kSyntheticModule.StudyId()},
                 {kSyntheticModule.StudyId(), 2, kDevice}};
  for (const auto& d : derived) {
    cell = 0;
    EXPECT_EQ(plugin.getCapability(d.id, d.capability, ValueType::Pointer, &cell, 4, 1), 1);
    EXPECT_EQ(cell, d.expected);
  }
  uint32_t channels[8] = {};
  EXPECT_EQ(
      plugin.getCapability(kDevice, Capability::Channels, ValueType::PointerArray, channels, 4, 8),
      1);
  EXPECT_EQ(static_cast<ObjectId>(channels[0]), kChannel);

  // Calls with id -1, null buffers or nothing to fill fail.
  EXPECT_EQ(plugin.getCapability(-1, 2, ValueType::Pointer, &cell, 4, 1), 0);
  EXPECT_EQ(plugin.getCapability(kDevice, 2, ValueType::Pointer, nullptr, 4, 1), 0);
  EXPECT_EQ(plugin.getCapability(kDevice, 2, ValueType::Pointer, &cell, 4, 0), 0);
  EXPECT_EQ(plugin.acquire(-1), 0);
  EXPECT_EQ(plugin.configure(-1), 0);
  EXPECT_EQ(plugin.configure(kDevice), 1);
  EXPECT_EQ(plugin.resetCapabilities(kDevice), 0);
  EXPECT_EQ(plugin.resetCapabilities(kChannel), 0);
  EXPECT_EQ(plugin.resetCapabilities(kSyntheticModule.StudyId()), 1);

  // String arrays: every element buffer is cleared even when the call then fails.
  char a[8] = "AAAAAAA";
  char b[8] = "BBBBBBB";
  char* elements[2] = {a, b};
  EXPECT_EQ(plugin.getCapability(kDevice, 0x7777, ValueType::StringArray, elements, 8, 2), 0);
  EXPECT_EQ(std::string(a, 8), std::string(8, '\0'));
  EXPECT_EQ(std::string(b, 8), std::string(8, '\0'));
  EXPECT_EQ(plugin.setCapability(kSyntheticModule.PatientId(), Capability::PatientName,
                                 ValueType::StringArray, elements, 0, 2),
            0);

  Notified().clear();
  EXPECT_EQ(plugin.close(), 1);
  EXPECT_EQ(Notified().size(), 1u); // the channel removed
  EXPECT_EQ(plugin.acquire(kChannel), 0);
  EXPECT_EQ(plugin.getCapability(kDevice, 4, ValueType::Pointer, &cell, 4, 1), 0);
}

TEST_F(PluginModuleTest, UnusableDataFolderMeansNoDevice)
{
  // The machine's data path lies below a file: no folder can be made there.
  const std::string blocker = root_.Write("blocker", "x");
  ASSERT_EQ(win32::RegistrySetString(win32::RegistryRoot::LocalMachine, "Software\\Classes\\SOLVEX",
                                     "AppDataPath", blocker + "/TW"),
            win32::RegistryStatus::Ok);
  LoadedPlugin plugin(PluginPath());
  ASSERT_TRUE(plugin.IsBound());
  EXPECT_EQ(plugin.getDeviceId(), kInvalidObjectId);
  EXPECT_EQ(plugin.open(Notify), 0);
  EXPECT_TRUE(Notified().empty());
}

// The value of one call of each value type: a cell, a text, the counted arrays and the string
// array's own buffers, as a host lays them out.
class CapabilityCell
{
public:
  static constexpr int32_t kTextSize = 256;
  static constexpr int32_t kComponentSize = 32;

  CapabilityCell()
  {
    for (size_t i = 0; i < components_.size(); ++i) {
      pointers_[i] = components_[i].data();
    }
  }
  // Fills the cell with the value a host would set.
  void SetValue(int32_t valueType, const std::string& text)
  {
    cell_ = 2;
    std::fill(std::begin(text_), std::end(text_), '\0');
    text.copy(text_, kTextSize - 1);
    numbers_ = {1970, 6, 15, 0, 0, 0, 0, 0};
    for (auto& component : components_) {
      component.fill('\0');
      text.copy(component.data(), kComponentSize - 1);
    }
    valueType_ = valueType;
  }
  void* Buffer()
  {
    switch (valueType_) {
    case ValueType::String:
      return text_;
    case ValueType::UI4Array:
    case ValueType::PointerArray:
      return numbers_.data();
    case ValueType::StringArray:
      return pointers_.data();
    default:
      return &cell_;
    }
  }
  // A pointer is set as the value itself.
  void* SetArgument() { return valueType_ == ValueType::Pointer ? &cell_ : Buffer(); }
  int32_t ElementSize() const
  {
    return valueType_ == ValueType::String        ? kTextSize
           : valueType_ == ValueType::StringArray ? kComponentSize
                                                  : 4;
  }
  int32_t Count() const
  {
    switch (valueType_) {
    case ValueType::UI4Array:
      return static_cast<int32_t>(kBirthDateValueCount);
    case ValueType::PointerArray:
      return static_cast<int32_t>(kMaxChannelIds);
    case ValueType::StringArray:
      return static_cast<int32_t>(kNameComponentCount);
    default:
      return 1;
    }
  }
  // What a get left in the cell, for comparing with what was set.
  std::string Contents() const
  {
    switch (valueType_) {
    case ValueType::String:
      return text_;
    case ValueType::StringArray: {
      std::string joined;
      for (const auto& component : components_) {
        joined += std::string(component.data()) + "^";
      }
      return joined;
    }
    default:
      return std::to_string(cell_);
    }
  }

private:
  int32_t valueType_ = ValueType::UI4;
  uint32_t cell_ = 0;
  char text_[kTextSize] = {};
  std::array<uint32_t, kMaxChannelIds> numbers_ = {};
  std::array<std::array<char, kComponentSize>, kNameComponentCount> components_ = {};
  std::array<char*, kNameComponentCount> pointers_ = {};
};

constexpr int32_t kEveryValueType[] = {ValueType::UI4,          ValueType::Pointer,
                                       ValueType::String,       ValueType::UI4Array,
                                       ValueType::PointerArray, ValueType::StringArray};

// Every (object kind, capability, value type) of the table through the built module, loaded
// as the data source loads a plug-in, with every optional answer of the module on: each row
// reads and writes as the table says, a readable setting reads back what was set, a value type
// the table does not list for a capability is refused both ways, and so is every capability the
// table does not list for a kind.
TEST_F(PluginModuleTest, EveryCapabilityOfTheTable)
{
  LoadedPlugin plugin(PluginPath());
  ASSERT_TRUE(plugin.IsBound());
  ASSERT_NE(plugin.answerEverything, nullptr);
  plugin.setStore(1);
  ASSERT_EQ(plugin.open(Notify), 1);
  plugin.answerEverything();

  const auto idOf = [](ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Device:
      return kDevice;
    case ObjectKind::Channel:
      return kChannel;
    case ObjectKind::Image:
      return MakeImageId(kChannel, 1);
    case ObjectKind::Patient:
      return kSyntheticModule.PatientId();
    default:
      return kSyntheticModule.StudyId();
    }
  };
  // The texts that are settings with a meaning of their own: the image folder and the study's
  // UID (a text that is no UID is refused).
  const std::string folder = root_.Path().string();
  const auto textFor = [&](int32_t capability, ObjectKind kind) -> std::string {
    if (kind == ObjectKind::Device && capability == Capability::ImageFolder)
      return folder;
    if (kind == ObjectKind::Study && capability == Capability::StudyInstanceUid)
      return "1.2.3";
    return "western";
  };
  const auto get = [&](ObjectKind kind, int32_t capability, int32_t valueType,
                       CapabilityCell& cell) {
    cell.SetValue(valueType, "");
    return plugin.getCapability(idOf(kind), capability, valueType, cell.Buffer(),
                                cell.ElementSize(), cell.Count());
  };
  const auto set = [&](ObjectKind kind, int32_t capability, int32_t valueType) {
    CapabilityCell cell;
    cell.SetValue(valueType, textFor(capability, kind));
    return plugin.setCapability(idOf(kind), capability, valueType, cell.SetArgument(),
                                cell.ElementSize(), cell.Count());
  };
  const auto listed = [](ObjectKind kind, int32_t capability, int32_t valueType) {
    return std::any_of(kCapabilityTable.begin(), kCapabilityTable.end(), [&](const auto& row) {
      return row.kind == kind && row.capability == capability &&
             (row.valueType == kAnyValueType || valueType == kAnyValueType ||
              row.valueType == valueType);
    });
  };
  // The channel reports its own value 0x1000A whatever a channel's hook does with a setting, and
  // its own sensor state (a set to disabled only gives up a running acquisition).
  const auto readsBack = [](const CapabilityEntry& row) {
    return row.readable && row.writable && row.valueType != kAnyValueType &&
           !(row.kind == ObjectKind::Channel && (row.capability == Capability::ChannelValue1000A ||
                                                 row.capability == Capability::SensorState));
  };

  for (const CapabilityEntry& row : kCapabilityTable) {
    SCOPED_TRACE(::testing::Message()
                 << "kind " << static_cast<uint32_t>(row.kind) << std::hex << " capability 0x"
                 << row.capability << " value type 0x" << row.valueType);
    const int32_t valueType = row.valueType == kAnyValueType ? ValueType::UI4 : row.valueType;
    CapabilityCell cell;
    if (row.writable) {
      EXPECT_GE(set(row.kind, row.capability, valueType), 1);
      if (readsBack(row)) {
        CapabilityCell expected;
        expected.SetValue(valueType, textFor(row.capability, row.kind));
        EXPECT_GE(get(row.kind, row.capability, valueType, cell), 1);
        EXPECT_EQ(cell.Contents(), expected.Contents());
      }
    } else {
      EXPECT_EQ(set(row.kind, row.capability, valueType), 0) << "read only";
    }
    EXPECT_EQ(get(row.kind, row.capability, valueType, cell) >= 1, row.readable);
    for (int32_t other : kEveryValueType) {
      if (!listed(row.kind, row.capability, other)) {
        EXPECT_EQ(get(row.kind, row.capability, other, cell), 0) << std::hex << other;
        EXPECT_EQ(set(row.kind, row.capability, other), 0) << std::hex << other;
      }
    }
  }

  // Capabilities the table does not list for a kind, among them those only other device families
  // answer; the derived ids (2, 4, 5) are answered for any kind.
  std::set<int32_t> known = {0x7777,
                             0x1FFFF,
                             Capability::HostValue1000F,
                             Capability::HostPointer10011,
                             Capability::HostPointer10012,
                             Capability::HostValue10013,
                             Capability::HostPointer10014,
                             Capability::HostPointer10016,
                             Capability::HostText10017,
                             Capability::HostValue10018};
  for (const CapabilityEntry& row : kCapabilityTable) {
    known.insert(row.capability);
  }
  const std::set<int32_t> anyKind = {Capability::DeviceIdOf, Capability::PatientIdOf,
                                     Capability::StudyIdOf};
  for (ObjectKind kind : {ObjectKind::Device, ObjectKind::Channel, ObjectKind::Image,
                          ObjectKind::Patient, ObjectKind::Study}) {
    for (int32_t capability : known) {
      if (anyKind.count(capability) != 0 || listed(kind, capability, kAnyValueType)) {
        continue;
      }
      for (int32_t valueType : kEveryValueType) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << static_cast<uint32_t>(kind) << std::hex << " capability 0x"
                     << capability << " value type 0x" << valueType);
        CapabilityCell cell;
        EXPECT_EQ(get(kind, capability, valueType, cell), 0);
        EXPECT_EQ(set(kind, capability, valueType), 0);
      }
    }
  }
  EXPECT_EQ(plugin.close(), 1);
}

// Records the host-side events of an acquisition object with the thread they arrive on.
class HostRecorder : public IDMObjectListener
{
public:
  void Notify(IDMObject*, int32_t event, intptr_t, const void*) override
  {
    events.push_back(event);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<int32_t> events;
  std::vector<std::thread::id> threads;
};

// The data source's device host loads the module by its Windows name, opens it, acquires 200
// images queued as fast as the synthetic channel makes them, and sees every image once, in
// order, on its own thread.
TEST_F(PluginModuleTest, ThroughTheDeviceHost)
{
  constexpr uint32_t kImages = 200;
  ASSERT_TRUE(LoadDevice("VelorTestPlugin.dll"));
  DevicePlugin* device = FindDeviceByModule("VelorTestPlugin.dll");
  ASSERT_NE(device, nullptr);
  LoadedPlugin controls(PluginPath());
  ASSERT_TRUE(controls.IsBound());
  controls.setStore(1);
  controls.setImages(kImages, 40, 30, 12);

  ASSERT_TRUE(device->Open());
  ASSERT_EQ(device->GetAcquisitions().size(), 1u);
  IAcquisition* acquisition = device->GetAcquisitions().front();
  EXPECT_EQ(acquisition->GetObjectId(), kChannel);
  EXPECT_EQ(acquisition->GetSensorType(), DeviceFamily::ComputedRadiography);
  HostRecorder recorder;
  acquisition->GetListeners().push_back(&recorder);

  EXPECT_TRUE(acquisition->Acquire());
  ImageList& images = acquisition->GetImages();
  ASSERT_EQ(images.size(), kImages);
  std::set<std::string> paths;
  uint32_t number = 0;
  for (IImage* image : images) {
    ++number;
    EXPECT_EQ(image->GetObjectId(), MakeImageId(kChannel, number)) << number;
    std::string path;
    EXPECT_TRUE(image->GetFilePath(path));
    EXPECT_TRUE(fs::exists(path)) << path;
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), kImages);
  // Sensor state on, the stored images, sensor state off.
  ASSERT_EQ(recorder.events.size(), kImages + 2);
  EXPECT_NE(recorder.events.front(), 2);
  EXPECT_NE(recorder.events.back(), 2);
  for (std::thread::id thread : recorder.threads) {
    EXPECT_EQ(thread, std::this_thread::get_id());
  }
  uint32_t stored = 0;
  uint32_t kept = 0;
  uint32_t held = 0;
  controls.counts(&stored, &kept, &held);
  EXPECT_EQ(stored, kImages);
  EXPECT_EQ(held, 0u);
  acquisition->GetListeners().clear();
  // As the data source does once it has read the files.
  acquisition->ReleaseImages();
  UnloadDevices();
}

} // namespace
} // namespace velor::acquisition::testing
