#include "foundations/core/IDataStream.h"

namespace VemraDental::DataModule {
// A stream reads or writes only when it says so.
bool IDataStream::Read(void*, const int32_t&)
{
  return false;
}

bool IDataStream::Write(const void*, const int32_t&)
{
  return false;
}
} // namespace VemraDental::DataModule
