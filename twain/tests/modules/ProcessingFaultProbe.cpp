// More exports of the probe source module: makes the processing of every acquired image throw, as
// an allocation that fails on a large image or a broken filter would; holds the scan thread at the
// start of the acquisition until the application has given it up.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "pluginhost/AcquisitionStop.h"
#include "twain/core/CDSCoreTestHooks.h"

namespace {

void ThrowBadAlloc(const std::string&)
{
  throw std::bad_alloc();
}

void ThrowError(const std::string& path)
{
  throw std::runtime_error("processing failed on " + path);
}

// Until the stop is asked (ten seconds at most).
void HoldUntilGivenUp()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!velor::pluginhost::AcquisitionsStopped() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// 0: the processing runs as usual; 1: it throws std::bad_alloc; 2: std::runtime_error.
extern "C" __attribute__((visibility("default"))) void TestFailProcessing(int kind)
{
  velor::twain::SetBeforeImageProcessingForTesting(kind == 1   ? &ThrowBadAlloc
                                                   : kind == 2 ? &ThrowError
                                                               : nullptr);
}

// Non-zero: the next acquisitions begin only once the application has given them up.
extern "C" __attribute__((visibility("default"))) void TestHoldScanUntilGivenUp(int on)
{
  velor::twain::SetBeforeAcquisitionForTesting(on != 0 ? &HoldUntilGivenUp : nullptr);
}
