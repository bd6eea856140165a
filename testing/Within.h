#pragma once

#include <chrono>
#include <thread>

namespace velor::testing {

// Whether the condition comes true within the limit, looked at every few milliseconds.
template <typename Condition>
bool Within(std::chrono::milliseconds limit, Condition condition)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

} // namespace velor::testing
