// A plug-in module with one synthetic channel, loaded by the tests as a host loads a plug-in.
// Besides the nine exports it offers a few controls for the tests.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include "acquisition/framework/PluginModule.h"
#include "acquisition/framework/tests/modules/FakeDicomStore.h"
#include "acquisition/framework/tests/modules/SyntheticDevice.h"

namespace velor::acquisition {
namespace {

testing::SyntheticDevice& Device()
{
  static testing::SyntheticDevice device;
  return device;
}

testing::FakeDicomStore& Store()
{
  static testing::FakeDicomStore store;
  return store;
}

} // namespace

PluginModule& ThePluginModule()
{
  static PluginModule module(Device());
  return module;
}

} // namespace velor::acquisition

using velor::acquisition::Device;
using velor::acquisition::Store;

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// mode 0: the real DICOM file adapter; 1: the fake store; 2: the fake store failing every write.
TEST_PLUGIN_EXPORT void VelorTestPluginSetStore(int mode)
{
  Store().fail = mode == 2;
  velor::acquisition::SetDicomFileStoreForTesting(mode == 0 ? nullptr : &Store());
}

TEST_PLUGIN_EXPORT void VelorTestPluginSetImages(uint32_t images, int32_t width, int32_t height,
                                                 uint32_t bits)
{
  auto& settings = Device().channel.settings;
  settings.images = images;
  settings.width = width;
  settings.height = height;
  settings.bits = bits;
}

// Images handed back stored and not stored, and images still held by the writer.
TEST_PLUGIN_EXPORT void VelorTestPluginCounts(uint32_t* stored, uint32_t* kept, uint32_t* held)
{
  *stored = static_cast<uint32_t>(Device().storedSources.size());
  *kept = static_cast<uint32_t>(Device().keptSources.size());
  *held = static_cast<uint32_t>(Device().channel.owners.size());
}

// Every optional answer on: the device's information text, its configuration text, the
// channel's hooks and its post corrections (call after Open).
TEST_PLUGIN_EXPORT void VelorTestPluginAnswerEverything()
{
  Device().infoText = "Synthetic scanner, serial 7";
  Device().acceptsConfiguration = true;
  Device().channel.hooks = true;
  Device().channel.EnablePostCorrections(true);
}
