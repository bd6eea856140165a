#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "bridge/records/HostRecords.h"
#include "platform/win32/MessageQueue.h"
#include "pluginhost/IAcquisition.h"
#include "pluginhost/IDevice.h"

class AcquisitionParametersValidation;

// Drives the acquisition plug-ins of one device family for the older imaging host: opens and
// closes them, listens to their devices and acquisitions, writes the host's patient and study
// values into them, runs one acquisition and hands every stored image to the host's window.
// Everything runs on the host's calling thread; the plug-ins call back on it.
class CPluginAdaptation : public IDevice::IListener
{
public:
  // The window messages to the host.
  static constexpr uint32_t HostAcquisitionMessage = 0x721;
  static constexpr uint32_t HostAcquisitionError = 0x722;
  // Error codes of HostAcquisitionError.
  static constexpr intptr_t kErrorNotPrepared = 1;
  static constexpr intptr_t kErrorNotConverted = 3;

  // Trace levels of the adaptation.
  enum TraceLevel : int32_t
  {
    USER = 0,
    ERROR = 1,
    WARNING = 2,
    INFORMATION = 3,
    DEBUG = 4,
  };

  CPluginAdaptation();
  ~CPluginAdaptation() override;
  CPluginAdaptation(const CPluginAdaptation&) = delete;
  CPluginAdaptation& operator=(const CPluginAdaptation&) = delete;

  // The device listener: event 0 takes the listed acquisitions (a reference and the
  // acquisition listener each), event 1 lets them go.
  void Notify(IDMObject* device, int32_t event, intptr_t p1, const void* acquisitions) override;
  virtual std::string GetModuleName() = 0;
  virtual bool HandOverResult(uint32_t sensorType, const std::string& filePath) = 0;
  virtual void OnSensorStateOff() {}
  virtual void OnSensorStateOn() {}
  virtual int32_t GetDefaultTraceLevel() = 0;
  virtual std::string GetTraceFileName() = 0;
  virtual std::string GetDeviceName() = 0;
  // Traces the message and sends it to the host window; true whatever the host answers.
  virtual bool NotifyHost(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Six hooks for adaptations of other device families; none is used here.
  virtual bool Reserved1(int32_t) { return false; }
  virtual bool Reserved2(int32_t) { return false; }
  virtual bool Reserved3(int32_t) { return false; }
  virtual bool Reserved4(int32_t) { return false; }
  virtual bool Reserved5(int32_t) { return false; }
  virtual bool Reserved6(int32_t) { return false; }

  // The acquisition listener: event 2 hands the newest image over, 4 and 5 the sensor state.
  void NotifyAcquisition(IDMObject* acquisition, int32_t event);

  // True when at least one device was started (ILMOOpen).
  bool Open(win32::WindowHandle hostWindow);
  // True when the single-instance mutex was held and has been closed (ILMOClose).
  bool Close();
  bool StartAcquisition(AcquisitionParametersValidation* filter,
                        const SACQUISITION_INPUT_PARAM_V1* input);

  int32_t GetTraceLevel() const { return traceLevel_; }
  const std::string& GetTraceFilePath() const { return traceFilePath_; }
  win32::WindowHandle GetHostWindow() const { return hostWindow_; }

  // Whether the process has begun to exit. Every export is counted while it runs, but not while
  // it is inside a plug-in or the host's window procedure, which the exit does not wait for: back
  // from there once the exit has begun, the bridge's statics (this object, the trace log) may be
  // going under the exiting thread. The bridge then gives up at once: it traces nothing, calls
  // no one and leaves every plug-in loaded, as the exiting thread may be running its code.
  static bool Exiting();

  // <data root>/Emulator/<file name>, the folders made when missing; the data root is the
  // "AppDataPath" setting of "SOLVEX", else the common application data folder and "TW".
  static std::filesystem::path DataFolderPath(const std::string& fileName);

protected:
  // Reads "emulconf.xml": the trace level and file of this adaptation's device.
  void ReadConfiguration();
  // Sets the trace log's levels for an adaptation level; false for a level outside 0-4.
  bool ApplyTraceLevel(int32_t level);
  void SetUpTrace();

private:
  class AcquisitionListener : public IAcquisition::IListener
  {
  public:
    explicit AcquisitionListener(CPluginAdaptation& owner) : owner_(owner) {}
    void Notify(IDMObject* acquisition, int32_t event, intptr_t, const void*) override
    {
      owner_.NotifyAcquisition(acquisition, event);
    }

  private:
    CPluginAdaptation& owner_;
  };

  void StartDevices(win32::WindowHandle hostWindow, bool& started);
  void TracePluginLevel(IDevice& device);

  int32_t traceLevel_ = DEBUG;
  std::string traceFilePath_;
  win32::WindowHandle hostWindow_ = nullptr;
  AcquisitionListener acquisitionListener_;
};
