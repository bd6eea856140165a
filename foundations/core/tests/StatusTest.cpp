#include "foundations/core/Status.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using velor::core::Status;
using velor::core::StatusCode;

// Traces print the code by name: every code has its own, and a default status is the success.
TEST(StatusTest, EveryCodeHasItsOwnNameAndTheDefaultIsOk)
{
  constexpr StatusCode kCodes[] = {
      StatusCode::Ok,       StatusCode::Truncated,   StatusCode::Malformed, StatusCode::Unsupported,
      StatusCode::TooLarge, StatusCode::OutOfMemory, StatusCode::Io,        StatusCode::Internal};
  std::set<std::string> names;
  for (const StatusCode code : kCodes) {
    const std::string name = Status::NameOf(code);
    EXPECT_NE(name, "Unknown");
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  static_assert(Status().IsOk() && Status::Ok().IsOk());
  static_assert(!Status(StatusCode::Truncated, "cut").IsOk());
  EXPECT_STREQ(Status().Text(), "");
  EXPECT_STREQ(Status(StatusCode::Io, "gone").CodeName(), "Io");
}

} // namespace
