// Every exception stops at a guarded entry point, not only the standard ones: the toolkits beneath
// throw their own types too, and a throw of any other type must not reach a C caller either.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/dcmacc/Guarded.h"

namespace velor::dcmacc {
namespace {

struct ToolkitError // derives from nothing, as some libraries' exceptions do
{
  int code;
};

struct Thrower
{
  const char* name;
  void (*raise)();
};

const Thrower kThrowers[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }},
    {"out_of_range", [] { throw std::out_of_range("item"); }},
    {"length_error", [] { throw std::length_error("size"); }},
    {"a type of its own", [] { throw ToolkitError{7}; }},
    {"an int", [] { throw 1; }},
    {"a text", [] { throw "text"; }},
};

TEST(Guarded, AnyExceptionBecomesTheFailureAnswer)
{
  for (const Thrower& thrower : kThrowers) {
    SCOPED_TRACE(thrower.name);
    EXPECT_EQ(Guarded(-5,
                      [&] {
                        thrower.raise();
                        return 3;
                      }),
              -5);
    bool ranToTheThrow = false;
    Guarded([&] {
      ranToTheThrow = true;
      thrower.raise();
    });
    EXPECT_TRUE(ranToTheThrow);
  }
}

TEST(Guarded, ResultsPassThroughWithoutException)
{
  EXPECT_EQ(Guarded(-5, [] { return 3; }), 3);
  EXPECT_EQ(Guarded(std::string("failed"), [] { return std::string("read"); }), "read");
  int runs = 0;
  Guarded([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace velor::dcmacc
