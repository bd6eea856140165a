// The source module as the manager loads it: after an acquisition through the plug-in host,
// closing the source must unload it, or the next opening in the same application process would
// find the old module (and its state) still there.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"
#include "twain/tests/ScriptedPluginSetup.h"

namespace {

std::mutex theLock;
std::condition_variable theArrival;
std::vector<TW_UINT16> theMessages;

TW_UINT16 Record(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 message, TW_MEMREF)
{
  std::lock_guard<std::mutex> guard(theLock);
  theMessages.push_back(message);
  theArrival.notify_all();
  return TWRC_SUCCESS;
}

TEST(TwainModuleUnload, ClosingTheSourceAfterAnAcquisitionUnloadsIt)
{
  // One plug-in of the plate-scanner family that acquires (and reports no image).
  velor::twain::testing::ScriptedPluginSetup setup;
  setup.Install("Px5120Plugin", "");
  const std::filesystem::path sources = setup.Root().Path() / "sources";
  std::filesystem::create_directories(sources);
  const std::filesystem::path module = sources / "TwainSource.ds";
  std::filesystem::copy_file(VELOR_TWAIN_SOURCE, module);
  setenv("VELOR_TWAIN_DS_DIR", sources.c_str(), 1);

  void* manager = dlopen(VELOR_TWAIN_DSM, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(manager, nullptr) << dlerror();
  auto entry = reinterpret_cast<DSMENTRYPROC>(dlsym(manager, "DSM_Entry"));
  ASSERT_NE(entry, nullptr);

  TW_IDENTITY application{};
  application.ProtocolMajor = TWON_PROTOCOLMAJOR;
  application.ProtocolMinor = TWON_PROTOCOLMINOR;
  application.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
  std::strcpy(application.ProductName, "Unload Test");
  TW_HANDLE parent = nullptr;
  ASSERT_EQ(entry(&application, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent),
            TWRC_SUCCESS);
  TW_IDENTITY source{};
  std::strcpy(source.ProductName, "Velor Twain Driver");
  ASSERT_EQ(entry(&application, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source),
            TWRC_SUCCESS);
  TW_CALLBACK callback{};
  callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&Record);
  ASSERT_EQ(
      entry(&application, &source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback),
      TWRC_SUCCESS);

  TW_USERINTERFACE userInterface{};
  ASSERT_EQ(
      entry(&application, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface),
      TWRC_SUCCESS);
  {
    std::unique_lock<std::mutex> guard(theLock);
    ASSERT_TRUE(
        theArrival.wait_for(guard, std::chrono::seconds(30), [] { return !theMessages.empty(); }));
    EXPECT_EQ(theMessages.front(), MSG_CLOSEDSREQ);
  }
  EXPECT_NE(setup.Log("Px5120Plugin").size(), 0u);
  EXPECT_EQ(
      entry(&application, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface),
      TWRC_SUCCESS);
  ASSERT_EQ(entry(&application, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source),
            TWRC_SUCCESS);

  // The finished scan thread drops its own reference to the module as its very last act, which
  // may come a moment after MSG_CLOSEDS has returned.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  void* still = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  while (still != nullptr && std::chrono::steady_clock::now() < deadline) {
    dlclose(still);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    still = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  }
  EXPECT_EQ(still, nullptr) << "the source module stays loaded after MSG_CLOSEDS";
  if (still != nullptr) {
    dlclose(still);
  }
  EXPECT_EQ(entry(&application, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent),
            TWRC_SUCCESS);
  dlclose(manager);
  unsetenv("VELOR_TWAIN_DS_DIR");
}

} // namespace
