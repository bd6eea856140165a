#pragma once

// The outside libraries (TinyXML, DCMTK) and the containers filled around calls into the C ones
// (libpng, libtiff, minizip) throw on hostile input: std::bad_alloc or std::length_error for a
// size taken from a file, a toolkit's own std::out_of_range. Callers expect a failure answer, and
// no exception may unwind through a C library's frames from one of our callbacks: each entry
// point that reaches such a library runs its body through Guarded.

#include <utility>

namespace velor::core {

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

} // namespace velor::core
