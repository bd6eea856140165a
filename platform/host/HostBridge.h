#pragma once

#include <cstdint>
#include <string>

#include "bridge/records/HostRecords.h"
#include "platform/win32/Module.h"

// The bridge library as the imaging host sees it: loaded by path, its exports bound by name.
namespace velor::host {

class HostBridge
{
public:
  HostBridge() = default;
  ~HostBridge();
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;

  // False when the library does not load or lacks an export; Error() says why.
  bool Load(const std::string& path);
  bool IsLoaded() const { return module_ != nullptr; }
  const std::string& Error() const { return error_; }

  int32_t Open(void* window, const char* text = "", int32_t value = 0) const;
  int32_t Close() const;
  int32_t PrepareAcquisition(const SHOST_PATIENT_PARAM* patient) const;
  const velor::bridge::VersionNode* GetVersion() const;
  void FreeVersion() const;

private:
  using OpenFunction = int32_t (*)(void*, const char*, int32_t);
  using CloseFunction = int32_t (*)();
  using PrepareFunction = int32_t (*)(const SHOST_PATIENT_PARAM*);
  using GetVersionFunction = velor::bridge::VersionNode* (*)();
  using FreeVersionFunction = void (*)();

  win32::ModuleHandle module_ = nullptr;
  OpenFunction open_ = nullptr;
  CloseFunction close_ = nullptr;
  PrepareFunction prepare_ = nullptr;
  GetVersionFunction getVersion_ = nullptr;
  FreeVersionFunction freeVersion_ = nullptr;
  std::string error_;
};

} // namespace velor::host
