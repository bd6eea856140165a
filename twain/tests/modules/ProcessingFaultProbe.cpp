// One more export of the probe source module: makes the processing of every acquired image throw,
// as an allocation that fails on a large image or a broken filter would.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <new>
#include <stdexcept>
#include <string>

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

} // namespace

// 0: the processing runs as usual; 1: it throws std::bad_alloc; 2: std::runtime_error.
extern "C" __attribute__((visibility("default"))) void TestFailProcessing(int kind)
{
  velor::twain::SetBeforeImageProcessingForTesting(kind == 1   ? &ThrowBadAlloc
                                                   : kind == 2 ? &ThrowError
                                                               : nullptr);
}
