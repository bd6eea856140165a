// More exports of the probe source module: makes the processing of every acquired image throw, as
// an allocation that fails on a large image or a broken filter would; holds the scan thread at the
// start of the acquisition until the application has given it up; begins the process's exit once
// an enable has loaded the plug-ins.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/win32/ExitGate.h"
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

void (*gExitProcess)() = nullptr;

// Another thread exits, and the loading ends only once the exit has begun (ten seconds at most):
// the enable then meets the exit right after its loading.
void ExitOnceLoaded()
{
  std::thread(gExitProcess).detach();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!win32::ExitGate::Closing() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// The next enable, once it has loaded the plug-ins, calls exitProcess on another thread and
// goes on once the exit has begun.
extern "C" __attribute__((visibility("default"))) void TestExitOnceLoaded(void (*exitProcess)())
{
  gExitProcess = exitProcess;
  velor::twain::SetAfterLoadingForTesting(exitProcess != nullptr ? &ExitOnceLoaded : nullptr);
}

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
