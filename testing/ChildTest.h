#pragma once

#include <functional>
#include <string>

namespace velor::testing {

// A test program that runs itself again as a child process names the child's work in an
// environment variable. Set, it registers one test, suite.name, that runs body with the
// variable's value (the parent starts the child with --gtest_filter=suite.*). Call it while the
// program's statics are made; it returns whether it registered.
bool RegisterChildTest(const char* variable, const char* suite, const char* name,
                       std::function<void(const std::string& mode)> body);

} // namespace velor::testing
