#pragma once

// Exceptions stop at the entry points that reach an outside library. The access library is
// called through C entry points by hosts that cannot take a C++ exception, and the toolkits
// beneath it and beneath the foundations (DCMTK, TinyXML, and the containers filled around calls
// into libpng, libtiff or minizip) throw on hostile input: std::bad_alloc or std::length_error
// for a size taken from a file, a toolkit's own std::out_of_range. No exception may unwind
// through a C library's frames from one of our callbacks either. Each such entry point runs its
// body through Guarded, and an exception becomes the call's failure answer.
//
// The one definition for the whole tree: this folder sits below foundations/core, which
// re-exports it as velor::core::Guarded.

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

// For a callback that answers nothing: the exception is dropped where the library called us.
template <class Body>
void Guarded(Body&& body) noexcept
{
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

} // namespace velor::dcmacc
