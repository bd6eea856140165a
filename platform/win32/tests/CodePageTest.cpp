/*
 * Checks, below a temporary system root, that the ANSI code page follows the registry value as it
 * is rewritten, and that a missing or unusable value gives 1252.
 */
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include "platform/win32/Registry.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"

namespace {

TEST(CodePageTest, SettingComesFromTheRegistryWith1252AsDefault)
{
  velor::testing::TempSystemRoot root;
  EXPECT_EQ(win32::AnsiCodePage(), 1252u);
  ASSERT_TRUE(win32::SetAnsiCodePage(932));
  EXPECT_EQ(win32::AnsiCodePage(), 932u);
  // Windows keeps it as text; we read it as such.
  EXPECT_NE(
      velor::testing::ReadFileBytes(win32::RegistryHivePath(win32::RegistryRoot::LocalMachine))
          .find("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\n"
                "\"ACP\"=\"932\""),
      std::string::npos);

  const char* key = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
  const struct
  {
    // Picks the writer, and with it which of the next two fields is stored; the other one only
    // shows up in the failure message.
    bool asText;
    const char* text;
    uint32_t number;
    // Text must be a number as a whole, so "12a" gives 1252 and not 12. Zero counts as unset in
    // both forms.
    uint32_t expected;
  } cases[] = {
      {true, "1251", 0, 1251}, {true, "", 0, 1252},   {true, "12a", 0, 1252},
      {true, "0", 0, 1252},    {false, "", 949, 949}, {false, "", 0, 1252},
  };
  for (const auto& c : cases) {
    if (c.asText)
      win32::RegistrySetString(win32::RegistryRoot::LocalMachine, key, "ACP", c.text);
    else
      win32::RegistrySetDword(win32::RegistryRoot::LocalMachine, key, "ACP", c.number);
    EXPECT_EQ(win32::AnsiCodePage(), c.expected) << c.text << " " << c.number;
  }
}

} // namespace
