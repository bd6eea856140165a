#pragma once

// Why an operation refused its input, for the functions of the acquired-image road that used to
// answer a bare false: a code a caller may branch on and a fixed text that names the check that
// failed. It allocates nothing, so it can be returned from anywhere, also when memory ran out.

#include <cstdint>

namespace velor::core {

#define VELOR_STATUS_CODES(X)                                                                      \
  X(Ok)                                                                                            \
  X(Truncated)   /* the data ends before what it announces */                                      \
  X(Malformed)   /* the bytes break the format's rules */                                          \
  X(Unsupported) /* well formed, but a kind this system does not handle */                         \
  X(TooLarge)    /* a size beyond the bounds the system accepts */                                 \
  X(OutOfMemory)                                                                                   \
  X(Io)       /* the file cannot be opened, read or measured */                                    \
  X(Internal) /* a state the caller should not have reached (missing tools, wrong order) */

enum class StatusCode : uint8_t
{
#define VELOR_STATUS_CODE_ENUM(name) name,
  VELOR_STATUS_CODES(VELOR_STATUS_CODE_ENUM)
#undef VELOR_STATUS_CODE_ENUM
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
#define VELOR_STATUS_CODE_NAME(name)                                                               \
  case StatusCode::name:                                                                           \
    return #name;
      VELOR_STATUS_CODES(VELOR_STATUS_CODE_NAME)
#undef VELOR_STATUS_CODE_NAME
    }
    return "Unknown";
  }

private:
  StatusCode code_ = StatusCode::Ok;
  const char* text_ = "";
};

} // namespace velor::core
