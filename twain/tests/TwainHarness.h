#pragma once

#include <cstdint>
#include <filesystem>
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
  // modulePath: the source module to install in the manager's folder.
  explicit TwainHarness(const std::filesystem::path& modulePath);
  ~TwainHarness();
  TwainHarness(const TwainHarness&) = delete;
  TwainHarness& operator=(const TwainHarness&) = delete;

  // One application identity with its own manager session.
  struct Application
  {
    TW_IDENTITY identity{};
    TW_IDENTITY source{};
    bool sourceOpen = false;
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
  TW_UINT16 Enable(Application& application);
  TW_UINT16 Disable(Application& application);
  int PendingCount(Application& application);

  // Messages the manager delivered to the callback of an application, in order.
  std::vector<TW_UINT16> MessagesFor(const Application& application) const;

  // Images for the staged source's next acquisition: 8 or 16 bits per sample, 1 or 3 planes,
  // samples interleaved per pixel, with a pixel spacing in millimetres.
  void StageImage(int width, int height, int planes, int maxValue,
                  const std::vector<uint16_t>& samples, float spacing = 0.25f);

  const std::filesystem::path& Folder() const { return folder_; }
  void FreeHandle(TW_HANDLE handle);
  TW_MEMREF LockHandle(TW_HANDLE handle);

private:
  std::filesystem::path folder_;
  std::filesystem::path sourceFolder_;
  std::filesystem::path acquireFolder_;
  void* manager_ = nullptr;
  void* source_ = nullptr;
  DSMENTRYPROC dsmEntry_ = nullptr;
  DSENTRYPROC dsEntry_ = nullptr;
  int (*stateProbe_)() = nullptr;
  TW_ENTRYPOINT entryPoint_{};
  std::vector<std::unique_ptr<Application>> applications_;
  int staged_ = 0;
};

// Builds a fresh temporary folder for one test.
std::filesystem::path MakeTestFolder(const std::string& tag);
// Runs a command line and returns its exit status; output goes to outputPath when given.
int RunCommand(const std::string& command, std::string* output = nullptr);
