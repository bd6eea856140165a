// A module holding the library loader, as a plug-in does: what it loads by a bare name is
// looked for in this module's own folder when the system search fails.
#include <cstring>

#include "foundations/core/ExternalLibrary.h"

extern "C" int ProbeLoad(const char* name, char* path, int size);

extern "C" __attribute__((visibility("default"))) int ProbeLoad(const char* name, char* path,
                                                                int size)
{
  ExternalLibrary library;
  if (!library.Load(name))
    return 0;
  using Answer = int (*)();
  auto answer = reinterpret_cast<Answer>(library.GetFunction("VelorCoreTestAnswer"));
  std::strncpy(path, library.Path().c_str(), static_cast<size_t>(size) - 1);
  path[size - 1] = 0;
  return answer != nullptr ? answer() : -1;
}
