/*
 * Checks the answers a device gives for itself: trace level, text and pointer capabilities,
 * version entries, channel ids, start-up and the choice of image folder. Here the fixture leaves
 * the device unopened, so a test opens it only when it needs channels, a callback or the default
 * folders. Capability calls answer 1 or a count on success and 0 on refusal, and the tests compare
 * that answer with the state read back afterwards. Folder refusals are also followed to the host's
 * message handler and the trace.
 */
#include <cstring>
#include <filesystem>

#include "acquisition/framework/HostText.h"
#include "acquisition/framework/tests/FrameworkFixture.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/TraceLog.h"
#include "testing/Unprivileged.h"

namespace velor::acquisition::testing {
namespace {

using DeviceTest = FrameworkTest;

uint32_t ReadTraceLevel(AcquisitionDevice& device)
{
  // Starts at 99, a value no case expects, so a call that writes nothing cannot pass for a real
  // level.
  uint32_t level = 99;
  EXPECT_EQ(device.GetCapability(device.GetDeviceId(), Capability::TraceLevel, ValueType::UI4,
                                 &level, 4, 1),
            1);
  return level;
}

TEST_F(DeviceTest, TraceLevelsReadBackAsTheyEnableWarningAndInformation)
{
  // The cases run in order on one device. Setting 3 reads back as 2 but also enables debug output,
  // and 4 is accepted yet reads back as 0. The refused 7 is not without effect: it turns off the
  // user level that 4 had left enabled.
  const struct
  {
    uint32_t set;
    bool accepted;
    uint32_t readBack;
    bool debug;
  } cases[] = {{0, true, 0, false}, {1, true, 1, false}, {2, true, 2, false},
               {3, true, 2, true},  {4, true, 0, false}, {7, false, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    uint32_t value = c.set;
    EXPECT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::TraceLevel, ValueType::UI4,
                                    &value, 4, 1),
              c.accepted ? 1 : 0);
    EXPECT_EQ(ReadTraceLevel(device_), c.readBack);
    EXPECT_EQ(TraceLog::IsLevelEnabled(0, TraceLog::DEBUG), c.debug);
    EXPECT_EQ(TraceLog::IsLevelEnabled(0, TraceLog::USER), c.accepted);
  }
}

TEST_F(DeviceTest, StringCapabilitiesNeedRoomForTheirZero)
{
  const int32_t id = device_.GetDeviceId();
  char clinic[] = "Clinic";
  // The size passed is 6, the characters without the closing zero, and the complete text is
  // stored.
  EXPECT_EQ(device_.SetCapability(id, Capability::InstitutionName, ValueType::String, clinic, 6, 1),
            1);
  char buffer[8] = {};
  // Five bytes cannot hold the six characters, so the call is refused rather than answered with a
  // cut text. Seven bytes hold them and the zero.
  EXPECT_EQ(device_.GetCapability(id, Capability::InstitutionName, ValueType::String, buffer, 5, 1),
            0);
  EXPECT_EQ(device_.GetCapability(id, Capability::InstitutionName, ValueType::String, buffer, 7, 1),
            1);
  EXPECT_STREQ(buffer, "Clinic");
  std::memset(buffer, 0, sizeof buffer);
  // Empty texts and the device information text fail; unknown ids and types too.
  EXPECT_EQ(device_.GetCapability(id, Capability::StationName, ValueType::String, buffer, 8, 1), 0);
  EXPECT_EQ(device_.GetCapability(id, Capability::DeviceInfoText, ValueType::String, buffer, 8, 1),
            0);
  EXPECT_EQ(device_.GetCapability(id, 0x10002, ValueType::String, buffer, 8, 1), 0);
  char model[32] = {};
  EXPECT_EQ(device_.GetCapability(id, Capability::Name, ValueType::String, model, 32, 1), 1);
  EXPECT_STREQ(model, "Synthetic Scanner");
  char config[] = "config";
  EXPECT_EQ(
      device_.SetCapability(id, Capability::ConfigurationText, ValueType::String, config, 6, 1), 0);
  uint32_t user = 0xABCD;
  EXPECT_EQ(device_.SetCapability(id, Capability::UserValue, ValueType::UI4, &user, 4, 1), 1);
  EXPECT_EQ(device_.GetUserValue(), 0xABCDu);
  int window = 0;
  // The pointer itself is the value: the device keeps the address and hands the same one back.
  EXPECT_EQ(device_.SetCapability(2, Capability::HostWindow, ValueType::Pointer, &window, 4, 1), 1);
  EXPECT_EQ(device_.GetHostWindow(), &window);
}

TEST_F(DeviceTest, VersionEntriesComeModuleFirst)
{
  char first[64] = {};
  char second[64] = {};
  // Offers three slots for two entries. The answer is the number of entries written, and the
  // unused third slot may be null.
  char* buffers[3] = {first, second, nullptr};
  EXPECT_EQ(device_.GetCapability(device_.GetDeviceId(), Capability::Versions,
                                  ValueType::StringArray, buffers, 64, 3),
            2);
  // An entry is name, version and date joined by "##". The plug-in module comes first and the
  // program that loaded it second.
  EXPECT_STREQ(first, "VelorTestPlugin.lib##1.0.0.7##16/12/26");
  EXPECT_STREQ(second, "SyntheticScan.exe##2.0.1##01/12/26");
}

TEST_F(DeviceTest, ChannelIdsOnlyWhenTheyAllFit)
{
  OpenDevice();
  uint32_t ids[2] = {};
  const int32_t id = device_.GetDeviceId();
  // The size is counted in bytes: 4 is room for the one 32-bit id. With 2 bytes the call answers 0
  // instead of writing part of an id.
  EXPECT_EQ(device_.GetCapability(id, Capability::Channels, ValueType::PointerArray, ids, 4, 1), 1);
  EXPECT_EQ(static_cast<int32_t>(ids[0]), MakeChannelId(id, 4));
  EXPECT_EQ(device_.GetCapability(id, Capability::Channels, ValueType::PointerArray, ids, 2, 1), 0);
}

TEST_F(DeviceTest, InitRefusesASecondCallbackAndEventsNeedOne)
{
  // Before Init has set a callback, an event is dropped without a record.
  device_.ThrowEvent(device_.GetDeviceId(), AcquisitionEvent::ChannelListChanged);
  EXPECT_TRUE(RecordedEvents().empty());
  OpenDevice();
  // OpenDevice has already set the callback. A second Init fails even with the same function, and
  // the trace shows the condition that was not met.
  EXPECT_FALSE(device_.Init(RecordEvent));
  EXPECT_TRUE(HasTrace("NULL!=pNotifyFunc  && NULL == m_pNotifyFunc"));
  // The folders of the opening: data folder below the common application data.
  const std::string data = (root_.Path() / "ProgramData/TW/VelorTestPlugin").string();
  EXPECT_EQ(device_.GetImageFolder(), data + "/Data");
  EXPECT_EQ(device_.GetWorkFolder(), data + "/tmp");
  EXPECT_TRUE(std::filesystem::is_directory(data + "/tmp"));
}

TEST_F(DeviceTest, InitFailsWithoutTheDicomAdapter)
{
  // Has to be set before Init, which creates the adapter itself and fails when it cannot.
  store_.canCreate = false;
  EXPECT_FALSE(device_.Init(RecordEvent));
  EXPECT_TRUE(HasTrace("Failed to create data adapter. Check Etiam libraries installation"));
}

// The folder checks reach the host's message handler with the system's texts, and a refused
// folder leaves the previous one in place.
TEST_F(DeviceTest, RefusedImageFoldersAreReportedAndKeepThePreviousOne)
{
  const std::string good = root_ / "good";
  char goodText[256];
  std::snprintf(goodText, sizeof goodText, "%s", good.c_str());
  const int32_t id = device_.GetDeviceId();
  // Sets an accepted folder first, so every refusal below has a previous folder that must stay in
  // place.
  ASSERT_EQ(device_.SetCapability(id, Capability::ImageFolder, ValueType::String, goodText, 1, 1),
            1);
  EXPECT_TRUE(RecordedMessages().empty());

  FakeVolume volume;
  // A plain file at the folder's path cannot be used as a directory, which brings about the write
  // failure whatever user runs the test.
  const std::string blocker = root_.Write("blocker", "a file where a folder should be");
  const struct
  {
    const char* name;
    uint64_t freeBytes;
    uint32_t drive;
    std::string folder;
    std::u16string text;
  } cases[] = {
      {"full disk", 50000000, win32::DRIVE_FIXED, root_ / "full",
       u"There is insufficient disk space to complete operation."},
      {"removable", 1ull << 40, win32::DRIVE_REMOVABLE, root_ / "stick",
       u"The specified device name is invalid."},
      {"unwritable", 1ull << 40, win32::DRIVE_FIXED, blocker,
       u"The system cannot write to the specified device."},
  };
  // The queries keep a pointer to the volume, so changing its fields inside the loop is enough to
  // set up the next case.
  win32::SetVolumeQueriesForTesting(&volume);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the count of one message below belongs to this refusal alone.
    RecordedMessages().clear();
    volume.freeBytes = c.freeBytes;
    volume.driveType = c.drive;
    std::string text = c.folder;
    EXPECT_EQ(
        device_.SetCapability(id, Capability::ImageFolder, ValueType::String, text.data(), 1, 1),
        0);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].objectId, id);
    EXPECT_EQ(RecordedMessages()[0].code, 0);
    EXPECT_EQ(RecordedMessages()[0].caption, u"Invalid directory");
    EXPECT_EQ(RecordedMessages()[0].text, c.text);
    EXPECT_EQ(device_.GetImageFolder(), good);
  }
  EXPECT_TRUE(HasTrace("Invalid directory: " + blocker));
  EXPECT_TRUE(
      HasTrace("Directory " + blocker +
               " doesn't match requirements ( disk space, local filesystem, write access )"));
  // One byte more than the full disk case: 50000000 is refused and 50000001 accepted, so the free
  // space must be above 50000000.
  volume.freeBytes = 50000001;
  volume.driveType = win32::DRIVE_FIXED;
  std::string fine = root_ / "fine";
  EXPECT_EQ(
      device_.SetCapability(id, Capability::ImageFolder, ValueType::String, fine.data(), 1, 1), 1);
  // The write test leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(fine));
}

// Permissions do not bind root, so as root the check runs under a scratch user that owns the
// read-only folder.
TEST_F(DeviceTest, UnwritableFolderOfAnotherUser)
{
  const std::string folder = root_ / "locked";
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(velor::testing::PrepareForScratchUser(root_.Path(), folder));
  // Leaves the owner the right to list and enter the folder but not to create anything in it. This
  // comes last because the folder is prepared for the scratch user first.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
  // Packs the verdict and every message into one string, so a second message would show up as
  // another part after a "|" and fail the comparison.
  const std::string outcome = velor::testing::RunUnprivileged([&] {
    std::string text = device_.CheckImageDirectory(folder, 1) ? "accepted" : "refused";
    for (const auto& message : RecordedMessages())
      text += "|" + Utf16ToUtf8(message.text);
    return text;
  });
  EXPECT_EQ(outcome, "refused|The system cannot write to the specified device.");
}

} // namespace
} // namespace velor::acquisition::testing
