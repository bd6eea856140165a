#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"

// Test harness that plays TWAIN applications: it loads our manager library, points it at a
// fresh folder holding one source module, and talks to the source through DSM_Entry as an
// application would. It also keeps its own reference to the source module, so that the
// source's state outlives a close (as in a long-running application process) and so that tests
// can call DS_Entry directly for the calls no manager would pass on.
class TwainHarness
{
public:
  // modulePath: the source module to install in the manager's folder; managerPath: the manager
  // library (the one of the build by default).
#ifdef VELOR_TWAIN_DSM
  explicit TwainHarness(const std::filesystem::path& modulePath,
                        const std::filesystem::path& managerPath = VELOR_TWAIN_DSM);
#else
  TwainHarness(const std::filesystem::path& modulePath, const std::filesystem::path& managerPath);
#endif
  ~TwainHarness();
  TwainHarness(const TwainHarness&) = delete;
  TwainHarness& operator=(const TwainHarness&) = delete;

  // One application identity with its own manager session.
  struct Application
  {
    TW_IDENTITY identity{};
    TW_IDENTITY source{};
    bool sourceOpen = false;
    bool callback = false;
  };

  Application& AddApplication(const char* productName = "Harness Application");
  TW_UINT16 OpenManager(Application& application);
  TW_UINT16 CloseManager(Application& application);
  TW_UINT16 OpenSource(Application& application);
  TW_UINT16 CloseSource(Application& application);
  TW_UINT16 RegisterCallback(Application& application);

  // A triplet to the opened source, through the manager.
  TW_UINT16 Call(Application& application, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                 TW_UINT16 message, TW_MEMREF data);
  TW_UINT16 Manager(Application& application, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                    TW_UINT16 message, TW_MEMREF data);
  // ICAP_XFERMECH set to the mechanism, in a one-value TWTY_UINT16 container.
  TW_UINT16 SetTransferMechanism(Application& application, TW_UINT16 mechanism);
  // The source's condition code (through the manager), or -1 when the status call fails.
  int SourceStatus(Application& application);
  int ManagerStatus(Application& application);
  // The source's entry, bypassing the manager.
  TW_UINT16 Direct(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                   TW_UINT16 message, TW_MEMREF data);
  // The source's state x 100, when the module offers the probe; -1 otherwise.
  int SourceState();

  // Shortcuts for the usual road.
  Application& OpenedApplication();
  // MSG_ENABLEDS, then (when it succeeds) the wait for the source's message to the callback, as
  // an application waits for its images. An application without callback polls for it itself.
  TW_UINT16 Enable(Application& application, bool showUI = true);
  // MSG_ENABLEDS alone: the acquisition goes on after it returns.
  TW_UINT16 EnableOnly(Application& application, bool showUI = true);
  // The callback's message after the first seen ones, waited for; MSG_NULL after a time-out.
  TW_UINT16 WaitForMessage(const Application& application, size_t seen);
  // For an application without callback: DAT_EVENT until a message of the source comes.
  TW_UINT16 PollForMessage(Application& application);
  TW_UINT16 Disable(Application& application);
  // The next image's native transfer as an application makes it: DAT_IMAGEINFO, the transfer
  // (its bitmap freed) and MSG_ENDXFER, each answer appended to calls ("IMAGEINFO 0", ...).
  void TransferNextNatively(Application& application, std::vector<std::string>& calls);
  int PendingCount(Application& application);

  // Messages the manager delivered to the callback of an application, in order.
  std::vector<TW_UINT16> MessagesFor(const Application& application) const;

  // Work an application does inside its callback, on the thread that delivers the message (the
  // source's acquisition thread), after the message is recorded. Set before the message comes.
  using MessageHandler = std::function<void(TW_UINT16 message)>;
  void OnMessage(const Application& application, MessageHandler handler);

  // Drops the harness's own reference to the source module: the manager's are then the only
  // ones, as in an application process, and the source is unloaded at MSG_CLOSEDS. Direct,
  // SourceState and SourceSymbol are not available afterwards.
  void ReleaseSourceModule();
  // Whether the installed source module is loaded in this process.
  bool SourceModuleLoaded() const;
  // Drops the harness's reference to the manager, as an application that unloads it while the
  // source may still work: nothing goes through the manager afterwards, the harness's end
  // included.
  void UnloadManager();
  // Unloads the manager as UnloadManager does and, once it has left the process, loads it
  // again, as an application that starts a new manager session: the applications open the
  // manager anew (their sources may be open still, left behind by the unloaded one).
  void ReloadManager();
  // Whether the manager module is loaded in this process.
  bool ManagerModuleLoaded() const;
  // An export of the source module (a test module's probe); null when it has none.
  void* SourceSymbol(const char* name) const;

  // Images for the staged source's next acquisition: 8 or 16 bits per sample, 1 or 3 planes,
  // samples interleaved per pixel, with a pixel spacing in millimetres.
  void StageImage(int width, int height, int planes, int maxValue,
                  const std::vector<uint16_t>& samples, float spacing = 0.25f);

  const std::filesystem::path& Folder() const
  {
    return folder_;
  }
  void FreeHandle(TW_HANDLE handle);
  TW_MEMREF LockHandle(TW_HANDLE handle);

private:
  std::filesystem::path folder_;
  std::filesystem::path sourceFolder_;
  std::filesystem::path installed_;
  std::filesystem::path acquireFolder_;
  std::filesystem::path managerPath_;
  void* manager_ = nullptr;
  void* source_ = nullptr;
  DSMENTRYPROC dsmEntry_ = nullptr;
  DSENTRYPROC dsEntry_ = nullptr;
  int (*stateProbe_)() = nullptr;
  TW_ENTRYPOINT entryPoint_{};
  std::vector<std::unique_ptr<Application>> applications_;
  int staged_ = 0;
};

// Runs a program without a shell and gives its exit code (-1 when it could not be started or
// ran past the time-out); its output, standard error included, goes to output when given.
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr);
