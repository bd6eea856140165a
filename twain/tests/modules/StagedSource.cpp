// A data source for the tests: the production dispatcher whose acquisition takes the images a
// test has staged as PGM/PPM files in the folder named by VELOR_TEST_ACQUIRE_DIR, in name order,
// and deletes each file it took, as the real acquisition deletes the plug-ins' files. A comment
// line "# spacing <mm>" sets the pixel spacing. Nothing else differs from TwainSource.ds, except
// that with VELOR_TEST_ENDLESS_SOURCE set it plays a broken source whose pending count never
// falls: every end of transfer finds one more image, and with VELOR_TEST_ACQUIRE_DELAY_MS set
// each acquisition first waits that many milliseconds.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"
#include "twain/CTwainDispatcher.h"

namespace {

bool ReadToken(std::istream& in, std::string& token, float& spacing)
{
  token.clear();
  char c = 0;
  while (in.get(c)) {
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
      std::istringstream words(comment);
      std::string key;
      float value = 0.0f;
      if (words >> key >> value && key == "spacing") {
        spacing = value;
      }
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!token.empty()) {
        return true;
      }
      continue;
    }
    token.push_back(c);
  }
  return !token.empty();
}

bool LoadPnm(const std::filesystem::path& path, PendingImage& entry)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic, width, height, maxValue;
  float spacing = 0.25f;
  if (!ReadToken(in, magic, spacing) || !ReadToken(in, width, spacing) ||
      !ReadToken(in, height, spacing) || !ReadToken(in, maxValue, spacing)) {
    return false;
  }
  const uint32_t planes = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  const int32_t w = std::atoi(width.c_str());
  const int32_t h = std::atoi(height.c_str());
  const int32_t maximum = std::atoi(maxValue.c_str());
  if (planes == 0 || w <= 0 || h <= 0 || maximum <= 0 || maximum > 65535) {
    return false;
  }
  uint32_t bits = 1;
  while ((1 << bits) - 1 < maximum) {
    ++bits;
  }
  const uint32_t sampleBytes = maximum > 255 ? 2 : 1;
  auto image = std::make_unique<VXImage>();
  if (!image->Allocate(w, h, planes, bits, 0)) {
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(w) * planes * sampleBytes);
  for (int32_t y = 0; y < h; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()))) {
      return false;
    }
    for (uint32_t p = 0; p < planes; ++p) {
      uint8_t* target = image->GetPlanePtr(p) + static_cast<ptrdiff_t>(y) * image->GetStride();
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* sample = row.data() + (static_cast<size_t>(x) * planes + p) * sampleBytes;
        if (sampleBytes == 1) {
          target[x] = sample[0];
        } else {
          const uint16_t value = static_cast<uint16_t>((sample[0] << 8) | sample[1]);
          reinterpret_cast<uint16_t*>(target)[x] = value;
        }
      }
    }
  }
  entry.image = std::move(image);
  entry.pixelSpacing = spacing;
  return true;
}

class StagedDispatcher : public CTwainDispatcher
{
public:
  ~StagedDispatcher() override { WaitForAcquisition(); }

  TW_UINT16 Acquire(TW_HANDLE /*parent*/, PendingImageList& images) override
  {
    // A scan that takes its time, as the plate scanners do.
    if (const char* delay = std::getenv("VELOR_TEST_ACQUIRE_DELAY_MS")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    }
    const char* folder = std::getenv("VELOR_TEST_ACQUIRE_DIR");
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (folder != nullptr) {
      for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        if (item.is_regular_file()) {
          files.push_back(item.path());
        }
      }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      PendingImage entry;
      if (LoadPnm(file, entry)) {
        images.push_back(std::move(entry));
      }
      std::filesystem::remove(file, error);
    }
    return images.empty() ? 1 : 0;
  }
};

StagedDispatcher theDispatcher;

} // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
         TW_MEMREF data)
{
  try {
    if (std::getenv("VELOR_TEST_ENDLESS_SOURCE") != nullptr && dataGroup == DG_CONTROL &&
        dataArgumentType == DAT_PENDINGXFERS && message == MSG_ENDXFER) {
      PendingImage entry;
      entry.image = std::make_unique<VXImage>();
      if (entry.image->Allocate(1, 1, 1, 8, 0)) {
        theDispatcher.GetPendingImages().push_back(std::move(entry));
      }
    }
    return theDispatcher.Dispatch(origin, dataGroup, dataArgumentType, message, data);
  } catch (...) {
    return TWRC_FAILURE;
  }
}

// Lets the tests see the state that the TWAIN calls only show through their results.
extern "C" __attribute__((visibility("default"))) int TestSourceState()
{
  return theDispatcher.GetState();
}
