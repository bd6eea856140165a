// The source's identity and status as an application sees them through the manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/TwainHarness.h"

namespace {

// Takes the whole array by reference, so sizeof gives its full size and the bytes after the
// terminator are compared too.
std::string Field(const TW_STR32& field)
{
  return std::string(field, sizeof field);
}

// Fills the text with zeros to the full field size, the form Field returns: "Solvex" matches only
// if every byte after its six letters is zero.
std::string Padded(const std::string& text)
{
  std::string padded = text;
  padded.resize(sizeof(TW_STR32), '\0');
  return padded;
}

// Shared by the listed and the opened identity. Id is left out because the manager assigns it. The
// unary plus passes a copy of each number, as the macros bind references and fields of a packed
// structure may be misaligned.
void ExpectSourceIdentity(const TW_IDENTITY& identity)
{
  EXPECT_EQ(+identity.Version.MajorNum, 1);
  EXPECT_EQ(+identity.Version.MinorNum, 105);
  EXPECT_EQ(+identity.Version.Language, 13);
  EXPECT_EQ(+identity.Version.Country, 1);
  EXPECT_EQ(Field(identity.Version.Info), Padded("1.1.0.5"));
  // A TWAIN 2 source says so in its protocol too, not only in DF_DS2.
  EXPECT_EQ(+identity.ProtocolMajor, 2);
  EXPECT_EQ(+identity.ProtocolMinor, 4);
  // DG_CONTROL, DG_IMAGE and DF_DS2: a TWAIN 2 manager hands over its entry.
  EXPECT_EQ(+identity.SupportedGroups, 3u | DF_DS2);
  EXPECT_EQ(Field(identity.Manufacturer), Padded("Solvex"));
  EXPECT_EQ(Field(identity.ProductFamily), Padded("Velor TWAIN Acquisition"));
  EXPECT_EQ(Field(identity.ProductName), Padded("Velor Twain Driver"));
}

TEST(TwainIdentity, ListedAndOpenedIdentityHasTheSourceTexts)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);

  TW_IDENTITY listed{};
  ASSERT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &listed),
            TWRC_SUCCESS);
  ExpectSourceIdentity(listed);
  EXPECT_NE(+listed.Id, 0u);
  TW_IDENTITY next{};
  // The harness folder holds one source module, so the second step already ends the list.
  EXPECT_EQ(harness.Manager(application, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &next),
            TWRC_ENDOFLIST);

  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  // After the open the source answers with the identity the manager gave it.
  TW_IDENTITY opened{};
  ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &opened), TWRC_SUCCESS);
  ExpectSourceIdentity(opened);
  EXPECT_EQ(+opened.Id, +listed.Id);
}

// The order matters: the first status read returns the condition left by loading and clears it, so
// the second finds success.
TEST(TwainIdentity, StatusReportsBadProtocolAfterLoadThenSuccess)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  EXPECT_EQ(harness.SourceStatus(application), TWCC_BADPROTOCOL);
  EXPECT_EQ(harness.SourceStatus(application), TWCC_SUCCESS);
}

TEST(TwainIdentity, EnablingWithoutAcquisitionCoreAsksToBeClosed)
{
  TwainHarness harness(VELOR_TWAIN_SOURCE);
  TwainHarness::Application& application = harness.OpenedApplication();
  EXPECT_EQ(harness.Enable(application), TWRC_SUCCESS);
  // Comparing the whole list also fails on a repeated close request or an added MSG_XFERREADY.
  EXPECT_EQ(harness.MessagesFor(application), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_EQ(harness.PendingCount(application), 0);
  // The close request leaves the source enabled, so it is disabled before it is closed.
  EXPECT_EQ(harness.Disable(application), TWRC_SUCCESS);
  EXPECT_EQ(harness.CloseSource(application), TWRC_SUCCESS);
}

} // namespace
