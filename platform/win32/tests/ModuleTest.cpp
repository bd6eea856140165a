/*
 * Follows a library from its Windows name to a loaded Linux module: names are mapped, modules
 * loaded from a folder, the current folder or an already running copy, symbols looked up and
 * called, and paths found again from handles or addresses. Handles from LoadModule are passed back
 * to FreeModule when a test is done with them.
 */
#include "platform/win32/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::string kModuleDir = WIN32_TEST_MODULE_DIR;
const std::string kTwainDir = WIN32_TEST_TWAIN_DIR;

TEST(ModuleTest, WindowsNamesMapToLinuxFiles)
{
  // The TWAIN manager has a fixed replacement. Otherwise the folder is dropped and a final .dll in
  // any case becomes .so, so x.dll.bak and names without that ending stay as they are.
  const struct
  {
    const char* windows;
    const char* linux;
  } cases[] = {
      {"TWAIN_32.DLL", "libtwaindsm.so"},
      {"twain_32.dll", "libtwaindsm.so"},
      {"dcmacc32.dll", "dcmacc32.so"},
      {"DuerrPlugin.DLL", "DuerrPlugin.so"},
      {"c:\\Program Files\\Solvex\\Acquisition\\Px5120Plugin.dll", "Px5120Plugin.so"},
      {"libz.so.1", "libz.so.1"},
      {"plain", "plain"},
      {"x.dll.bak", "x.dll.bak"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win32::MapModuleName(c.windows), c.linux) << c.windows;
}

TEST(ModuleTest, NamesWithAFolderLoadFromThatFolderInAnyCase)
{
  // Separator, letter case and extension all differ from the file on disk, yet each spelling must
  // reach VelorTestModule.so, the path checked below.
  for (const std::string& name :
       {kModuleDir + "/VelorTestModule.dll", kModuleDir + "\\VELORTESTMODULE.DLL",
        kModuleDir + "/velortestmodule.Dll"}) {
    win32::ModuleHandle module = win32::LoadModule(name);
    ASSERT_NE(module, nullptr) << name << ": " << win32::LastModuleError();
    using Answer = int (*)();
    auto answer = reinterpret_cast<Answer>(win32::GetModuleSymbol(module, "VelorTestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(win32::GetModuleSymbol(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(win32::ModuleFileName(module), kModuleDir + "/VelorTestModule.so");
    EXPECT_TRUE(win32::FreeModule(module));
  }
}

TEST(ModuleTest, MissingLibrariesFailWithAReason)
{
  EXPECT_EQ(win32::LoadModule(kModuleDir + "/Missing.dll"), nullptr);
  // The message must name the library that was asked for, so that a failed load can be traced.
  EXPECT_NE(win32::LastModuleError().find("Missing"), std::string::npos);
  EXPECT_EQ(win32::LoadModule("NoSuchLibraryAnywhere.dll"), nullptr);
  EXPECT_EQ(win32::LoadModule(""), nullptr);
  EXPECT_EQ(win32::GetModuleSymbol(nullptr, "x"), nullptr);
  EXPECT_FALSE(win32::FreeModule(nullptr));
}

TEST(ModuleTest, BareNamesAreLookedForInTheCurrentFolder)
{
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(kModuleDir);
  win32::ModuleHandle module = win32::LoadModule("VelorTestModule.DLL");
  // The current folder belongs to the whole process, so it is put back before the assertion, which
  // could leave the test early.
  std::filesystem::current_path(previous);
  ASSERT_NE(module, nullptr) << win32::LastModuleError();
  EXPECT_EQ(win32::ModuleFileName(module), kModuleDir + "/VelorTestModule.so");
  win32::FreeModule(module);
}

TEST(ModuleTest, OwnFolderComesFromTheAddress)
{
  win32::ModuleHandle module = win32::LoadModule(kModuleDir + "/VelorTestModule.dll");
  ASSERT_NE(module, nullptr);
  const void* inModule = win32::GetModuleSymbol(module, "VelorTestModuleAnswer");
  EXPECT_EQ(win32::ModulePathOfAddress(inModule), kModuleDir + "/VelorTestModule.so");
  win32::FreeModule(module);

  // Code of the program itself names the program.
  char self[4096] = {};
  // readlink adds no terminating zero; the zeroed buffer and the one byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const void* here = reinterpret_cast<const void*>(&win32::ModulePathOfAddress);
  EXPECT_EQ(win32::ModulePathOfAddress(here), self);
  EXPECT_EQ(win32::ModuleFileName(nullptr), self);
  EXPECT_EQ(win32::ModulePathOfAddress(nullptr), "");
}

TEST(ModuleTest, TwainNameReachesTheRunningManager)
{
  // The application loaded the manager by its own path, as a TWAIN application does.
  void* running = dlopen((kTwainDir + "/libtwaindsm.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(running, nullptr) << dlerror();
  win32::ModuleHandle module = win32::LoadModule("TWAIN_32.DLL");
  ASSERT_NE(module, nullptr) << win32::LastModuleError();
  // An equal handle proves that the name led to the copy already loaded and not to a second one
  // with its own state.
  EXPECT_EQ(module, running);
  using Entry = unsigned short (*)(void*, void*, unsigned, unsigned short, unsigned short, void*);
  auto entry = reinterpret_cast<Entry>(win32::GetModuleSymbol(module, "DSM_Entry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(nullptr, nullptr, 0, 0, 0, nullptr), 4242);
  // The test's own dlopen and the LoadModule are separate loads, so each gets its own release.
  win32::FreeModule(module);
  dlclose(running);
}

} // namespace
