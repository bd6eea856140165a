#pragma once

#include <chrono>

// Tests shorten the exit gate's longest wait for counted work (ten seconds), so that a child
// process shows at once whether the gate gives up.
namespace win32 {

void SetLongestExitWaitForTesting(std::chrono::milliseconds wait);

} // namespace win32
