// Loads one module of each form (and a second of the full form) into this process, as the data
// source and a plug-in are loaded into one imaging application, and checks that each answers
// from its own dictionary.
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

struct ModuleCloser
{
  void operator()(void* handle) const { dlclose(handle); }
};
using ModuleHandle = std::unique_ptr<void, ModuleCloser>;

using LookupFunction = int32_t (*)(uint32_t, char*, uint32_t);
using InstanceFunction = const void* (*)();
using CountFunction = uint32_t (*)();

struct Probe
{
  explicit Probe(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
  {
    if (!handle) {
      ADD_FAILURE() << dlerror();
      return;
    }
    lookup = reinterpret_cast<LookupFunction>(dlsym(handle.get(), "DictionaryProbeLookup"));
    instance = reinterpret_cast<InstanceFunction>(dlsym(handle.get(), "DictionaryProbeInstance"));
    count = reinterpret_cast<CountFunction>(dlsym(handle.get(), "DictionaryProbeEntryCount"));
  }

  bool Ready() const { return lookup && instance && count; }

  std::string NameOf(uint32_t tag) const
  {
    char name[64];
    lookup(tag, name, sizeof name);
    return name;
  }

  ModuleHandle handle;
  LookupFunction lookup = nullptr;
  InstanceFunction instance = nullptr;
  CountFunction count = nullptr;
};

TEST(DicomDictionaryModules, EachModuleKeepsItsOwnForm)
{
  // The plug-in form first, so a full-form module loaded later cannot be the first definition.
  Probe plugin(DICOMDICT_PROBE_PLUGIN);
  Probe full(DICOMDICT_PROBE_FULL);
  Probe fullAgain(DICOMDICT_PROBE_FULL_AGAIN);
  ASSERT_TRUE(plugin.Ready() && full.Ready() && fullAgain.Ready());

  const uint32_t customData = MakeDicomTag(0x0009, 0x11A0);
  const uint32_t holderPosition = MakeDicomTag(0x0009, 0x117C);
  EXPECT_EQ(full.lookup(customData, nullptr, 0), 2140);
  EXPECT_EQ(full.NameOf(customData), "Solvex Custom Data");
  EXPECT_EQ(plugin.lookup(customData, nullptr, 0), 2135);
  EXPECT_EQ(plugin.NameOf(customData), "Solvex Processings");
  EXPECT_EQ(full.lookup(holderPosition, nullptr, 0), 2145);
  EXPECT_EQ(plugin.lookup(holderPosition, nullptr, 0), 2142);
  EXPECT_EQ(plugin.lookup(MakeDicomTag(0x0009, 0x111E), nullptr, 0), 0);
  EXPECT_EQ(full.count(), 2146u);
  EXPECT_EQ(plugin.count(), 2143u);
  EXPECT_EQ(fullAgain.count(), 2146u);

  // Separate objects: no module shares another's dictionary or this program's.
  const void* own = &DicomDictionary::Instance();
  EXPECT_NE(full.instance(), plugin.instance());
  EXPECT_NE(full.instance(), fullAgain.instance());
  EXPECT_NE(full.instance(), own);
  EXPECT_NE(plugin.instance(), own);
  EXPECT_EQ(DicomDictionary::GetAttributeByTag(customData).name, "Solvex Custom Data");
}

} // namespace
