#include "foundations/core/TraceLog.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceLogTest, FormatterReturnsTheText)
{
  EXPECT_EQ(VX_TRACE(TraceLog::ERROR)("value %d", 7), "value 7");
}

} // namespace
