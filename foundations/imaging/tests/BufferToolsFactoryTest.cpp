// The process-wide kernel instance: creation, reuse, replacement by kind, and identity.

#include <gtest/gtest.h>

#include <string>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/BufferToolsGeneric.h"

namespace {

TEST(BufferToolsFactoryTest, InstanceIsKeptAndReplacedByKind)
{
  BufferTools* first = GetBufferToolsInstance(3, false);
  ASSERT_NE(first, nullptr);
  // The faster kinds are not in this build: asking for them downgrades to the generic kind.
  EXPECT_EQ(first->TypeId(), 0);
  EXPECT_EQ(GetBufferToolsInstance(3, false), first);
  EXPECT_EQ(CreateBufferToolsInstance(-1, false), first) << "out of range keeps the instance";
  EXPECT_EQ(CreateBufferToolsInstance(0, false), first) << "same kind keeps the instance";

  BufferTools* asked = CreateBufferToolsInstance(2, false);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->TypeId(), 0);
  EXPECT_EQ(CreateBufferToolsInstance(3, true), asked);
}

TEST(BufferToolsFactoryTest, KindsAndIdentity)
{
  BufferTools* generic = NewBufferToolsByType(0, false);
  ASSERT_NE(generic, nullptr);
  EXPECT_STREQ(generic->Description(), "Generic C BufferTools library 0.1");
  EXPECT_STREQ(generic->ShortName(), "Generic C");
  EXPECT_STREQ(generic->Linkage(), "Static Lib");
  EXPECT_TRUE(generic->IsAvailable());
  delete generic; // a fresh instance is the caller's
  EXPECT_EQ(NewBufferToolsByType(7, false), nullptr);
  EXPECT_EQ(NewBufferToolsByType(-1, false), nullptr);
}

TEST(BufferToolsFactoryTest, ProcessorFeaturesAreStable)
{
  const bool mmx = IsMmxPresent();
  EXPECT_EQ(IsMmxPresent(), mmx);
  EXPECT_TRUE(mmx) << "every x86-64 processor has MMX";
  const bool sse = IsSseIntegerPresent();
  EXPECT_EQ(IsSseIntegerPresent(), sse);
  EXPECT_TRUE(sse) << "every x86-64 processor has SSE";
}

} // namespace
