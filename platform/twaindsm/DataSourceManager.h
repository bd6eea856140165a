#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"

// A TWAIN Data Source Manager with the ABI of the public Linux one: applications open it, list
// the "*.ds" sources of its folder, open them, send them triplets and receive their DAT_NULL
// messages through a registered callback or, without one, from DAT_EVENT on their next call.
class DataSourceManager
{
public:
  // The one manager, made on first use. It goes when the library is unloaded, or at exit once
  // every exit handler has run (EndInstance): an application may close its sources and the
  // manager from its own clean-up at exit, which runs after the library's exit handlers when the
  // application registered it before loading the library.
  static DataSourceManager& Instance();
  static void EndInstance();

  TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
                  TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data);

  // The folder the sources are loaded from: VELOR_TWAIN_DS_DIR, else the public manager's.
  static std::filesystem::path SourceFolder();

private:
  struct Library;
  struct Source
  {
    std::filesystem::path path;
    TW_IDENTITY identity{};
  };
  struct Session
  {
    std::shared_ptr<Library> library;
    TW_IDENTITY identity{};
    DSMENTRYPROC callback = nullptr;
    std::deque<TW_UINT16> messages;
  };
  struct Application
  {
    TW_IDENTITY identity{};
    TW_UINT16 conditionCode = TWCC_SUCCESS;
    std::vector<Source> sources;
    size_t nextSource = 0;
    std::map<TW_UINT32, Session> sessions;
  };

  DataSourceManager() = default;
  // The last reference to this library may be given up on another thread than the one that
  // used the manager last (a source's scan thread): what that thread did is seen through the
  // lock before the tables go.
  ~DataSourceManager() { std::lock_guard<std::recursive_mutex> guard(lock_); }

  // The manager's entry and memory functions, for DAT_ENTRYPOINT.
  static TW_ENTRYPOINT EntryPoint();

  // The lock is let go while a source or an application's callback runs: a source may send its
  // messages from a thread of its own while the application calls it (and waits for it).
  using Guard = std::unique_lock<std::recursive_mutex>;
  TW_UINT16 ManagerTriplet(Guard& guard, TW_IDENTITY* origin, TW_UINT32 dataGroup,
                           TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data);
  TW_UINT16 SourceTriplet(Guard& guard, TW_IDENTITY* origin, TW_IDENTITY* destination,
                          TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
                          TW_MEMREF data);
  TW_UINT16 FromSource(Guard& guard, TW_IDENTITY* origin, TW_IDENTITY* destination,
                       TW_UINT16 message);

  TW_UINT16 OpenManager(TW_IDENTITY* origin);
  TW_UINT16 CloseManager(Application& application);
  TW_UINT16 ListSource(Application& application, TW_UINT16 message, TW_IDENTITY* identity);
  TW_UINT16 OpenSource(Application& application, TW_IDENTITY* identity);
  TW_UINT16 CloseSource(Guard& guard, Application& application, TW_IDENTITY* identity);
  // A message of the source queued for an application without callback; with none queued the
  // event goes to the source, as the public manager does.
  TW_UINT16 ProcessEvent(Application& application, TW_IDENTITY* destination, TW_MEMREF data);

  std::vector<Source> ScanSources();
  std::shared_ptr<Library> LoadLibrary(const std::filesystem::path& path);
  bool HeldByOtherApplication(const Application& application,
                              const std::filesystem::path& path) const;
  Application* FindApplication(const TW_IDENTITY* identity);
  TW_UINT16 Fail(Application* application, TW_UINT16 conditionCode);

  std::recursive_mutex lock_;
  std::map<TW_UINT32, Application> applications_;
  std::map<std::filesystem::path, TW_UINT32> sourceIds_;
  std::map<std::filesystem::path, TW_IDENTITY> knownIdentities_;
  std::map<std::filesystem::path, std::weak_ptr<Library>> libraries_;
  // Sources left open by applications that closed the manager: loaded as long as the manager is.
  std::vector<std::shared_ptr<Library>> keptLoaded_;
  TW_UINT32 nextSourceId_ = 1000;
  // Status of calls that no open application could receive (unknown origins).
  TW_UINT16 conditionCode_ = TWCC_SUCCESS;
};
