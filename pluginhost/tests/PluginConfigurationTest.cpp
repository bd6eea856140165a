/*
 * Checks how plugin module names are chosen for a numeric family code, either from
 * AcqConfiguration.xml or from built-in lists. Each test that touches files first creates a
 * TempSystemRoot, because the functions under test are not handed the root yet must resolve to
 * paths below it. Device and Document assemble the XML text, WriteConfiguration stores it in the
 * plugin folder, and ListPluginModules or ReadAcqConfiguration then reads it back. The root has to
 * stay alive until the last such call of a test.
 */
#include "pluginhost/PluginConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TempSystemRoot.h"

using namespace velor::pluginhost;

namespace {

// The expected list for code 512 when the file gives no match. Lists are compared with ==, so the
// order of names counts as well as their presence.
const ModuleNameList kBuiltInCR = {"Px5120Plugin.dll", "DuerrPlugin.dll", "MerovalePlugin.dll"};

std::filesystem::path PluginFolderOf(const velor::testing::TempSystemRoot& root)
{
  return root.Path() / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
}

// The folder must exist before the stream opens, since ofstream creates no directories. The stream
// is a temporary, so the file is flushed and closed when the statement ends and a reader sees the
// whole text.
void WriteConfiguration(const velor::testing::TempSystemRoot& root, const std::string& text)
{
  std::filesystem::create_directories(PluginFolderOf(root));
  std::ofstream(PluginFolderOf(root) / "AcqConfiguration.xml") << text;
}

TEST(PluginConfigurationTest, FamilyNames)
{
  // Codes are matched exactly, not as bit masks or ranges: 289 is a family of its own beside 288,
  // while 513 next to 512 has no name.
  const std::pair<uint32_t, const char*> cases[] = {
      {256, "PANO"},   {272, "CEPH"},   {288, "3D"},     {289, "V640"},  {512, "CR"},
      {0x10000, "IO"}, {0x20000, "SC"}, {0x40000, "VL"}, {0, "UNKNOWN"}, {513, "UNKNOWN"}};
  for (const auto& [code, name] : cases)
    EXPECT_STREQ(ModalityCodeName(code), name) << code;
}

TEST(PluginConfigurationTest, PluginFolderIsBelowCommonProgramFiles)
{
  velor::testing::TempSystemRoot root;
  // A non-empty start value shows that the result replaces the string instead of being appended to
  // it.
  std::string folder = "unchanged";
  ASSERT_TRUE(GetPluginFolder(folder));
  EXPECT_EQ(std::filesystem::path(folder), PluginFolderOf(root));
}

TEST(PluginConfigurationTest, BuiltInListsWithoutConfiguration)
{
  velor::testing::TempSystemRoot root;
  const std::pair<uint32_t, ModuleNameList> cases[] = {
      {512, kBuiltInCR},
      {256, {"PanoramicPlugin.dll", "CorvaPlugin.dll"}},
      {288, {"PanoramicPlugin.dll", "V640Plugin.dll"}},
      {0x40000, {"VideoPlugin.dll", "TalisPlugin.dll", "ImageFilesPlugin.dll"}},
  };
  for (const auto& [code, expected] : cases) {
    // The stale entry must vanish: ListPluginModules replaces the list, whereas
    // ReadAcqConfiguration adds to it.
    ModuleNameList list = {"left over"};
    EXPECT_TRUE(ListPluginModules(code, list)) << code;
    EXPECT_EQ(list, expected) << code;
  }
  // No built-in list: false, and the list passed in is emptied all the same.
  for (uint32_t code : {289u, 7u}) {
    // 289 has a family name but no built-in list, and 7 stands for a code without either; both
    // must end the same way.
    ModuleNameList list = {"left over"};
    EXPECT_FALSE(ListPluginModules(code, list)) << code;
    EXPECT_TRUE(list.empty()) << code;
  }
}

// The id and types go into the XML unescaped, so callers must pass text without quotes, ampersands
// or angle brackets.
std::string Device(const std::string& id, std::initializer_list<const char*> sensorTypes)
{
  std::string text = "<device id=\"" + id + "\"><sensortypes>";
  for (const char* type : sensorTypes)
    text += std::string("<sensortype id=\"") + type + "\"/>";
  return text + "</sensortypes></device>";
}

std::string Document(const std::string& devices)
{
  return "<?xml version=\"1.0\"?>\n<AcqDevices><devices>" + devices + "</devices></AcqDevices>";
}

TEST(PluginConfigurationTest, ConfigurationFileCases)
{
  struct Case
  {
    const char* what;
    // A std::string, because one case starts with a zero byte. That case passes its length, 3
    // escaped bytes plus 7 letters = 10, or the text would end before its first character.
    std::string file;
    uint32_t code;
    bool result;
    ModuleNameList expected;
  };
  // Matching devices replace the built-in list rather than extend it; without a match or a
  // readable file the built-in list answers, and without that the result is false. In the document
  // order case A.dll (IO, CR) and C.dll (CR) match 512 while B.dll (PANO) does not, giving A.dll,
  // C.dll.
  const Case cases[] = {
      {"one CR device alone", Document(Device("Mine.dll", {"CR"})), 512, true, {"Mine.dll"}},
      {"PANO only, asked CR", Document(Device("Pano.dll", {"PANO"})), 512, true, kBuiltInCR},
      {"case matters", Document(Device("Mine.dll", {"cr"})), 512, true, kBuiltInCR},
      {"listed twice",
       Document(Device("Mine.dll", {"CR", "CR"})),
       512,
       true,
       {"Mine.dll", "Mine.dll"}},
      {"document order across devices",
       Document(Device("A.dll", {"IO", "CR"}) + Device("B.dll", {"PANO"}) +
                Device("C.dll", {"CR"})),
       512,
       true,
       {"A.dll", "C.dll"}},
      {"a device without sensortypes lists nothing",
       Document("<device id=\"Bare.dll\"/>" + Device("Next.dll", {"CR"})),
       512,
       true,
       {"Next.dll"}},
      {"a device without id is skipped",
       Document("<device><sensortypes><sensortype id=\"CR\"/></sensortypes></device>" +
                Device("Named.dll", {"CR"})),
       512,
       true,
       {"Named.dll"}},
      {"unknown family matches UNKNOWN",
       Document(Device("Odd.dll", {"UNKNOWN"})),
       0x999,
       true,
       {"Odd.dll"}},
      {"V640 only from the file", Document(Device("V.dll", {"V640"})), 289, true, {"V.dll"}},
      {"V640 without entry", Document(Device("V.dll", {"3D"})), 289, false, {}},
      {"malformed", "<AcqDevices><devices><device id=\"X.dll\">", 512, true, kBuiltInCR},
      {"not XML at all", std::string("\x00\xff\x10garbage", 10), 512, true, kBuiltInCR},
      {"wrong root", "<Devices><devices>" + Device("X.dll", {"CR"}) + "</devices></Devices>", 512,
       true, kBuiltInCR},
      {"root names are exact",
       "<acqdevices><devices>" + Device("X.dll", {"CR"}) + "</devices></acqdevices>", 512, true,
       kBuiltInCR},
  };
  for (const Case& c : cases) {
    // A fresh root for each case keeps one case's file from answering the next.
    velor::testing::TempSystemRoot root;
    WriteConfiguration(root, c.file);
    ModuleNameList list;
    EXPECT_EQ(ListPluginModules(c.code, list), c.result) << c.what;
    EXPECT_EQ(list, c.expected) << c.what;
  }
}

TEST(PluginConfigurationTest, ReadAcqConfigurationAppendsAndReportsAbsence)
{
  velor::testing::TempSystemRoot root;
  const std::string folder = PluginFolderOf(root).string();
  ModuleNameList list = {"kept"};
  // No file has been written yet, so this must report false and leave the entry already in the
  // list alone.
  EXPECT_FALSE(ReadAcqConfiguration(folder, 512, list));
  WriteConfiguration(root, Document(Device("Mine.dll", {"CR"})));
  EXPECT_TRUE(ReadAcqConfiguration(folder, 512, list));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(list, (ModuleNameList{"kept", "Mine.dll"}));
}

} // namespace
