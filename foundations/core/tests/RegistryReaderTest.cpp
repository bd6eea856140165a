/*
 * Checks how settings are looked up in a registry kept in a temporary system root. The plain
 * readers try the current user, then the default user, then the machine classes, and pass over a
 * value that is missing or of the wrong type. A number, found or default, is then held within its
 * bounds. StoreAll fills the three places, and the tables pair such fillings with the expected
 * result. Further tests cover readers of a single root, the trace lines and a damaged hive.
 */
#include "foundations/core/RegistryReader.h"
#include "testing/ByteFiles.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace velor::core;

namespace {

using win32::RegistryRoot;

// One setting as it may stand under each of the three roots: a number, a text or nothing.
struct Stored
{
  std::optional<int32_t> number;
  std::optional<std::string> text;
};

// The readers are given only the last two parts of these paths and put the rest in front
// themselves, differently for each root.
const char* kUserKey = "Software\\Solvex\\PANO";
const char* kDefaultUserKey = ".DEFAULT\\Software\\Solvex\\PANO";
const char* kMachineKey = "Software\\Classes\\Solvex\\PANO";

// Returns void because the ASSERT macros require it; a failure leaves this function only, so
// StoreAll goes on with the next root. Number and text go under the same value name, the text
// last, so at most one of them should be set.
void Store(RegistryRoot root, const char* key, const char* name, const Stored& stored)
{
  if (stored.number) {
    // The cast keeps the bits, so -5 is stored as FFFFFFFB and read back as -5.
    ASSERT_EQ(win32::RegistrySetDword(root, key, name, static_cast<uint32_t>(*stored.number)),
              win32::RegistryStatus::Ok);
  }
  if (stored.text) {
    ASSERT_EQ(win32::RegistrySetString(root, key, name, *stored.text), win32::RegistryStatus::Ok);
  }
}

void StoreAll(const Stored& user, const Stored& defaultUser, const Stored& machine)
{
  Store(RegistryRoot::CurrentUser, kUserKey, "Value", user);
  Store(RegistryRoot::Users, kDefaultUserKey, "Value", defaultUser);
  Store(RegistryRoot::LocalMachine, kMachineKey, "Value", machine);
}

// Nothing is written for this one. Text with an empty string differs: that is a stored value and
// ends the search.
const Stored None{};
Stored Number(int32_t n)
{
  return Stored{n, std::nullopt};
}
Stored Text(std::string t)
{
  return Stored{std::nullopt, std::move(t)};
}

constexpr int32_t kNo = kRegistryNoBound;

TEST(RegistryReaderTest, DwordFallbackClampsAndDefaults)
{
  const struct
  {
    const char* what;
    Stored user, defaultUser, machine;
    // Bounds apply to stored values and defaults alike. A stored 3 with bounds 4 to 9 becomes 4
    // although the next root holds 6, so a value out of range does not cause a fallback. With
    // nothing stored, default 100 and maximum 50 give 50 and the answer false.
    int32_t def, min, max;
    bool read;
    int32_t out;
  } cases[] = {
      {"user wins", Number(5), Number(6), Number(7), 10, kNo, kNo, true, 5},
      {"default user next", None, Number(6), Number(7), 10, kNo, kNo, true, 6},
      {"machine classes last", None, None, Number(7), 10, kNo, kNo, true, 7},
      {"nothing: default", None, None, None, 10, kNo, kNo, false, 10},
      {"text is no number", Text("5"), Number(6), None, 10, kNo, kNo, true, 6},
      {"only texts", Text("5"), Text("6"), Text("7"), 10, kNo, kNo, false, 10},
      {"negative unbounded", Number(-5), None, None, 10, kNo, kNo, true, -5},
      {"all bits: -1", Number(-1), None, None, 10, kNo, 10, true, -1},
      {"read raised to min", Number(3), Number(6), None, 5, 4, 9, true, 4},
      {"read cut to max", Number(12), None, None, 5, 4, 9, true, 9},
      {"min only", Number(20), None, None, 5, 4, kNo, true, 20},
      {"max only", Number(-20), None, None, 5, kNo, 9, true, -20},
      {"default above max", None, None, None, 100, 0, 50, false, 50},
      {"default below min", None, None, None, -3, 0, 50, false, 0},
      {"fallback clamped", Text("x"), Number(60), None, 1, 0, 50, true, 50},
  };
  for (const auto& c : cases) {
    velor::testing::TempSystemRoot root;
    StoreAll(c.user, c.defaultUser, c.machine);
    int32_t out = 12345;
    EXPECT_EQ(ReadRegistryDword("Solvex\\PANO", "Value", out, c.def, c.min, c.max), c.read)
        << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST(RegistryReaderTest, StringFallbackLengthsAndDefaults)
{
  // A text of 255 bytes is still read; one of 256 is passed over like a wrong type, not cut.
  const std::string fits(255, 'f');
  const std::string tooLong(256, 'L');
  const struct
  {
    const char* what;
    Stored user, defaultUser, machine;
    bool read;
    std::string out;
  } cases[] = {
      {"user wins", Text("a"), Text("b"), Text("c"), true, "a"},
      {"default user next", None, Text("b"), Text("c"), true, "b"},
      {"machine classes last", None, None, Text("c"), true, "c"},
      {"nothing: default", None, None, None, false, "dflt"},
      {"number is no text", Number(1), Text("b"), None, true, "b"},
      {"empty text is read", Text(""), Text("b"), None, true, ""},
      {"255 bytes fit", Text(fits), Text("b"), None, true, fits},
      {"256 bytes do not", Text(tooLong), Text("b"), None, true, "b"},
      {"only too long", Text(tooLong), None, Text(tooLong), false, "dflt"},
  };
  for (const auto& c : cases) {
    velor::testing::TempSystemRoot root;
    StoreAll(c.user, c.defaultUser, c.machine);
    std::string out = "untouched";
    EXPECT_EQ(ReadRegistryString("Solvex\\PANO", "Value", out, "dflt"), c.read) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST(RegistryReaderTest, SingleRootReaders)
{
  velor::testing::TempSystemRoot root;
  ASSERT_EQ(win32::RegistrySetString(RegistryRoot::LocalMachine, "Solvex", "Path", "c:\\x"),
            win32::RegistryStatus::Ok);
  ASSERT_EQ(win32::RegistrySetDword(RegistryRoot::LocalMachine, "Solvex", "N", 70),
            win32::RegistryStatus::Ok);

  std::string text = "before";
  EXPECT_FALSE(ReadRegistryStringAt(RegistryRoot::CurrentUser, "Solvex", "Path", text));
  EXPECT_EQ(text, "before"); // unchanged on failure
  // The same key is found with the last flag false but not with true, where the default lands in
  // the variable.
  EXPECT_TRUE(ReadMachineRegistryString("Solvex", "Path", text, "d", false));
  EXPECT_EQ(text, "c:\\x");
  EXPECT_FALSE(ReadMachineRegistryString("Solvex", "Path", text, "d", true));
  EXPECT_EQ(text, "d");

  int32_t number = 0;
  // The stored 70 is cut to the maximum 64. The next call finds nothing and raises the default 1
  // to the minimum 2.
  EXPECT_TRUE(ReadMachineRegistryDword("Solvex", "N", number, 1, kNo, 64, false));
  EXPECT_EQ(number, 64);
  EXPECT_FALSE(ReadMachineRegistryDword("Solvex", "N", number, 1, 2, kNo, true));
  EXPECT_EQ(number, 2);
  // Key and value names are matched without regard to case.
  EXPECT_TRUE(ReadRegistryDwordAt(RegistryRoot::LocalMachine, "SOLVEX", "n", number, 1, kNo, kNo));
  EXPECT_EQ(number, 70);

  // A value of another type never lands in the caller's buffer.
  char buffer[8] = "keepme";
  EXPECT_FALSE(
      ReadRegistryValue(RegistryRoot::LocalMachine, "Solvex", "Path", buffer, 4, win32::REG_DWORD));
  EXPECT_STREQ(buffer, "keepme");
}

TEST(RegistryReaderTest, EveryReadIsTraced)
{
  velor::testing::TempSystemRoot root;
  StoreAll(Text("wrong type"), Number(6), Text("machine text"));
  // Capturing starts after the values are stored, so the list holds the lines of the three reads:
  // two, one and three. The search stops at the first usable value, and the lines name root and
  // value but not the key.
  velor::testing::TraceCapture capture;
  int32_t number = 0;
  ReadRegistryDword("Solvex\\PANO", "Value", number, 0, kNo, kNo);
  std::string text;
  ReadRegistryString("Solvex\\PANO", "Value", text, "");
  ReadRegistryString("Solvex\\Nothing", "Other", text, "");
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{
                                 "Cannot read registry key (HKEY_CURRENT_USER):Value",
                                 "Read registry key (HKEY_USERS):Value --> 6",
                                 "Read registry key (HKEY_CURRENT_USER):Value --> wrong type",
                                 "Cannot read registry key (HKEY_CURRENT_USER):Other",
                                 "Cannot read registry key (HKEY_USERS):Other",
                                 "Cannot read registry key (HKEY_LOCAL_MACHINE):Other",
                             }));
  // A failed lookup is traced at the same level as a successful one.
  for (const TraceLog::Message& message : capture.Messages())
    EXPECT_EQ(message.level, TraceLog::INFORMATION);
}

TEST(RegistryReaderTest, MalformedHiveReadsAsMissing)
{
  velor::testing::TempSystemRoot root;
  ASSERT_EQ(win32::RegistrySetDword(RegistryRoot::Users, kDefaultUserKey, "Value", 6),
            win32::RegistryStatus::Ok);
  std::filesystem::create_directories(root.Path() / "registry");
  // Only the current user's hive is spoiled; the search goes on to the value stored under the
  // default user.
  velor::testing::WriteFileBytes(root / "registry/HKEY_CURRENT_USER.reg", "garbage\n[[[\n");
  int32_t number = 0;
  EXPECT_TRUE(ReadRegistryDword("Solvex\\PANO", "Value", number, 1, kNo, kNo));
  EXPECT_EQ(number, 6);
}

} // namespace
