// The data source and a plug-in loaded into one process each keep their own trace manager and
// their own DICOM dictionary (the source the full form, the plug-in the plug-in form), as two
// Windows modules do.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "foundations/core/TraceLog.h"

namespace {

using Singletons = void (*)(const void**, const void**, size_t*);

struct ModuleCloser
{
  void operator()(void* module) const { dlclose(module); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

struct Seen
{
  const void* trace = nullptr;
  const void* dictionary = nullptr;
  size_t attributes = 0;
};

Seen Ask(void* module, const char* name)
{
  Seen seen;
  auto probe = reinterpret_cast<Singletons>(dlsym(module, name));
  EXPECT_NE(probe, nullptr) << name;
  if (probe != nullptr)
    probe(&seen.trace, &seen.dictionary, &seen.attributes);
  return seen;
}

TEST(ModuleSeparationTest, SourceAndPluginKeepTheirOwnTraceManagerAndDictionary)
{
  Module source(dlopen(VELOR_TWAIN_SOURCE_PROBE, RTLD_NOW | RTLD_LOCAL));
  ASSERT_NE(source, nullptr) << dlerror();
  Module plugin(dlopen(VELOR_SCRIPTED_PLUGIN, RTLD_NOW | RTLD_LOCAL));
  ASSERT_NE(plugin, nullptr) << dlerror();

  const Seen inSource = Ask(source.get(), "TestSourceSingletons");
  const Seen inPlugin = Ask(plugin.get(), "TestPluginSingletons");
  ASSERT_NE(inSource.trace, nullptr);
  ASSERT_NE(inPlugin.trace, nullptr);
  EXPECT_NE(inSource.trace, inPlugin.trace);
  EXPECT_NE(inSource.trace, static_cast<const void*>(TraceLog::Manager::Instance()));
  EXPECT_NE(inPlugin.trace, static_cast<const void*>(TraceLog::Manager::Instance()));
  EXPECT_NE(inSource.dictionary, inPlugin.dictionary);
  // Each answers with its own form of the dictionary: the forms differ in the private block.
  EXPECT_GT(inSource.attributes, 2000u);
  EXPECT_GT(inPlugin.attributes, 2000u);
  EXPECT_NE(inSource.attributes, inPlugin.attributes);
  // The same module asked again gives the same objects.
  const Seen again = Ask(source.get(), "TestSourceSingletons");
  EXPECT_EQ(again.trace, inSource.trace);
  EXPECT_EQ(again.dictionary, inSource.dictionary);
}

} // namespace
