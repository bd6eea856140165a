/*
 * Turns an environment variable into one gtest case: the variable's value is copied into a
 * factory, from which gtest makes the ChildTest that hands it to body.
 */
#include "testing/ChildTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace velor::testing {

namespace {

class ChildTest : public ::testing::Test
{
public:
  ChildTest(std::function<void(const std::string&)> body, std::string mode)
      : body_(std::move(body)), mode_(std::move(mode))
  {
  }
  void TestBody() override { body_(mode_); }

private:
  std::function<void(const std::string&)> body_;
  std::string mode_;
};

} // namespace

bool RegisterChildTest(const char* variable, const char* suite, const char* name,
                       std::function<void(const std::string& mode)> body)
{
  // Only an unset variable gives null; one set to an empty string still registers the test.
  const char* mode = std::getenv(variable);
  if (mode == nullptr)
    return false;
  ::testing::RegisterTest(suite, name, nullptr, nullptr, __FILE__, __LINE__,
                          [body = std::move(body), run = std::string(mode)]() -> ::testing::Test* {
                            // body is copied, not moved, so the factory can make another test when
                            // gtest repeats the run; gtest deletes each one.
                            return new ChildTest(body, run);
                          });
  return true;
}

} // namespace velor::testing
