// Any bytes as a hive file: parsing either fails with a reason or gives a hive whose written
// form parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/RegistryHive.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  win32::RegistryHive hive;
  std::string error;
  if (!hive.Parse(text, "HKEY_CURRENT_USER", error)) {
    if (error.empty())
      std::abort();
    return 0;
  }
  const std::string written = hive.Serialize("HKEY_CURRENT_USER");
  win32::RegistryHive again;
  if (!again.Parse(written, "HKEY_CURRENT_USER", error) ||
      again.Serialize("HKEY_CURRENT_USER") != written)
    std::abort();
  return 0;
}
