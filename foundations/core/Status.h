#pragma once

// Why an operation refused its input, for the functions of the acquired-image road that used to
// answer a bare false: a code a caller may branch on and a fixed text that names the check that
// failed. It allocates nothing, so it can be returned from anywhere, also when memory ran out.

#include <cstdint>

namespace velor::core {

enum class StatusCode : uint8_t
{
  Ok,
  Truncated,   // the data ends before what it announces
  Malformed,   // the bytes break the format's rules
  Unsupported, // well formed, but a kind this system does not handle
  TooLarge,    // a size beyond the bounds the system accepts
  OutOfMemory,
  Io,       // the file cannot be opened, read or measured
  Internal, // a state the caller should not have reached (missing tools, wrong order)
};

class [[nodiscard]] Status
{
public:
  constexpr Status() = default;
  // The text must outlive every copy: a string literal.
  constexpr Status(StatusCode code, const char* text) : code_(code), text_(text) {}

  static constexpr Status Ok() { return {}; }

  constexpr bool IsOk() const { return code_ == StatusCode::Ok; }
  constexpr StatusCode Code() const { return code_; }
  constexpr const char* Text() const { return text_; }
  // The code's own name ("Truncated" ...), for traces.
  constexpr const char* CodeName() const { return NameOf(code_); }

  static constexpr const char* NameOf(StatusCode code)
  {
    switch (code) {
    case StatusCode::Ok:
      return "Ok";
    case StatusCode::Truncated:
      return "Truncated";
    case StatusCode::Malformed:
      return "Malformed";
    case StatusCode::Unsupported:
      return "Unsupported";
    case StatusCode::TooLarge:
      return "TooLarge";
    case StatusCode::OutOfMemory:
      return "OutOfMemory";
    case StatusCode::Io:
      return "Io";
    case StatusCode::Internal:
      return "Internal";
    }
    return "Unknown";
  }

private:
  StatusCode code_ = StatusCode::Ok;
  const char* text_ = "";
};

} // namespace velor::core
