/*
 * Checks that ExternalLibrary finds libraries by their Windows-style names and frees what it
 * loaded. Whether a module is still in the process is asked of the system loader and not of the
 * class. The tests share one library file, so each has to leave it unloaded, or a later check for
 * its absence would fail.
 */
#include "foundations/core/ExternalLibrary.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

using namespace velor::core;

namespace {

const std::string kModuleDir = CORE_TEST_MODULE_DIR;
const std::string kLibrary = kModuleDir + "/VelorCoreTestLib.so";

bool IsResident(const std::string& path)
{
  // RTLD_NOLOAD gives a handle only if the module is already loaded. That handle counts as a
  // reference, so it is closed again, or the check itself would keep the module in memory.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr)
    return false;
  dlclose(handle);
  return true;
}

TEST(ExternalLibraryTest, LoadBindUnload)
{
  ExternalLibrary library;
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_FALSE(library.Unload()); // nothing loaded: nothing changes
  EXPECT_EQ(library.GetFunction("VelorCoreTestAnswer"), nullptr);
  EXPECT_FALSE(library.BindFunctions());

  const std::string name = kModuleDir + "/VelorCoreTestLib.DLL";
  ASSERT_TRUE(library.Load(name));
  // Name keeps the spelling that was asked for, while Path gives the .so file actually loaded for
  // the .DLL name.
  EXPECT_EQ(library.Name(), name);
  EXPECT_EQ(library.Path(), kLibrary);
  using Answer = int (*)();
  auto answer = reinterpret_cast<Answer>(library.GetFunction("VelorCoreTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 7);
  EXPECT_EQ(library.GetFunction("Missing"), nullptr);
  EXPECT_TRUE(IsResident(kLibrary));

  EXPECT_TRUE(library.Unload());
  EXPECT_EQ(library.Name(), "");
  EXPECT_EQ(library.Path(), "");
  EXPECT_FALSE(IsResident(kLibrary));
}

TEST(ExternalLibraryTest, SecondLoadFreesTheFirstEvenWhenItFails)
{
  ExternalLibrary library;
  ASSERT_TRUE(library.Load(kModuleDir + "/VelorCoreTestLib.dll"));
  // The failed load must still have released the first library, with name and path cleared.
  EXPECT_FALSE(library.Load("NoSuchLibrary.dll"));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.Name(), "");
  EXPECT_EQ(library.Path(), "");
  EXPECT_FALSE(IsResident(kLibrary));

  {
    ExternalLibrary scoped(1);
    EXPECT_EQ(scoped.Flag(), 1);
    ASSERT_TRUE(scoped.Load(kLibrary));
  }
  EXPECT_FALSE(IsResident(kLibrary)); // destruction frees the module
}

TEST(ExternalLibraryTest, BareNameIsFoundInTheLoadingModulesFolder)
{
  // Neither the program's folder, the search path nor the current folder holds the library;
  // only the folder of the module that does the loading does.
  void* probe = dlopen((kModuleDir + "/VelorLoadProbe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  using Probe = int (*)(const char*, char*, int);
  auto load = reinterpret_cast<Probe>(dlsym(probe, "ProbeLoad"));
  ASSERT_NE(load, nullptr);
  char path[4096] = {};
  // The probe passes on the library's answer, 7 as in the first test; 0 means that nothing was
  // loaded.
  EXPECT_EQ(load("VelorCoreTestLib.dll", path, sizeof path), 7);
  EXPECT_EQ(std::string(path), kLibrary);
  EXPECT_EQ(load("NotThere.dll", path, sizeof path), 0);

  // From the program itself (whose folder does not hold it) the same name is not found.
  ExternalLibrary library;
  // The probe is still loaded here, so the outcome depends on which module asks and not on what is
  // in memory.
  EXPECT_FALSE(library.Load("VelorCoreTestLib.dll"));
  dlclose(probe);
}

TEST(ExternalLibraryTest, ModulePaths)
{
  char self[4096] = {};
  // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(GetModulePath(nullptr, "fallback"), self);
  // The test is linked into the program, so its own module is the program file.
  EXPECT_EQ(GetOwnModulePath("fallback"), self);
}

} // namespace
