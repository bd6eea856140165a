// Calls no well-behaved application makes: missing identities and data, and calls from an
// application that does not hold the source. Each fails cleanly with the codes the source keeps.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "testing/TwainHarness.h"

namespace {

struct Triplet
{
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

const Triplet kAnswered[] = {
    {DG_CONTROL, DAT_IDENTITY, MSG_GET},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET},
    {DG_CONTROL, DAT_STATUS, MSG_GET},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET},
};

// Triplets whose handlers never read their data.
bool IgnoresData(const Triplet& triplet)
{
  return triplet.dat == DAT_USERINTERFACE && triplet.msg == MSG_DISABLEDS;
}

TEST(TwainBadCalls, NullDataFailsInEveryStateThatReadsIt)
{
  for (const int state : {400, 600, 700}) {
    TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
    TwainHarness::Application& application = harness.OpenedApplication();
    if (state >= 600) {
      harness.StageImage(2, 1, 1, 255, {1, 2});
      harness.StageImage(2, 1, 1, 255, {3, 4});
      ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
    }
    if (state == 700) {
      TW_IMAGEINFO info{};
      ASSERT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      TW_HANDLE dib = nullptr;
      ASSERT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib),
                TWRC_XFERDONE);
      harness.FreeHandle(dib);
    }
    ASSERT_EQ(harness.SourceState(), state);
    for (const Triplet& triplet : kAnswered) {
      if (IgnoresData(triplet) || (triplet.dat == DAT_IDENTITY && triplet.msg == MSG_CLOSEDS)) {
        continue;
      }
      EXPECT_EQ(
          harness.Direct(&application.identity, triplet.dg, triplet.dat, triplet.msg, nullptr),
          TWRC_FAILURE)
          << "state " << state << " triplet " << triplet.dat << "/" << triplet.msg;
      EXPECT_EQ(harness.SourceState(), state)
          << "state " << state << " triplet " << triplet.dat << "/" << triplet.msg;
    }
    EXPECT_EQ(harness.PendingCount(application), state == 400 ? 0 : state == 600 ? 2 : 1);
  }
}

TEST(TwainBadCalls, EnableWithoutUserInterfaceRecordKeepsTheConditionCode)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  ASSERT_EQ(harness.SourceStatus(application), TWCC_BADPROTOCOL);
  ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, nullptr),
            TWRC_FAILURE);
  harness.StageImage(2, 1, 1, 255, {1, 2});
  EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(harness.SourceState(), 400);
  EXPECT_TRUE(harness.MessagesFor(application).empty());
  EXPECT_EQ(harness.SourceStatus(application), TWCC_BADVALUE);
}

TEST(TwainBadCalls, NullOriginIsRefusedOnceAnApplicationHoldsTheSourceButForItsIdentity)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);

  // Nobody holds the source: its identity may be read without one, but it cannot be opened.
  TW_IDENTITY identity{};
  EXPECT_EQ(harness.Direct(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_EQ(harness.Direct(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_FAILURE);
  EXPECT_EQ(harness.SourceState(), 300);
  TW_STATUS status{};
  ASSERT_EQ(harness.Direct(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(+status.ConditionCode, TWCC_BADVALUE);

  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, nullptr),
            TWRC_FAILURE);
  // All but the reading of its identity, which a manager lists the sources with.
  for (const Triplet& triplet : kAnswered) {
    std::array<uint8_t, 256> data{};
    const bool identity =
        triplet.dg == DG_CONTROL && triplet.dat == DAT_IDENTITY && triplet.msg == MSG_GET;
    EXPECT_EQ(harness.Direct(nullptr, triplet.dg, triplet.dat, triplet.msg, data.data()),
              identity ? TWRC_SUCCESS : TWRC_FAILURE)
        << triplet.dat << "/" << triplet.msg;
  }
  EXPECT_EQ(harness.SourceState(), 400);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_BADPROTOCOL);
}

TEST(TwainBadCalls, AnotherApplicationIsRefusedWithoutDisturbingTheHolder)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& holder = harness.OpenedApplication();
  ASSERT_EQ(harness.Call(holder, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);

  TwainHarness::Application& intruder = harness.AddApplication("Intruder");
  ASSERT_EQ(harness.OpenManager(intruder), TWRC_SUCCESS);
  ASSERT_NE(+intruder.identity.Id, +holder.identity.Id);
  // Through the manager: the source refuses, and the manager says the source is in use.
  EXPECT_EQ(harness.OpenSource(intruder), TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(intruder), TWCC_MAXCONNECTIONS);
  // Straight to the source, every triplet fails before its handler, even the status.
  for (const Triplet& triplet : kAnswered) {
    std::array<uint8_t, 256> data{};
    EXPECT_EQ(harness.Direct(&intruder.identity, triplet.dg, triplet.dat, triplet.msg, data.data()),
              TWRC_FAILURE)
        << triplet.dat << "/" << triplet.msg;
  }
  // A triplet the manager cannot route to a source the intruder never opened.
  TW_STATUS status{};
  intruder.source = holder.source;
  EXPECT_EQ(harness.Call(intruder, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(harness.ManagerStatus(intruder), TWCC_BADDEST);

  EXPECT_EQ(harness.SourceState(), 400);
  EXPECT_EQ(harness.SourceStatus(holder), TWCC_BADPROTOCOL);
  harness.StageImage(2, 1, 1, 255, {1, 2});
  EXPECT_EQ(harness.Enable(holder), TWRC_SUCCESS);
  EXPECT_EQ(harness.MessagesFor(holder), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_TRUE(harness.MessagesFor(intruder).empty());

  // Once the holder closes (images pending or not), the other application may open the source.
  ASSERT_EQ(harness.CloseSource(holder), TWRC_SUCCESS);
  EXPECT_EQ(harness.OpenSource(intruder), TWRC_SUCCESS);
}

TEST(TwainBadCalls, ContainersOfTheWrongKindAreRefused)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  // An enumeration handed to MSG_SET, however well formed, is not taken.
  std::vector<uint8_t> enumeration = {TWTY_UINT16, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                      0,           0, 0, 0, 0, 0, 2, 0, 0};
  TW_CAPABILITY capability{ICAP_XFERMECH, TWON_ENUMERATION, enumeration.data()};
  EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability),
            TWRC_FAILURE);
  // A one-value whose type is not the capability's.
  for (TW_UINT16 itemType : {TWTY_INT8, TWTY_INT16, TWTY_UINT32, TWTY_FIX32, TW_UINT16{99}}) {
    std::vector<uint8_t> oneValue = {static_cast<uint8_t>(itemType), 0, 2, 0, 0, 0, 0, 0};
    capability = TW_CAPABILITY{ICAP_XFERMECH, TWON_ONEVALUE, oneValue.data()};
    EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability),
              TWRC_FAILURE)
        << itemType;
  }
  // Messages a capability does not support.
  capability = TW_CAPABILITY{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &capability),
            TWRC_FAILURE);
}

} // namespace
