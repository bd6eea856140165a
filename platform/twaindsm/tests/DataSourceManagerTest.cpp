// The manager library as applications and sources see it: listing and opening sources from its
// folder, routing, the memory entry points, messages, and the calls it refuses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testing/TempSystemRoot.h"
#include "testing/TwainHarness.h"

namespace {

std::string Name(const TW_IDENTITY& identity)
{
  return std::string(identity.ProductName, strnlen(identity.ProductName, sizeof(TW_STR32)));
}

std::vector<TW_IDENTITY> ListSources(TwainHarness& harness, TwainHarness::Application& application)
{
  std::vector<TW_IDENTITY> sources;
  TW_IDENTITY identity{};
  TW_UINT16 result =
      harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
  while (result == TWRC_SUCCESS) {
    sources.push_back(identity);
    result = harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
  }
  EXPECT_EQ(result, TWRC_ENDOFLIST);
  return sources;
}

TEST(DataSourceManager, ListsEveryLoadableSourceOfItsFolderTree)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  const std::filesystem::path sources = harness.Folder() / "sources";
  std::filesystem::create_directories(sources / "vendor");
  std::filesystem::copy_file(VELOR_TWAIN_STAGED_SOURCE, sources / "vendor" / "Staged.ds");
  std::ofstream(sources / "Broken.ds") << "not a library";
  std::filesystem::copy_file(VELOR_TWAIN_STAGED_SOURCE, sources / "NotASource.so");

  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  EXPECT_NE(application.identity.SupportedGroups & DF_DSM2, 0u);
  const std::vector<TW_IDENTITY> listed = ListSources(harness, application);
  ASSERT_EQ(listed.size(), 2u);
  std::set<TW_UINT32> ids;
  for (const TW_IDENTITY& identity : listed) {
    EXPECT_EQ(Name(identity), "Velor Twain Driver");
    ids.insert(identity.Id);
  }
  EXPECT_EQ(ids.size(), 2u);
  TW_IDENTITY chosen{};
  ASSERT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen),
            TWRC_SUCCESS);
  EXPECT_EQ(+chosen.Id, +listed.front().Id);
  ASSERT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen),
            TWRC_SUCCESS);
  EXPECT_EQ(+chosen.Id, +listed.front().Id);

  // Opening by Id picks that one exactly.
  TW_IDENTITY second = listed.back();
  ASSERT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second),
            TWRC_SUCCESS);
  EXPECT_EQ(+second.Id, +listed.back().Id);
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &second),
            TWRC_SUCCESS);
}

TEST(DataSourceManager, EmptyFolderHasNoSource)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  std::filesystem::remove_all(harness.Folder() / "sources");
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  EXPECT_TRUE(ListSources(harness, application).empty());
  TW_IDENTITY identity{};
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity),
            TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_NODS);
  EXPECT_EQ(harness.OpenSource(application), TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_NODS);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_SUCCESS);
}

// As with the public manager: closing the manager with a source open succeeds and leaves the
// source open and loaded; the application, opening the manager again, has its Id again, and its
// new session opens the source (the source ends the session left behind).
TEST(DataSourceManager, ClosesWithASourceOpenAndLeavesTheSourceOpen)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  const TW_UINT32 id = application.identity.Id;
  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.SourceState(), 400);

  application.identity.Id = 0;
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  EXPECT_EQ(+application.identity.Id, id);
  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  // A second opening in the same manager session is refused by both.
  TW_IDENTITY again{};
  std::strcpy(again.ProductName, "Velor Twain Driver");
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again),
            TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_SEQERROR);
  ASSERT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.CloseManager(application), TWRC_SUCCESS);
}

TEST(DataSourceManager, RefusesCallsOutOfSequence)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  // Before the manager is open for this application.
  TW_IDENTITY identity{};
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity),
            TWRC_FAILURE);
  EXPECT_EQ(harness.CloseManager(application), TWRC_FAILURE);

  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  const TW_UINT32 id = application.identity.Id;
  EXPECT_EQ(harness.OpenManager(application), TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_SEQERROR);
  EXPECT_EQ(+application.identity.Id, id);

  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.CloseSource(application), TWRC_FAILURE);
  EXPECT_EQ(harness.CloseManager(application), TWRC_SUCCESS);

  // Unknown triplets and missing data.
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_BADVALUE);
  EXPECT_EQ(harness.Manager(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &identity),
            TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_BADPROTOCOL);
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
  TW_IDENTITY unknown{};
  std::strcpy(unknown.ProductName, "No Such Source");
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &unknown),
            TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_NODS);
}

TEST(DataSourceManager, EntryPointsGiveItsMemoryFunctions)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  TW_ENTRYPOINT entry{};
  entry.Size = sizeof entry;
  ASSERT_EQ(harness.Manager(application, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry),
            TWRC_SUCCESS);
  EXPECT_EQ(+entry.Size, sizeof(TW_ENTRYPOINT));
  ASSERT_TRUE(entry.DSM_MemAllocate != nullptr);
  TW_HANDLE handle = entry.DSM_MemAllocate(64);
  auto* bytes = static_cast<uint8_t*>(entry.DSM_MemLock(handle));
  // A handle is the block's address, zero-filled.
  EXPECT_EQ(static_cast<void*>(bytes), handle);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 64), std::vector<uint8_t>(64, 0));
  entry.DSM_MemUnlock(handle);
  entry.DSM_MemFree(handle);
  // The entry handed out is the manager itself.
  TW_STATUS status{};
  EXPECT_EQ(
      entry.DSM_Entry(&application.identity, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status),
      TWRC_SUCCESS);
}

TEST(DataSourceManager, MessagesOnlyFromOpenSourcesToTheirApplication)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  TW_ENTRYPOINT entry{};
  entry.Size = sizeof entry;
  ASSERT_EQ(harness.Manager(application, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry),
            TWRC_SUCCESS);
  TW_IDENTITY stranger{};
  stranger.Id = 99999;
  // From a source nobody opened, to nobody, a message that is not one: all refused.
  EXPECT_EQ(entry.DSM_Entry(&stranger, &application.identity, DG_CONTROL, DAT_NULL, MSG_XFERREADY,
                            nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(
      entry.DSM_Entry(&application.source, &stranger, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
      TWRC_FAILURE);
  EXPECT_EQ(entry.DSM_Entry(&application.source, &application.identity, DG_CONTROL, DAT_NULL,
                            MSG_OPENDS, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(entry.DSM_Entry(nullptr, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr),
            TWRC_FAILURE);
  EXPECT_TRUE(harness.MessagesFor(application).empty());
  EXPECT_EQ(entry.DSM_Entry(&application.source, &application.identity, DG_CONTROL, DAT_NULL,
                            MSG_CLOSEDSREQ, nullptr),
            TWRC_SUCCESS);
  EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
}

// An application without callback polls with DAT_EVENT. With nothing queued the manager passes
// the event to the source, as the public manager does, and the source answers that it is not
// its own; the queued messages come back one at a time.
TEST(DataSourceManager, PollingApplicationSeesNoFailureBeforeOrAfterEnabling)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.AddApplication("Polling Application");
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  auto poll = [&](TW_UINT16 expectedResult, TW_UINT16 expectedMessage, const char* when) {
    TW_EVENT event{};
    event.TWMessage = 0xffff;
    EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event),
              expectedResult)
        << when;
    EXPECT_EQ(event.TWMessage, expectedMessage) << when;
    EXPECT_EQ(harness.SourceStatus(application), TWCC_SUCCESS) << when;
  };
  // The code a source starts with, handed over once.
  ASSERT_EQ(harness.SourceStatus(application), TWCC_BADPROTOCOL);
  poll(TWRC_NOTDSEVENT, MSG_NULL, "before enabling");
  harness.StageImage(2, 1, 1, 255, {1, 2});
  ASSERT_EQ(harness.Enable(application, false), TWRC_SUCCESS);
  // The source acquires after MSG_ENABLEDS has returned and says so when it is done.
  ASSERT_EQ(harness.PollForMessage(application), MSG_XFERREADY);
  poll(TWRC_NOTDSEVENT, MSG_NULL, "with the image ready");
  TW_HANDLE dib = nullptr;
  ASSERT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
  harness.FreeHandle(dib);
  poll(TWRC_NOTDSEVENT, MSG_NULL, "transferring");
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending),
            TWRC_SUCCESS);
  // Without the source's interface the application ends the session itself.
  poll(TWRC_NOTDSEVENT, MSG_NULL, "after the last transfer");
  ASSERT_EQ(harness.Disable(application), TWRC_SUCCESS);
  poll(TWRC_NOTDSEVENT, MSG_NULL, "disabled");
}

// Two managers in one process: the source's messages must reach the one that opened it, which
// hands over its entry before the opening, not the first library of that name.
TEST(DataSourceManager, SourceMessagesReachTheManagerThatOpenedIt)
{
  const velor::testing::TempSystemRoot decoyFolder;
  const std::filesystem::path decoy = decoyFolder.Path() / "libtwaindsm.so.9";
  std::filesystem::copy_file(VELOR_TWAIN_DSM, decoy);
  void* other = dlopen(decoy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(other, nullptr) << dlerror();
  {
    TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
    TwainHarness::Application& application = harness.OpenedApplication();
    harness.StageImage(2, 1, 1, 255, {1, 2});
    ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
    EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_XFERREADY});
  }
  dlclose(other);
}

} // namespace
