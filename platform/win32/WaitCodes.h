#pragma once

#include <cstdint>

// The codes that every Windows wait and exit status shares: events, threads and processes.
namespace win32 {

inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;
// The exit code of a thread or process that is still running.
inline constexpr uint32_t STILL_ACTIVE = 259;

enum WaitResult : uint32_t
{
  WAIT_OBJECT_0 = 0,
  WAIT_TIMEOUT = 258,
  WAIT_FAILED = 0xFFFFFFFFu,
};

} // namespace win32
