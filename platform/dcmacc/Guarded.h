#pragma once

// The access library is called through C entry points by hosts that cannot take a C++ exception:
// the toolkit throws on some malformed files (std::out_of_range from its parser), and any step
// may run out of memory. An exception becomes the call's failure answer instead of ending the
// host.

#include <utility>

namespace velor::dcmacc {

template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept
{
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

} // namespace velor::dcmacc
