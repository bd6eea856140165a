#include "twain/core/CDSCore.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "foundations/core/FileUtils.h"
#include "foundations/core/TraceLog.h"
#include "foundations/imaging/VXImage.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/MessageBox.h"
#include "pluginhost/AcquisitionParametersValidation.h"
#include "pluginhost/AcquisitionStop.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/CAutoLockList.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/IAcquisition.h"
#include "pluginhost/IPatient.h"
#include "twain/core/CDSCoreTestHooks.h"
#include "twain/imageprocessing/FillRawImage.h"

using namespace velor::core;
using namespace velor::twain;
using namespace velor::pluginhost;

namespace {

// The trace level every plug-in gets from the data source.
constexpr uint32_t kPluginTraceLevel = 1;
constexpr const char* kFailedFolder = "Failed";

constexpr const char* kFailureCaption = "Acquisition";

void (*gBeforeImageProcessing)(const std::string& path) = nullptr;
void (*gBeforeAcquisition)() = nullptr;
void (*gAfterLoading)() = nullptr;

// Turns each image of the acquisition into a pending image; a file that yields none is kept
// aside instead of being deleted, so the exposure is not lost. The number of files kept aside.
size_t CollectImages(CDSCore& core, IAcquisition& acquisition, PendingImageList& pending)
{
  size_t unusable = 0;
  const ImageList images = acquisition.GetImages();
  for (IImage* image : images) {
    std::string path;
    image->GetFilePath(path);
    VX_TRACE(TraceLog::INFORMATION)("StartAcquisition image acquired %s", path.c_str());
    if (gBeforeImageProcessing != nullptr)
      gBeforeImageProcessing(path);
    auto raw = std::make_unique<VXImage>();
    float spacing = 0.25f;
    const bool filled = core.FillRawImage(path, *raw, spacing);
    // What the processing made on first use goes after the gate at exit.
    win32::ExitGate::Arm();
    if (filled) {
      pending.push_back(PendingImage{std::move(raw), spacing});
      DeleteFile(path);
      continue;
    }
    ++unusable;
    const std::string kept = velor::twain::KeepFailedFile(path);
    if (kept.empty())
      VX_TRACE(TraceLog::ERROR)("StartAcquisition image %s not usable and not kept", path.c_str());
    else
      VX_TRACE(TraceLog::ERROR)
    ("StartAcquisition image %s not usable, kept as %s", path.c_str(), kept.c_str());
  }
  return unusable;
}

// The user learns that the acquisition lost images even when the good ones arrive.
void TellImagesFailed(size_t received, bool acquired, size_t unusable)
{
  std::string text = "Not every image of the acquisition could be taken.\n" +
                     std::to_string(received) + " image(s) were received.";
  if (!acquired)
    text += "\nThe scanner's files of the images that failed were not deleted.";
  if (unusable > 0)
    text += "\n" + std::to_string(unusable) +
            " image file(s) could not be read and were kept in the folder \"" + kFailedFolder +
            "\".";
  VX_TRACE(TraceLog::ERROR)("StartAcquisition: %s", text.c_str());
  win32::MessageBox(text, kFailureCaption, win32::MB_OK | win32::MB_ICONWARNING);
}

} // namespace

bool CDSCore::Load(const ModuleNameList& moduleNames)
{
  const bool loaded = LoadDevices(moduleNames);
  if (gAfterLoading != nullptr)
    gAfterLoading();
  return loaded;
}

bool CDSCore::Open(void* parent, const ModuleNameList& moduleNames)
{
  VX_TRACE(TraceLog::INFORMATION)("CDSCore::Open entry");
  if (open_)
    return true;
  bool result = false;
  if (LoadDevices(moduleNames)) {
    const DeviceList devices = GetDevices();
    for (DevicePlugin* device : devices) {
      AutoAddRef_IDMCountRefBase hold(device);
      CAutoLockList lock(device);
      // Held while the device is open; CloseDevices gives it back.
      device->AddRef();
      uint32_t level = kPluginTraceLevel;
      device->SetTraceLevel(&level);
      device->SetHostWindow(parent);
      std::string name;
      device->GetPluginName(name);
      if (device->Open())
        result = true;
    }
    open_ = !devices.empty();
  }
  VX_TRACE(TraceLog::INFORMATION)("CDSCore::Open LoadDevices ended %x", result);
  return result;
}

bool CDSCore::StartAcquisition(AcquisitionParametersValidation* validation,
                               PendingImageList& pending)
{
  const DeviceList devices = GetDevices();
  for (DevicePlugin* device : devices) {
    // Given up by the application: no further device starts.
    if (AcquisitionsStopped())
      break;
    AutoAddRef_IDMCountRefBase hold(device);
    CAutoLockList lock(device);
    IPatient* patient = device->GetPatient();
    if (patient == nullptr)
      continue;
    AutoAddRef_IDMCountRefBase holdPatient(patient);
    IAcquisition* acquisition = FindAcquisition(device, validation);
    if (acquisition == nullptr)
      continue;
    AutoAddRef_IDMCountRefBase holdAcquisition(acquisition);
    acquisition->ReleaseImages();
    // A failed acquisition may still have stored images before the failure: they are taken
    // like any other, and the user is told that others failed.
    bool acquired = false;
    {
      // The plug-in's wait for its scanner program may outlast the process: an exit need not
      // wait for it, and the plug-in guards its own statics.
      win32::ExitGate::Away plugin;
      acquired = acquisition->Acquire();
      AcquisitionReturned();
    }
    // Statics first made by the acquisition go after the gate at exit.
    win32::ExitGate::Arm();
    if (AcquisitionsStopped()) {
      // Nobody takes these images: what the plug-in stored and the scanner program wrote stays
      // on disk, as after a failed acquisition, and the user who gave it up is not told.
      VX_TRACE(TraceLog::INFORMATION)("StartAcquisition: the acquisition was given up");
      break;
    }
    const size_t before = pending.size();
    const size_t unusable = CollectImages(*this, *acquisition, pending);
    if (!acquired || unusable > 0)
      TellImagesFailed(pending.size() - before, acquired, unusable);
  }
  return !pending.empty();
}

void CDSCore::CancelAcquisition()
{
  StopAcquisitions();
}

void CDSCore::BeginAcquisition()
{
  if (gBeforeAcquisition != nullptr)
    gBeforeAcquisition();
  BeginAcquisitions();
}

bool CDSCore::CloseDevices()
{
  const DeviceList devices = GetDevices();
  for (DevicePlugin* device : devices) {
    AutoAddRef_IDMCountRefBase hold(device);
    CAutoLockList lock(device);
    device->Close();
    // The reference CDSCore::Open took.
    ReleaseAndDelete(device);
  }
  UnloadDevices();
  open_ = false;
  return true;
}

bool CDSCore::FillRawImage(const std::string& path, VXImage& image, float& pixelSpacing)
{
  return velor::twain::FillRawImage(path, image, pixelSpacing);
}

namespace velor::twain {

void SetBeforeImageProcessingForTesting(void (*hook)(const std::string& path))
{
  gBeforeImageProcessing = hook;
}

void SetBeforeAcquisitionForTesting(void (*hook)())
{
  gBeforeAcquisition = hook;
}

void SetAfterLoadingForTesting(void (*hook)())
{
  gAfterLoading = hook;
}

std::string KeepFailedFile(const std::string& path)
{
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path file(Utf8ToNativePath(path));
  if (path.empty() || !fs::is_regular_file(file, error))
    return std::string();
  const fs::path folder = file.parent_path().parent_path() / kFailedFolder;
  fs::create_directories(folder, error);
  fs::path target = folder / file.filename();
  for (int32_t counter = 1; fs::exists(target, error) && counter < 1000; ++counter) {
    target =
        folder / (file.stem().string() + "_" + std::to_string(counter) + file.extension().string());
  }
  fs::rename(file, target, error);
  if (error) {
    // Another file system: copy, then remove.
    error.clear();
    fs::copy_file(file, target, error);
    if (error)
      return std::string();
    fs::remove(file, error);
  }
  return target.string();
}

} // namespace velor::twain
