// Feeds the data source module, through DS_Entry as a manager calls it, the triplet sequences of
// the input.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "testing/FuzzTarget.h"
#include "twain/tests/fuzz/TripletRecords.h"

namespace {

// The module as a manager loads it, once per process. The staged test source acquires the
// images of VELOR_TEST_ACQUIRE_DIR, which is left unset: every acquisition finds nothing.
DSENTRYPROC ModuleEntry()
{
  static DSENTRYPROC entry = [] {
    setenv("VELOR_SYSTEM_ROOT", VELOR_FUZZ_ROOT, 1);
    unsetenv("VELOR_TEST_ACQUIRE_DIR");
    void* module = dlopen(VELOR_FUZZ_MODULE, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? reinterpret_cast<DSENTRYPROC>(dlsym(module, "DS_Entry")) : nullptr;
  }();
  return entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const DSENTRYPROC entry = ModuleEntry();
  if (entry == nullptr) {
    return 0;
  }
  TW_IDENTITY application{};
  application.Id = 7;
  velor::twainfuzz::SendTripletRecords(data, size, application, entry, [](const uint8_t*) {});
  // The module keeps its state between inputs: leave it closed.
  TW_USERINTERFACE userInterface{};
  entry(&application, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
  entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
  return 0;
}
