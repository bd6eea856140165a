// The nine exports of a plug-in module. Built into each module (velor_add_plugin_module), never
// into a library: each module answers for its own device.
#include "acquisition/framework/DicomFileStore.h"
#include "acquisition/framework/PluginModule.h"
#include "acquisition/interface/PluginExports.h"
#include "foundations/dataadapters/jpeg/RegisterTiffAndJpegAdapters.h"
#include "foundations/dataadapters/xbase/RegisterCodebaseAdapter.h"
#include "foundations/dataadapters/zip/RegisterXmlAndZipAdapters.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/GatedCall.h"

using velor::acquisition::ThePluginModule;

namespace {

// A plug-in links every kind of data adapter but the SQLite store: the factory makes each of
// those codes from the moment the module is loaded, as the module's other singletons are built.
bool InstallDataAdapters()
{
  using VemraDental::DataModule::DataAdapterModule::RegisterDataAdapterType;
  bool all = velor::dataadapters::RegisterXmlAndZipAdapters(&RegisterDataAdapterType);
  all = velor::dataadapters::RegisterCodebaseAdapter(&RegisterDataAdapterType) && all;
  return velor::dataadapters::RegisterTiffAndJpegAdapters(&RegisterDataAdapterType) && all;
}

[[maybe_unused]] const bool theDataAdaptersInstalled = InstallDataAdapters();

// The DICOM access library that the writer thread stores with, loaded with the module on the
// host's thread that loads it: its loading makes statics (its own and those of the libraries it
// brings), which a later load on a scan or writer thread would make while the process may be
// exiting. Missing, the writer fails to store as it would without this.
[[maybe_unused]] const bool theFileStoreLoaded = velor::acquisition::LoadDicomFileStore();

// A host calls the exports on threads of its own (a source's scan thread), whenever the process
// exits: every call is counted while it runs, and one that comes once the exit has begun is
// refused at once with the failure answer the interface gives that export. A device id of -1
// says that the plug-in cannot start (0 would be a device's id); no handler is set.
struct RefusedAnswers
{
  int32_t acquire = 0;
  int32_t close = 0;
  int32_t configure = 0;
  int32_t getCapability = 0;
  int32_t getDeviceId = -1;
  int32_t open = 0;
  int32_t resetCapabilities = 0;
  int32_t setCapability = 0;
  velor::acquisition::AcquisitionMessageHandler setMessageHandler = nullptr;
};
constexpr RefusedAnswers kRefused;

} // namespace

int32_t Acquire(int32_t channelId)
{
  // The host's thread may be in here when its process exits: the exit waits until the scan
  // stops at a checkpoint (the wait for the scanner program, or the end of this call).
  return win32::GatedCall(kRefused.acquire, [&] {
    win32::ExitGate::Work scan;
    const int32_t result = ThePluginModule().Acquire(channelId);
    win32::ExitGate::Checkpoint();
    return result;
  });
}

int32_t Close()
{
  return win32::GatedCall(kRefused.close, [&] { return ThePluginModule().Close(); });
}

int32_t Configure(int32_t objectId)
{
  return win32::GatedCall(kRefused.configure,
                          [&] { return ThePluginModule().Configure(objectId); });
}

int32_t GetCapability(int32_t objectId, int32_t capability, int32_t valueType, void* buffer,
                      int32_t elementSize, int32_t count)
{
  return win32::GatedCall(kRefused.getCapability, [&] {
    return ThePluginModule().GetCapability(objectId, capability, valueType, buffer, elementSize,
                                           count);
  });
}

int32_t GetDeviceId()
{
  return win32::GatedCall(kRefused.getDeviceId, [&] { return ThePluginModule().GetDeviceId(); });
}

int32_t Open(velor::acquisition::AcquisitionNotifyCallback notify)
{
  return win32::GatedCall(kRefused.open, [&] { return ThePluginModule().Open(notify); });
}

int32_t ResetCapabilities(int32_t objectId)
{
  return win32::GatedCall(kRefused.resetCapabilities,
                          [&] { return ThePluginModule().ResetCapabilities(objectId); });
}

int32_t SetCapability(int32_t objectId, int32_t capability, int32_t valueType, void* value,
                      int32_t elementSize, int32_t count)
{
  return win32::GatedCall(kRefused.setCapability, [&] {
    return ThePluginModule().SetCapability(objectId, capability, valueType, value, elementSize,
                                           count);
  });
}

velor::acquisition::AcquisitionMessageHandler
SetMessageHandler(velor::acquisition::AcquisitionMessageHandler handler)
{
  return win32::GatedCall(kRefused.setMessageHandler,
                          [&] { return ThePluginModule().SetMessageHandler(handler); });
}
