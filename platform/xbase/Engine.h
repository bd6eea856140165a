#pragma once

namespace xbase {

enum class Access
{
  Shared,
  Exclusive,
};

// The engine context: the options every table opened through it takes, and the last error of a
// create or an open.
class Engine
{
public:
  Access AccessMode() const { return access_; }
  void SetAccessMode(Access access) { access_ = access; }
  int ErrorCode() const { return errorCode_; }
  void SetErrorCode(int code) { errorCode_ = code; }

private:
  Access access_ = Access::Shared;
  int errorCode_ = 0;
};

} // namespace xbase
