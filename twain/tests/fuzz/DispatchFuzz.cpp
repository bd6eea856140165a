// Feeds the dispatcher, inside the target, the triplet sequences of the input; its acquisition
// takes an image described by each record's payload.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "testing/FuzzTarget.h"
#include "twain/CTwainDispatcher.h"
#include "twain/tests/fuzz/TripletRecords.h"

namespace {

size_t ThreadCount()
{
  std::error_code ec;
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++count;
  return count;
}

// The acquisition thread is detached and tells of its end before it leaves: wait until it is
// gone, so that the leak check after an input never sees a thread half way out (whose
// thread-local blocks it would count as leaked).
void AwaitThreadsGone(size_t count)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ThreadCount() > count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

class FuzzDispatcher : public CTwainDispatcher
{
public:
  ~FuzzDispatcher() override { WaitForAcquisition(); }

  TW_UINT16 Acquire(TW_HANDLE /*parent*/, PendingImageList& images) override
  {
    if (image_.size() >= 6 && (image_[0] & 1) != 0) {
      const int32_t width = 1 + image_[1] % 8;
      const int32_t height = 1 + image_[2] % 8;
      const uint32_t planes = (image_[3] & 1) != 0 ? 3 : 1;
      const uint32_t bits = image_[4] % 3 == 0 ? 8 : image_[4] % 3 == 1 ? 12 : 16;
      PendingImage entry;
      entry.image = std::make_unique<VXImage>();
      if (entry.image->Allocate(width, height, planes, bits, 0)) {
        for (uint32_t p = 0; p < planes; ++p) {
          std::memset(entry.image->GetPlanePtr(p), image_[5],
                      static_cast<size_t>(entry.image->GetStride()) * height);
        }
        entry.pixelSpacing = static_cast<float>(image_[5]) / 16.0f;
        images.push_back(std::move(entry));
      }
    }
    return images.empty() ? 1 : 0;
  }

  std::vector<uint8_t> image_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const size_t threads = ThreadCount();
  FuzzDispatcher dispatcher;
  TW_IDENTITY application{};
  application.Id = 7;
  velor::twainfuzz::SendTripletRecords(
      data, size, application,
      [&](TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 type, TW_UINT16 message,
          TW_MEMREF argument) {
        const TW_UINT16 result = dispatcher.Dispatch(origin, group, type, message, argument);
        // One acquisition at a time, so that a run replays the same way.
        dispatcher.WaitForAcquisition();
        AwaitThreadsGone(threads);
        return result;
      },
      [&](const uint8_t* payload) { dispatcher.image_.assign(payload, payload + 8); });
  return 0;
}
