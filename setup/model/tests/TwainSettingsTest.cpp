/*
 * Checks the settings model against a registry kept in a temporary system root: what loading shows
 * for missing, stored and inherited values, which panoramic unit types allow preview and port
 * choice, and what each change writes. Values are stored first and then loaded as TwainSettings;
 * for changes the path runs the other way, and the store is read back with UserDword and UserText.
 * Each test creates its TempSystemRoot before its first registry access, so no test sees values
 * left by another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Registry.h"
#include "setup/model/RegistryWriter.h"
#include "setup/model/TwainSettings.h"
#include "setup/model/tests/SettingsRegistry.h"
#include "testing/TempSystemRoot.h"

namespace velor::setup {
namespace {

using velor::setup::testregistry::SetTypePano;
using velor::setup::testregistry::UserDword;
using velor::setup::testregistry::UserText;

using win32::RegistryRoot;

TEST(TwainSettings, FirstStartShowsTheDefaultsAndWritesNothing)
{
  testing::TempSystemRoot root;
  const TwainSettings settings = TwainSettings::Load();
  EXPECT_TRUE(settings.eightBit);
  EXPECT_FALSE(settings.sixteenBit);
  EXPECT_EQ(settings.zepContrast, 1);
  // With nothing stored, this and the other extraoral selections start at 0, whereas PanoDefaults,
  // CephDefaults and CrDefaults set 2. First-start values and button defaults are two separate
  // sets.
  EXPECT_EQ(settings.panoContrast, 0);
  EXPECT_EQ(settings.cephContrast, 0);
  EXPECT_EQ(settings.crIntraoral, 1);
  EXPECT_EQ(settings.crPanoramic, 0);
  EXPECT_EQ(settings.crCephalometric, 0);
  EXPECT_FALSE(settings.previewEnabled);
  EXPECT_FALSE(settings.preview);
  EXPECT_FALSE(settings.panoPortEnabled);
  EXPECT_TRUE(settings.cephPortEnabled);
  // No unit is registered, so both port fields hold the marker kShowsE instead of an index, the
  // cephalometric one too although its list stays enabled.
  EXPECT_EQ(settings.panoPort, kShowsE);
  EXPECT_EQ(settings.cephPort, kShowsE);
  // The missing hive file stands for an untouched user registry: loading may fill in defaults but
  // must not store them.
  EXPECT_FALSE(std::filesystem::exists(win32::RegistryHivePath(RegistryRoot::CurrentUser)));
}

TEST(TwainSettings, PanoramicUnitRules)
{
  struct Case
  {
    std::optional<std::string> typePano; // none: no unit registered
    bool preview;
    bool port;
  };
  // A stored empty text reads as 0, as "x" does.
  const std::vector<Case> cases = {
      {std::nullopt, false, false},
      {"", true, true},
      {"14", false, true},
      {"19", false, false},
      {"20", false, false},
      {"21", false, false},
      {"18", true, true},
      {"22", true, true},
      {"7", true, true},
      {"0", true, true},
      {"x", true, true},
  };
  for (const Case& c : cases) {
    // FromTypePano decides from the text alone, so the whole table can run before a temporary root
    // exists.
    const PanoramicUnit unit = PanoramicUnit::FromTypePano(c.typePano);
    const std::string label = c.typePano.value_or("missing");
    EXPECT_EQ(unit.previewAllowed, c.preview) << label;
    EXPECT_EQ(unit.portChoiceAllowed, c.port) << label;
  }
  // Through the registry: missing, then stored empty.
  testing::TempSystemRoot root;
  // A new root has no type number, which forbids the port choice; the empty text stored next
  // counts as a unit and allows both.
  EXPECT_FALSE(PanoramicUnit::Installed().portChoiceAllowed);
  SetTypePano("");
  EXPECT_TRUE(PanoramicUnit::Installed().previewAllowed);
  EXPECT_TRUE(PanoramicUnit::Installed().portChoiceAllowed);
}

TEST(TwainSettings, LoadReadsStoredValuesWithTheUserFallbacks)
{
  testing::TempSystemRoot root;
  // Type 7 allows preview and port choice, so the WithPreview and COM values stored below can show
  // through.
  SetTypePano("7");
  WriteRegistryDword("Solvex", "TwainBitsPerPixel", 12, true); // anything but 8 is 16-bit
  WriteRegistryString("SOLVEX\\PANO", "WithPreview", "1", true);
  WriteRegistryString("SOLVEX\\PANO", "COM", "3", true);
  // Below the default user and the machine's class key when the user has no value.
  win32::RegistrySetDword(RegistryRoot::Users, ".DEFAULT\\Software\\Solvex\\CEPH\\Filter",
                          "Contrast", 3);
  win32::RegistrySetDword(RegistryRoot::LocalMachine, "Software\\Classes\\Solvex\\ZEP\\Filter",
                          "Contrast", 2);
  win32::RegistrySetDword(RegistryRoot::CurrentUser, "Software\\Solvex\\VemraDent\\Filter",
                          "CRPANO", 7); // not clamped: the list shows nothing

  const TwainSettings settings = TwainSettings::Load();
  EXPECT_FALSE(settings.eightBit);
  EXPECT_TRUE(settings.sixteenBit);
  EXPECT_TRUE(settings.previewEnabled);
  EXPECT_TRUE(settings.preview);
  EXPECT_TRUE(settings.panoPortEnabled);
  EXPECT_EQ(settings.panoPort, 3);
  EXPECT_EQ(settings.cephPort, 3);
  // The inherited values 3 and 2 differ from the first-start values 0 and 1, so they can only come
  // from the fallback keys.
  EXPECT_EQ(settings.cephContrast, 3);
  EXPECT_EQ(settings.zepContrast, 2);
  EXPECT_EQ(settings.crPanoramic, 7);
}

TEST(TwainSettings, PortTextEShowsTheFirstEntryWhenAPortCanBeChosen)
{
  testing::TempSystemRoot root;
  // Type 14 allows a port but no preview, so one unit covers both halves of this test.
  SetTypePano("14");
  WriteRegistryString("SOLVEX\\PANO", "COM", "e", true);
  WriteRegistryString("SOLVEX\\PANO", "WithPreview", "1", true);
  const TwainSettings settings = TwainSettings::Load();
  EXPECT_EQ(settings.panoPort, 0);
  EXPECT_EQ(settings.cephPort, 0);
  EXPECT_FALSE(settings.previewEnabled);
  EXPECT_FALSE(settings.preview) << "a unit without preview shows the box cleared";
}

// Each change, the values it writes, and what the settings show afterwards.
TEST(TwainSettings, EveryChangeWritesItsValueAtOnce)
{
  testing::TempSystemRoot root;
  TwainSettings s = TwainSettings::Load();

  // The two depth fields stand for one stored number, so clearing either ticks the other:
  // Check16Bit(false) writes 8 and Check8Bit(false) writes 16.
  s.Check16Bit(true);
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 16u);
  EXPECT_FALSE(s.eightBit);
  s.Check16Bit(false);
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 8u);
  EXPECT_TRUE(s.eightBit);
  s.Check8Bit(false);
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 16u);
  EXPECT_TRUE(s.sixteenBit);
  s.GeneralDefaults();
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 8u);
  EXPECT_TRUE(s.eightBit && !s.sixteenBit);

  s.SelectZepContrast(2);
  EXPECT_EQ(UserDword("Solvex\\ZEP\\Filter", "Contrast"), 2u);
  s.ZepDefaults();
  EXPECT_EQ(UserDword("Solvex\\ZEP\\Filter", "Contrast"), 1u);

  s.SelectPanoContrast(1);
  EXPECT_EQ(UserDword("Solvex\\PANO\\Filter", "Contrast"), 1u);
  // Preview and port are stored as text, unlike the contrasts, so UserDword would return nothing
  // for them. No unit is registered here and the model still writes both; it leaves disabling the
  // controls to the dialog.
  s.SetPreview(true);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "WithPreview"), "1");
  s.SetPreview(false);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "WithPreview"), "0");
  s.SelectPort(3);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "COM"), "3");
  // Both port fields follow the single COM value.
  EXPECT_EQ(s.panoPort, 3);
  EXPECT_EQ(s.cephPort, 3);
  s.SelectPort(0);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "COM"), "0");
  s.PanoDefaults();
  EXPECT_EQ(UserDword("Solvex\\PANO\\Filter", "Contrast"), 2u);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "COM"), "0") << "defaults leave the port alone";

  s.SelectCephContrast(3);
  EXPECT_EQ(UserDword("Solvex\\CEPH\\Filter", "Contrast"), 3u);
  s.CephDefaults();
  EXPECT_EQ(UserDword("Solvex\\CEPH\\Filter", "Contrast"), 2u);

  s.SelectCrIntraoral(0);
  s.SelectCrPanoramic(1);
  s.SelectCrCephalometric(3);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRIO"), 0u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRPANO"), 1u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRCEPH"), 3u);
  // The three selections were moved to 0, 1 and 3 before this, so a reset that missed one of the
  // defaults 1, 2 and 2 would show.
  s.CrDefaults();
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRIO"), 1u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRPANO"), 2u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRCEPH"), 2u);
  EXPECT_EQ(s.crIntraoral, 1);
  EXPECT_EQ(s.crPanoramic, 2);
  EXPECT_EQ(s.crCephalometric, 2);

  // What was written is what the next start shows.
  const TwainSettings again = TwainSettings::Load();
  // A first start would show 0 for these three, so 2 proves that the defaults were stored and not
  // just set in memory.
  EXPECT_EQ(again.crPanoramic, 2);
  EXPECT_EQ(again.cephContrast, 2);
  EXPECT_EQ(again.panoContrast, 2);
}

TEST(RegistryWriter, NumbersAsTextAndTheMachineHive)
{
  testing::TempSystemRoot root;
  // The int64_t argument selects the form that takes a number and stores it as decimal text with
  // its sign.
  EXPECT_TRUE(WriteRegistryString("Solvex", "Count", int64_t{-42}, true));
  EXPECT_EQ(UserText("Solvex", "Count"), "-42");
  // The last argument picks the hive: true writes below the current user, false below the local
  // machine. The value must therefore be found in the one and be absent from the other.
  EXPECT_TRUE(WriteRegistryDword("Solvex", "Machine", 5, false));
  win32::RegistryValue value;
  ASSERT_EQ(
      win32::RegistryQueryValue(RegistryRoot::LocalMachine, "Software\\Solvex", "Machine", value),
      win32::RegistryStatus::Ok);
  EXPECT_EQ(value.Dword(), 5u);
  EXPECT_FALSE(UserDword("Solvex", "Machine"));
}

} // namespace
} // namespace velor::setup
