/*
 * Receives the bridge's window messages, writes each result to numbered files and logs one line
 * per message. OnMessage tells the messages apart and hands results to SaveResult, which saves
 * first and frees afterwards. The sender passes ownership of its memory blocks with the message
 * and must not touch them again.
 */
#include "platform/host/HostWindow.h"

#include <fstream>

#include "bridge/records/HostRecords.h"
#include "platform/win32/MemoryHandle.h"

namespace velor::host {
namespace {

// Rounds up to whole storage units: 8 bits take one byte, 12 bits two, 24 bits four.
size_t BytesPerSample(int32_t bits)
{
  if (bits <= 8)
    return 1;
  return bits <= 16 ? 2 : 4;
}

// Undoes the sender's lock before freeing; null is skipped, as either block of a result may be
// absent.
void FreeBlock(const void* block)
{
  if (block != nullptr) {
    win32::UnlockMemory(const_cast<void*>(block));
    win32::FreeMemory(const_cast<void*>(block));
  }
}

} // namespace

// The window is declared as the last member, so the folder, the list and the counter exist before
// its callback can use them.
HostWindow::HostWindow(std::filesystem::path outputFolder)
    : output_(std::move(outputFolder)),
      window_([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return OnMessage(message, wParam, lParam);
      })
{
  std::error_code ec;
  std::filesystem::create_directories(output_, ec);
}

void HostWindow::Record(const std::string& line)
{
  messages_.push_back(line);
  std::ofstream(output_ / "messages.txt", std::ios::app) << line << "\n";
}

win32::WindowResult HostWindow::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  if (message == kResultMessage) {
    // Only two zeros mean the end; a message with just one of the blocks is still a result.
    if (wParam == 0 && lParam == 0) {
      Record("0x721 end");
    } else {
      SaveResult(reinterpret_cast<const void*>(wParam), reinterpret_cast<const void*>(lParam));
    }
    return 1;
  }
  if (message == kErrorMessage) {
    Record("0x722 " + std::to_string(lParam));
    return 1;
  }
  return 0;
}

void HostWindow::SaveResult(const void* record, const void* imageBlock)
{
  ++results_;
  const std::string base = "result_" + std::to_string(results_);
  if (record != nullptr) {
    std::ofstream(output_ / (base + ".record"), std::ios::binary)
        .write(static_cast<const char*>(record), kResultRecordSize);
  }
  if (imageBlock != nullptr) {
    const auto* image = static_cast<const SImage*>(imageBlock);
    std::ofstream(output_ / (base + ".image"))
        << image->width << " " << image->height << " " << image->samplesPerPixel << " "
        << image->bitsPerSample << "\n";
    if (image->pixels != nullptr) {
      // The cast makes the whole product size_t. An image of 3 x 2 with one 12-bit sample per
      // pixel gives 3 * 2 * 1 * 2 = 12 bytes.
      const size_t size = static_cast<size_t>(image->width) * image->height *
                          image->samplesPerPixel * BytesPerSample(image->bitsPerSample);
      std::ofstream(output_ / (base + ".raw"), std::ios::binary)
          .write(static_cast<const char*>(image->pixels), static_cast<std::streamsize>(size));
    }
    // The pixels go first, because their address is stored inside the image block freed next.
    FreeBlock(image->pixels);
  }
  FreeBlock(imageBlock);
  FreeBlock(record);
  Record("0x721 result " + std::to_string(results_));
}

} // namespace velor::host
