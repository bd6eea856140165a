// Counts the toolkit's list steps by standing in front of DcmList::seek, which every walk along a
// list of elements or items goes through: the program's own definition comes first for the
// toolkit's calls into its shared library, and hands each call on to the toolkit's own.
#include "platform/dcmacc/tests/scan/ToolkitListSteps.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dclist.h>
#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<uint64_t> gSteps{0};

using Seek = DcmObject* (*)(DcmList*, E_ListPos);

Seek ToolkitSeek()
{
  static const Seek seek = reinterpret_cast<Seek>(dlsym(RTLD_NEXT, "_ZN7DcmList4seekE9E_ListPos"));
  return seek;
}

} // namespace

// Seen by the toolkit's library, whatever the build hides by default.
__attribute__((visibility("default"))) DcmObject* DcmList::seek(E_ListPos pos)
{
  gSteps.fetch_add(1, std::memory_order_relaxed);
  return ToolkitSeek()(this, pos);
}

namespace velor::dcmacc::test {

uint64_t ToolkitListSteps()
{
  return ToolkitSeek() != nullptr ? gSteps.load(std::memory_order_relaxed) : 0;
}

} // namespace velor::dcmacc::test
