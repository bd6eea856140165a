// Every triplet of the source in the states it accepts and in states it refuses, through the
// manager: the return code, the condition code left behind and the state afterwards.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "testing/TwainHarness.h"

namespace {

// Drives a TWAIN data source through its states and checks which triplets it takes where. The
// table rows hold a starting state, one triplet and the expected outcome. The parameterized
// fixture opens the source, brings it to the row's state with ordinary calls, sends the triplet,
// and then compares return code, state and condition code. The plain tests after it cover
// sequences that one row cannot express: a second opening, unknown triplets, and images left over
// when a session or scan is given up. They share no source session, since each test builds a
// harness of its own.
constexpr int kUnchanged = -2;

// Rows are plain aggregates initialised by position, so a field added or moved here shifts the
// meaning of the values in the table below.
struct StateCase
{
  const char* name;
  // States are the TWAIN state numbers times 100: 300 is a closed source, 400 open, 500 enabled,
  // 600 images ready, 700 an image transferred but not yet ended.
  int fromState;
  // In state 700 this leaves out the image already transferred. EndXferIn700Last has 0 here: one
  // image was taken, none follows, and ending it leads to 500.
  int pending; // images pending when the triplet is sent
  // Staged only after the starting state is reached, so that the acquisition that leads there
  // cannot consume them. It matters for MSG_ENABLEDS: with 2 the source ends in 600, with 0 in
  // 500.
  int staged;  // images the triplet's acquisition will find
  TW_UINT32 dataGroup;
  TW_UINT16 dataArgumentType;
  TW_UINT16 message;
  TW_UINT16 result;
  int conditionCode; // kUnchanged: the code from before the triplet stays
  // For a successful MSG_ENABLEDS this is the state after the source's message has come, not the
  // 500 in which the triplet returns.
  int toState;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StateCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const StateCase& row, std::ostream* out)
{
  *out << row.name;
}

// A row that starts in 600 needs at least one pending image, because Reach waits for MSG_XFERREADY
// there. For 300, 400 and 500 Reach ignores the pending count. Names become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
const StateCase kStateCases[] = {
    {"IdentityGetIn400", 400, 0, 0, DG_CONTROL, DAT_IDENTITY, MSG_GET, TWRC_SUCCESS, kUnchanged,
     400},
    {"IdentityGetIn700", 700, 2, 0, DG_CONTROL, DAT_IDENTITY, MSG_GET, TWRC_SUCCESS, kUnchanged,
     700},
    {"OpenIn400", 400, 0, 0, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE, TWCC_SEQERROR,
     400},
    {"OpenIn600", 600, 1, 0, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE, TWCC_SEQERROR,
     600},
    {"CloseIn300", 300, 0, 0, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_FAILURE, TWCC_SEQERROR,
     300},
    {"CloseIn400", 400, 0, 0, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, kUnchanged, 300},
    {"CloseIn500", 500, 0, 0, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, kUnchanged, 300},
    {"CloseIn600", 600, 1, 0, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, kUnchanged, 300},
    {"CloseIn700", 700, 1, 0, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, kUnchanged, 300},
    {"DisableIn300", 300, 0, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 300},
    {"DisableIn400", 400, 0, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 400},
    {"DisableIn500", 500, 0, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_SUCCESS,
     kUnchanged, 400},
    // Images pending: they must be ended or reset first, so none reaches the next acquisition.
    {"DisableIn600", 600, 2, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 600},
    {"DisableIn700", 700, 1, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 700},
    {"EnableIn300", 300, 0, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 300},
    {"EnableIn400Nothing", 400, 0, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_SUCCESS,
     kUnchanged, 500},
    {"EnableIn400Images", 400, 0, 2, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_SUCCESS,
     kUnchanged, 600},
    {"EnableIn500", 500, 0, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 500},
    {"EnableIn600", 600, 1, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 600},
    {"EnableIn700", 700, 1, 0, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_FAILURE,
     TWCC_SEQERROR, 700},
    {"CapabilityIn300", 300, 0, 0, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, TWRC_FAILURE,
     TWCC_SEQERROR, 300},
    // The source has no events of its own: an open source says so in every state.
    {"EventIn300", 300, 0, 0, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_FAILURE, TWCC_SEQERROR,
     300},
    {"EventIn400", 400, 0, 0, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_NOTDSEVENT, kUnchanged,
     400},
    {"EventIn500", 500, 0, 0, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_NOTDSEVENT, kUnchanged,
     500},
    {"EventIn600", 600, 1, 0, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_NOTDSEVENT, kUnchanged,
     600},
    {"EventIn700", 700, 2, 0, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_NOTDSEVENT, kUnchanged,
     700},
    // The manager's entry is taken in every state: it is kept for the next opening, which a
    // later manager session may make while the source scans for one that let it go. It changes
    // nothing by itself.
    {"EntryPointIn300", 300, 0, 0, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, TWRC_SUCCESS, kUnchanged,
     300},
    {"EntryPointIn400", 400, 0, 0, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, TWRC_SUCCESS, kUnchanged,
     400},
    {"EntryPointIn500", 500, 0, 0, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, TWRC_SUCCESS, kUnchanged,
     500},
    {"EntryPointIn600", 600, 1, 0, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, TWRC_SUCCESS, kUnchanged,
     600},
    {"CapabilityIn700", 700, 1, 0, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, TWRC_SUCCESS,
     kUnchanged, 700},
    // Capabilities are set in state 400 only; they are read and queried in 400 to 700.
    {"CapabilitySetIn400", 400, 0, 0, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWRC_SUCCESS, kUnchanged,
     400},
    {"CapabilitySetIn500", 500, 0, 0, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWRC_FAILURE,
     TWCC_SEQERROR, 500},
    {"CapabilitySetIn600", 600, 1, 0, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWRC_FAILURE,
     TWCC_SEQERROR, 600},
    {"CapabilitySetIn700", 700, 1, 0, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWRC_FAILURE,
     TWCC_SEQERROR, 700},
    {"CapabilityResetIn600", 600, 1, 0, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, TWRC_FAILURE,
     TWCC_SEQERROR, 600},
    {"QuerySupportIn400", 400, 0, 0, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, TWRC_SUCCESS,
     kUnchanged, 400},
    {"QuerySupportIn600", 600, 1, 0, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, TWRC_SUCCESS,
     kUnchanged, 600},
    {"QuerySupportIn700", 700, 1, 0, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, TWRC_SUCCESS,
     kUnchanged, 700},
    {"PendingGetIn300", 300, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_FAILURE,
     TWCC_SEQERROR, 300},
    {"PendingGetIn400", 400, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_SUCCESS, kUnchanged,
     400},
    {"PendingGetIn500", 500, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_SUCCESS, kUnchanged,
     500},
    {"PendingGetIn600", 600, 1, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_SUCCESS, kUnchanged,
     600},
    {"PendingGetIn700", 700, 2, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_SUCCESS, kUnchanged,
     700},
    {"EndXferIn400", 400, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_FAILURE,
     TWCC_SEQERROR, 400},
    // In 600 the next image is skipped; with none left the source is back in 500.
    {"EndXferIn600", 600, 2, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, kUnchanged,
     600},
    {"EndXferIn600Last", 600, 1, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS,
     kUnchanged, 500},
    {"EndXferIn700", 700, 1, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, kUnchanged,
     600},
    {"EndXferIn700Last", 700, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS,
     kUnchanged, 500},
    {"EndXferIn500", 500, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_FAILURE,
     TWCC_SEQERROR, 500},
    {"ResetIn400", 400, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_FAILURE, TWCC_SEQERROR,
     400},
    {"ResetIn500", 500, 0, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_FAILURE, TWCC_SEQERROR,
     500},
    {"ResetIn600", 600, 1, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_SUCCESS, kUnchanged,
     500},
    {"ResetIn700", 700, 2, 0, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_SUCCESS, kUnchanged,
     500},
    {"SetupMemIn300", 300, 0, 0, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     300},
    {"SetupMemIn400", 400, 0, 0, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_SUCCESS, kUnchanged,
     400},
    {"SetupMemIn500", 500, 0, 0, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_SUCCESS, kUnchanged,
     500},
    {"SetupMemIn600", 600, 1, 0, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_SUCCESS, kUnchanged,
     600},
    {"SetupMemIn700", 700, 2, 0, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     700},
    {"ImageInfoIn400", 400, 0, 0, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     400},
    {"ImageInfoIn500", 500, 0, 0, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     500},
    {"ImageInfoIn600", 600, 1, 0, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_SUCCESS, kUnchanged, 600},
    // After the transfer the information of the image just transferred.
    {"ImageInfoIn700", 700, 2, 0, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_SUCCESS, kUnchanged, 700},
    {"ImageLayoutIn300", 300, 0, 0, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, TWRC_SUCCESS, kUnchanged,
     300},
    {"ImageLayoutIn400", 400, 0, 0, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, TWRC_SUCCESS, kUnchanged,
     400},
    // No transfer outside states 600 and 700.
    {"MemXferIn400", 400, 0, 0, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     400},
    {"MemXferIn500", 500, 0, 0, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     500},
    {"MemXferIn600", 600, 1, 0, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_XFERDONE, kUnchanged,
     700},
    // The image transferred must be ended before the next one starts.
    {"MemXferIn700", 700, 2, 0, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR,
     700},
    {"NativeXferIn400", 400, 0, 0, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_FAILURE,
     TWCC_SEQERROR, 400},
    {"NativeXferIn500", 500, 0, 0, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_FAILURE,
     TWCC_SEQERROR, 500},
    {"NativeXferIn600", 600, 1, 0, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_XFERDONE,
     kUnchanged, 700},
    {"NativeXferIn700", 700, 2, 0, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_FAILURE,
     TWCC_SEQERROR, 700},
};

// Each row runs twice: for an application with the manager's callback, and for one that polls
// with DAT_EVENT.
class TwainStateTable : public ::testing::TestWithParam<std::tuple<StateCase, bool>>
{
protected:
  // GoogleTest constructs the fixture anew for each parameter, so a row that leaves the source in
  // 700 has no effect on the next one.
  TwainStateTable() : harness_(VELOR_TWAIN_STAGED_SOURCE) {}

  bool Polling() const { return std::get<1>(GetParam()); }

  // Leaves the source in state 400, where Reach starts. The checks on the polling path are EXPECT
  // because ASSERT returns without a value and does not compile in a function that returns one.
  TwainHarness::Application& Open()
  {
    if (!Polling()) {
      return harness_.OpenedApplication();
    }
    TwainHarness::Application& application = harness_.AddApplication("Polling Application");
    EXPECT_EQ(harness_.OpenManager(application), TWRC_SUCCESS);
    EXPECT_EQ(harness_.OpenSource(application), TWRC_SUCCESS);
    return application;
  }

  // The source's message after MSG_ENABLEDS, the way the application receives it.
  TW_UINT16 AwaitMessage(TwainHarness::Application& application, size_t seen)
  {
    // Only the callback path uses the earlier message count, to tell a new message from those
    // already received. The polling path has to ask for the message itself.
    return Polling() ? harness_.PollForMessage(application)
                     : harness_.WaitForMessage(application, seen);
  }

  // Image i is 4 by 3, so it has 12 samples, and they hold 10 * i: the third image is filled with
  // 20. The numbering starts again at 0 with every call.
  void StageImages(int count)
  {
    for (int i = 0; i < count; ++i) {
      harness_.StageImage(4, 3, 1, 255, std::vector<uint16_t>(12, static_cast<uint16_t>(10 * i)));
    }
  }

  void EnableAndAwait(TwainHarness::Application& application, TW_UINT16 expected)
  {
    // Counted before the enable, so that a message that arrives at once still counts as new.
    const size_t seen = harness_.MessagesFor(application).size();
    // A failed ASSERT returns from this helper only. The test itself stops at the
    // ASSERT_NO_FATAL_FAILURE around Reach.
    ASSERT_EQ(harness_.EnableOnly(application), TWRC_SUCCESS);
    ASSERT_EQ(AwaitMessage(application, seen), expected);
  }

  // Takes the source from 600 to 700 and leaves it there, since no MSG_ENDXFER follows. The handle
  // belongs to the application after the transfer and is freed here.
  void TakeNative(TwainHarness::Application& application)
  {
    TW_IMAGEINFO info{};
    ASSERT_EQ(harness_.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(harness_.Call(application, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib),
              TWRC_XFERDONE);
    harness_.FreeHandle(dib);
  }

  // Brings the source to the state with that many images pending (state 600 has one at least).
  void Reach(TwainHarness::Application& application, int state, int pending)
  {
    // Open has already opened the source, so the closed state is reached by closing it again.
    if (state == 300) {
      ASSERT_EQ(harness_.CloseSource(application), TWRC_SUCCESS);
      return;
    }
    if (state == 400) {
      return;
    }
    // Nothing is staged yet, so the acquisition finds no image: the source asks to be closed and
    // stays in 500.
    if (state == 500) {
      EnableAndAwait(application, MSG_CLOSEDSREQ);
      return;
    }
    // State 700 needs one more image than the row's count, the one that is transferred on the way.
    // For MemXferIn700, with 2 pending, three are staged and one is taken, which leaves two.
    const int transfers = state == 700 ? 1 : 0;
    StageImages(pending + transfers);
    EnableAndAwait(application, MSG_XFERREADY);
    if (transfers != 0) {
      TakeNative(application);
    }
  }

  TwainHarness harness_;
};

TEST_P(TwainStateTable, TripletInState)
{
  const StateCase& row = std::get<0>(GetParam());
  TwainHarness::Application& application = Open();
  ASSERT_NO_FATAL_FAILURE(Reach(application, row.fromState, row.pending));
  // Confirms the starting point separately, so that a fault on the way there is not taken for a
  // wrong answer to the triplet.
  ASSERT_EQ(harness_.SourceState(), row.fromState);
  StageImages(row.staged);
  // Counted again because reaching 500, 600 or 700 has already brought a message. The wait after
  // MSG_ENABLEDS must not be satisfied by that one.
  const size_t seen = harness_.MessagesFor(application).size();

  // A closed source is reached without the manager, which only routes to open sources.
  const bool direct = row.fromState == 300;
  auto send = [&](TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (direct) {
      return harness_.Direct(&application.identity, dg, dat, msg, data);
    }
    return harness_.Call(application, dg, dat, msg, data);
  };
  // A known condition code beforehand shows whether the triplet changes it.
  ASSERT_EQ(send(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);

  // Far larger than a 4 by 3 image, so the memory transfer finishes in one call. MemXferIn600
  // expects TWRC_XFERDONE, not the TWRC_SUCCESS that announces further strips.
  std::vector<uint8_t> pixels(4096);
  // A copy, so whatever a triplet writes into the identity does not reach the harness's own record
  // of the source.
  TW_IDENTITY identity = application.source;
  TW_USERINTERFACE userInterface{};
  userInterface.ShowUI = 1;
  // The container stays null for reading, querying and resetting. The source supplies one where it
  // has something to return, and only MSG_SET brings its own.
  TW_CAPABILITY capability{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  TW_PENDINGXFERS pending{};
  TW_SETUPMEMXFER setup{};
  TW_IMAGEINFO info{};
  TW_IMAGELAYOUT layout{};
  TW_IMAGEMEMXFER memory{};
  // The application owns the buffer, and TheMem is an ordinary pointer rather than a handle to be
  // locked.
  memory.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  memory.Memory.Length = static_cast<TW_UINT32>(pixels.size());
  memory.Memory.TheMem = pixels.data();
  TW_HANDLE dib = nullptr;
  TW_EVENT event{};
  // MSG_NULL is zero, so a cleared field would pass the later check even if the source never wrote
  // it. This value makes the check prove the write.
  event.TWMessage = 0xffff;
  TW_ENTRYPOINT entryPoint{};
  entryPoint.Size = sizeof entryPoint;
  // Needed for two things: its memory functions build the capability container below, and the
  // filled structure is itself the argument of the DAT_ENTRYPOINT rows.
  ASSERT_EQ(harness_.Manager(application, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entryPoint),
            TWRC_SUCCESS);
  if (row.dataArgumentType == DAT_CAPABILITY && row.message == MSG_SET) {
    // A value the source accepts, so that only the state decides.
    capability.ConType = TWON_ONEVALUE;
    // The container comes from the manager's memory functions because it is passed as a handle,
    // which both sides must be able to lock and free.
    capability.hContainer = entryPoint.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    auto* value = static_cast<TW_ONEVALUE*>(entryPoint.DSM_MemLock(capability.hContainer));
    value->ItemType = TWTY_UINT16;
    value->Item = TWSX_MEMORY;
    // Unlocked before the triplet is sent, as the source locks the handle itself to read the
    // value.
    entryPoint.DSM_MemUnlock(capability.hContainer);
  }
  TW_MEMREF data = nullptr;
  // Every argument type used in the table has a case. A row with a new type would be sent with
  // null data until it gets one here.
  switch (row.dataArgumentType) {
  case DAT_EVENT:
    data = &event;
    break;
  case DAT_ENTRYPOINT:
    data = &entryPoint;
    break;
  case DAT_IDENTITY:
    data = &identity;
    break;
  case DAT_USERINTERFACE:
    data = &userInterface;
    break;
  case DAT_CAPABILITY:
    data = &capability;
    break;
  case DAT_PENDINGXFERS:
    data = &pending;
    break;
  case DAT_SETUPMEMXFER:
    data = &setup;
    break;
  case DAT_IMAGEINFO:
    data = &info;
    break;
  case DAT_IMAGELAYOUT:
    data = &layout;
    break;
  case DAT_IMAGEMEMXFER:
    data = &memory;
    break;
  case DAT_IMAGENATIVEXFER:
    data = &dib;
    break;
  default:
    break;
  }

  TW_UINT16 result = 0;
  // Opening and closing a source are requests to the manager, which passes them on to the source.
  // MSG_GET on the identity goes to the source like the other triplets.
  const bool managerIdentity = row.dataArgumentType == DAT_IDENTITY && row.message != MSG_GET;
  if (managerIdentity && !direct) {
    result = harness_.Manager(application, row.dataGroup, row.dataArgumentType, row.message, data);
    // This call bypasses the harness's CloseSource, so the flag is updated by hand. The status
    // query at the end uses it to choose between the manager and the direct way, and the manager
    // no longer routes to a closed source.
    if (row.message == MSG_CLOSEDS && result == TWRC_SUCCESS) {
      application.sourceOpen = false;
    }
  } else if (managerIdentity) {
    result = harness_.Direct(&application.identity, row.dataGroup, row.dataArgumentType,
                             row.message, data);
  } else {
    result = send(row.dataGroup, row.dataArgumentType, row.message, data);
  }
  EXPECT_EQ(result, row.result);
  // The wait has to come before the state is compared. EnableIn400Images expects 600, but the
  // source is still in 500 when the triplet returns.
  if (row.message == MSG_ENABLEDS && result == TWRC_SUCCESS) {
    // The triplet returns at once, in state 500; the images follow with the message.
    EXPECT_EQ(AwaitMessage(application, seen), row.toState == 600 ? MSG_XFERREADY : MSG_CLOSEDSREQ);
  }
  if (result == TWRC_NOTDSEVENT) {
    EXPECT_EQ(event.TWMessage, MSG_NULL);
  }
  // Set only when a native transfer succeeded. The image then belongs to the application, so the
  // test frees it.
  if (dib != nullptr) {
    harness_.FreeHandle(dib);
  }
  // Covers both origins of the container: the one built above for MSG_SET and the one the source
  // returns for a read or query. Either way the application frees it.
  if (capability.hContainer != nullptr) {
    harness_.FreeHandle(capability.hContainer);
  }
  EXPECT_EQ(harness_.SourceState(), row.toState);

  TW_STATUS status{};
  const TW_UINT16 statusResult =
      application.sourceOpen
          ? harness_.Call(application, DG_CONTROL, DAT_STATUS, MSG_GET, &status)
          : harness_.Direct(&application.identity, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  ASSERT_EQ(statusResult, TWRC_SUCCESS);
  // The unsupported DAT_SETUPFILEXFER sent beforehand left TWCC_BADPROTOCOL. An unchanged row must
  // still find it, so a success that cleared the code would fail here. Failing rows expect
  // TWCC_SEQERROR, which that leftover code cannot imitate.
  const int expected = row.conditionCode == kUnchanged ? TWCC_BADPROTOCOL : row.conditionCode;
  EXPECT_EQ(+status.ConditionCode, expected);
}

// Combining the rows with Bool yields names such as OpenIn400Callback for false and
// OpenIn400Polling for true. GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(AllTriplets, TwainStateTable,
                         ::testing::Combine(::testing::ValuesIn(kStateCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Polling" : "Callback");
                         });

TEST(TwainStates, SecondOpenIsReportedByManagerAndSource)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  // The source is already in 400. The refusal must leave the first session as it was, which the
  // state check at the end confirms.
  EXPECT_EQ(harness.OpenSource(application), TWRC_FAILURE);
  // The table reads only the source's condition code. Here the manager's own is checked as well,
  // because the application sent the request to the manager.
  EXPECT_EQ(harness.ManagerStatus(application), TWCC_SEQERROR);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_SEQERROR);
  EXPECT_EQ(harness.SourceState(), 400);
}

TEST(TwainStates, UnknownTripletsFailWithBadProtocol)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  ASSERT_EQ(harness.SourceStatus(application), TWCC_BADPROTOCOL);
  struct Triplet
  {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
  };
  // A triplet can be unknown by its argument type, by its message or by its group alone. The
  // source is in 400, where DAT_IMAGEINFO with MSG_GET under DG_IMAGE gives TWCC_SEQERROR.
  // TWCC_BADPROTOCOL for the same pair under another group therefore shows that it was refused as
  // unknown, not for its state.
  const Triplet unknown[] = {
      {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET},
      {DG_CONTROL, DAT_PARENT, MSG_OPENDSM},
      {DG_IMAGE, DAT_IMAGEINFO, MSG_SET},
      {0x4, DAT_IMAGEINFO, MSG_GET},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY},
  };
  for (const Triplet& triplet : unknown) {
    // Gives each triplet real, zeroed memory, so that a refusal cannot be put down to a null
    // argument.
    std::array<uint8_t, 256> data{};
    EXPECT_EQ(harness.Call(application, triplet.dg, triplet.dat, triplet.msg, data.data()),
              TWRC_FAILURE);
    EXPECT_EQ(harness.SourceStatus(application), TWCC_BADPROTOCOL)
        << triplet.dg << "/" << triplet.dat << "/" << triplet.msg;
  }
}

TEST(TwainStates, ReopenRestoresCapabilitiesAndCloseDiscardsPendingImages)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  harness.StageImage(2, 2, 1, 255, {1, 2, 3, 4});
  harness.StageImage(2, 2, 1, 255, {5, 6, 7, 8});
  // The count that follows relies on Enable returning only after the source's message has come.
  // EnableOnly does not wait.
  ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.PendingCount(application), 2);
  // Closing is accepted in 600 although disabling is refused there, so the two images are still
  // pending when the session ends.
  ASSERT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.SourceState(), 300);

  // Another application opens the source: nothing of the first session is offered to it.
  TwainHarness::Application& other = harness.OpenedApplication();
  // Pending images may be queried in 400, so leftovers would already show before the new session
  // scans.
  EXPECT_EQ(harness.PendingCount(other), 0);
  // Nothing was staged for this scan. A first-session image that had survived anywhere would bring
  // MSG_XFERREADY and state 600 instead.
  EXPECT_EQ(harness.Enable(other), TWRC_SUCCESS);
  EXPECT_EQ(harness.SourceState(), 500);
  EXPECT_EQ(harness.MessagesFor(other), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
}

// An application that gives up a scan in state 600 and starts the next one: none of the first
// scan's images may reach the second (they may be another patient's).
TEST(TwainStates, NextScanDeliversOnlyItsOwnImages)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  // The scans use different sample values, 1 and 2 for the first, 7 and 8 for the second, so that
  // a delivered image shows which scan it came from.
  harness.StageImage(2, 2, 1, 255, {1, 1, 1, 1});
  harness.StageImage(2, 2, 1, 255, {2, 2, 2, 2});
  ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.SourceState(), 600);

  // Disabling with images pending is refused, and so is enabling again.
  EXPECT_EQ(harness.Disable(application), TWRC_FAILURE);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_SEQERROR);
  // EnableOnly, because a refused enable brings no message to wait for.
  EXPECT_EQ(harness.EnableOnly(application), TWRC_FAILURE);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_SEQERROR);
  // Memory transfers too stay inside states 600 and 700.
  TW_PENDINGXFERS pending{};
  // Resetting drops both pending images at once and takes the source from 600 to 500, the state in
  // which the following disable is accepted.
  ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending),
            TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  ASSERT_EQ(harness.Disable(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.PendingCount(application), 0);
  // The fill value differs from every staged sample, so an untouched buffer cannot pass for a
  // delivered image. The same buffer serves the transfers of the second scan below.
  std::vector<uint8_t> pixels(64, 0xee);
  TW_IMAGEMEMXFER memory{};
  memory.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  memory.Memory.Length = static_cast<TW_UINT32>(pixels.size());
  memory.Memory.TheMem = pixels.data();
  // The source is back in 400 here, so the same request that delivers images further down must be
  // refused.
  EXPECT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &memory), TWRC_FAILURE);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_SEQERROR);

  harness.StageImage(2, 2, 1, 255, {7, 7, 7, 7});
  harness.StageImage(2, 2, 1, 255, {8, 8, 8, 8});
  ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
  // One message per scan, not per image. The refused calls, the reset and the disable in between
  // must not have added any.
  EXPECT_EQ(harness.MessagesFor(application),
            (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_XFERREADY}));
  std::vector<int> firstSamples;
  for (int image = 0; image < 2; ++image) {
    // Two images are pending in the first round and one in the second. The transfer moves the
    // source to 700, and MSG_ENDXFER brings it back to 600, or to 500 after the last image.
    EXPECT_EQ(harness.PendingCount(application), 2 - image);
    ASSERT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &memory),
              TWRC_XFERDONE);
    // The samples within an image are equal, so its first byte is enough to identify it.
    firstSamples.push_back(pixels[0]);
    ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending),
              TWRC_SUCCESS);
  }
  // Checks origin and order together: a leftover image would show up as 1 or 2, a swap as 8 before
  // 7.
  EXPECT_EQ(firstSamples, (std::vector<int>{7, 8}));
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(harness.SourceState(), 500);
  EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
}

// DISABLEDS while the source still acquires: the scan's images are dropped and no message
// follows.
TEST(TwainStates, DisableDuringTheAcquisitionDropsItsImages)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  harness.StageImage(2, 2, 1, 255, {1, 2, 3, 4});
  // Must be set before the enable. It keeps the acquisition running long enough for the state
  // check and the disable to happen while it is still going on.
  setenv("VELOR_TEST_ACQUIRE_DELAY_MS", "300", 1);
  // Waiting for the message here would let the acquisition finish, and the disable would then meet
  // an ordinary pending image.
  ASSERT_EQ(harness.EnableOnly(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.SourceState(), 500);
  // The disable waits for the scan, then drops it.
  EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
  // Removed so that the scan at the end of the test runs without the delay.
  unsetenv("VELOR_TEST_ACQUIRE_DELAY_MS");
  EXPECT_EQ(harness.SourceState(), 400);
  EXPECT_EQ(harness.PendingCount(application), 0);
  // Read after the disable has returned, so a message sent for the dropped scan in the meantime
  // would be seen.
  EXPECT_TRUE(harness.MessagesFor(application).empty());
  harness.StageImage(2, 2, 1, 255, {5, 6, 7, 8});
  ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
  // One image, not two: the dropped one must not come back with the next scan, and the source must
  // still work after an interrupted acquisition.
  EXPECT_EQ(harness.PendingCount(application), 1);
}

} // namespace
