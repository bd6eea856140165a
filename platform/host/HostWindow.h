#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/Window.h"

// The host's main window: it takes the bridge's messages, saves every result it receives and
// frees the blocks it now owns.
//
// In the output folder, result n (from 1) is saved as
//   result_<n>.record  the result record's bytes as received (416 bytes for computed radiography)
//   result_<n>.image   "width height samples bits" of the SImage record
//   result_<n>.raw     the pixel buffer (width x height x samples samples of 1, 2 or 4 bytes)
// and every message as one line of messages.txt: "0x721 result <n>", "0x721 end" (no records),
// "0x722 <code>".
namespace velor::host {

class HostWindow
{
public:
  static constexpr uint32_t kResultMessage = 0x721;
  static constexpr uint32_t kErrorMessage = 0x722;
  static constexpr size_t kResultRecordSize = 416;

  explicit HostWindow(std::filesystem::path outputFolder);

  void* Handle() const { return window_.Handle(); }
  const std::vector<std::string>& Messages() const { return messages_; }
  int32_t Results() const { return results_; }

private:
  win32::WindowResult OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void SaveResult(const void* record, const void* image);
  void Record(const std::string& line);

  std::filesystem::path output_;
  std::vector<std::string> messages_;
  int32_t results_ = 0;
  win32::Window window_;
};

} // namespace velor::host
