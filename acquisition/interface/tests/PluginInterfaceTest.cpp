/*
 * Checks the plug-in interface headers against one another. At compile time, each declared export
 * must have exactly the function type through which a host binds it. At run time, ids are built
 * from the module constants and taken apart again, and the export names, character set names and
 * capability table are checked for consistency. The tests keep no state between them, so their
 * order does not matter.
 */
#include <algorithm>
#include <set>
#include <tuple>
#include <type_traits>

#include <gtest/gtest.h>

#include "acquisition/interface/CapabilityIds.h"
#include "acquisition/interface/ObjectId.h"
#include "acquisition/interface/PluginExports.h"
#include "acquisition/interface/PluginInterface.h"
#include "acquisition/interface/PluginModuleConstants.h"

namespace velor::acquisition {
namespace {

// What a module defines is what a host binds.
static_assert(std::is_same_v<decltype(&::Acquire), AcquireFunction>);
// decltype does not evaluate its operand, so these checks need only the declarations and link
// without a plug-in module.
static_assert(std::is_same_v<decltype(&::Close), CloseFunction>);
static_assert(std::is_same_v<decltype(&::Configure), ConfigureFunction>);
static_assert(std::is_same_v<decltype(&::GetCapability), GetCapabilityFunction>);
static_assert(std::is_same_v<decltype(&::GetDeviceId), GetDeviceIdFunction>);
static_assert(std::is_same_v<decltype(&::Open), OpenFunction>);
static_assert(std::is_same_v<decltype(&::ResetCapabilities), ResetCapabilitiesFunction>);
static_assert(std::is_same_v<decltype(&::SetCapability), SetCapabilityFunction>);
static_assert(std::is_same_v<decltype(&::SetMessageHandler), SetMessageHandlerFunction>);

TEST(ObjectIdTest, DuerrPluginIdsFollowTheBitLayout)
{
  // Device index 4 shifted left by 27 gives 0x20000000. Sub-index 3 with the channel flag 0x80 is
  // 0x83, which shifted left by 16 adds 0x830000.
  const ObjectId device = kDuerrPlugin.DeviceId();
  EXPECT_EQ(static_cast<uint32_t>(device), 0x20000000u);
  const ObjectId channel = kDuerrPlugin.ChannelId();
  EXPECT_EQ(static_cast<uint32_t>(channel), 0x20830000u);
  EXPECT_EQ(KindOf(channel), ObjectKind::Channel);
  EXPECT_EQ(SubIndexOf(channel), 3u);

  // The keep mask drops bit 23, the channel kind, and leaves 0x20030000; image kind 0x1000000 and
  // number 5 are then set.
  const ObjectId image = MakeImageId(channel, 5);
  EXPECT_EQ(static_cast<uint32_t>(image), 0x21030005u);
  EXPECT_EQ(KindOf(image), ObjectKind::Image);
  EXPECT_EQ(SubIndexOf(image), 3u);
  EXPECT_EQ(ImageNumberOf(image), 5u);
  EXPECT_EQ(DeviceOf(image), device);
  EXPECT_EQ(ChannelOf(image), channel);
  EXPECT_EQ(ChannelOf(channel), channel);

  EXPECT_EQ(static_cast<uint32_t>(kDuerrPlugin.PatientId()), 0x21800000u);
  EXPECT_EQ(static_cast<uint32_t>(kDuerrPlugin.StudyId()), 0x22000000u);
  EXPECT_EQ(KindOf(kDuerrPlugin.PatientId()), ObjectKind::Patient);
  EXPECT_EQ(KindOf(kDuerrPlugin.StudyId()), ObjectKind::Study);
}

// Every id of every module derives back to the same device, patient and study, and no object
// other than a channel or an image has a channel.
TEST(ObjectIdTest, DerivationsAgreeForEveryModuleAndKind)
{
  for (const PluginModuleConstants& module : kPluginModules) {
    SCOPED_TRACE(std::string(module.moduleName));
    const ObjectId channel = module.ChannelId();
    // Image numbers 1 and 0xFFFF are the ends of a range: the largest number must not spill into
    // the sub-index bits.
    const ObjectId ids[] = {module.DeviceId(),       channel,
                            MakeImageId(channel, 1), MakeImageId(channel, 0xFFFF),
                            module.PatientId(),      module.StudyId()};
    for (ObjectId id : ids) {
      EXPECT_NE(id, kInvalidObjectId);
      EXPECT_EQ(DeviceOf(id), module.DeviceId());
      EXPECT_EQ(DeviceIndexOf(id), module.deviceIndex);
      EXPECT_EQ(PatientOf(id), module.PatientId());
      EXPECT_EQ(StudyOf(id), module.StudyId());
      const bool hasChannel = IsKind(id, ObjectKind::Channel) || IsKind(id, ObjectKind::Image);
      EXPECT_EQ(ChannelOf(id), hasChannel ? channel : kInvalidObjectId);
    }
  }
}

TEST(ObjectIdTest, ImageNumbersKeepTheirLowSixteenBits)
{
  const ObjectId channel = kMerovalePlugin.ChannelId();
  EXPECT_EQ(ImageNumberOf(MakeImageId(channel, 0x10002)), 2u);
  // An image id also works as the base for another: its low 16 bits are cleared first, so 9
  // replaces 7 instead of being merged into it.
  EXPECT_EQ(MakeImageId(MakeImageId(channel, 7), 9), MakeImageId(channel, 9));
}

TEST(PluginInterfaceTest, ExportNamesAreInOrdinalOrder)
{
  // Ordinal order is also alphabetical, so a new export name has to go in at its sorted place.
  EXPECT_TRUE(std::is_sorted(kPluginExportNames.begin(), kPluginExportNames.end()));
  EXPECT_EQ(kPluginExportNames.front(), "Acquire");
  EXPECT_EQ(kPluginExportNames.back(), "SetMessageHandler");
}

TEST(PluginInterfaceTest, HostCharSetNamesBothWays)
{
  for (uint32_t code = 0; code < 5; ++code) {
    EXPECT_EQ(static_cast<uint32_t>(HostCharSetFromName(CharSetName(code))), code);
  }
  EXPECT_EQ(CharSetName(9), "unicode");
  EXPECT_EQ(HostCharSetFromName("JAPANESE"), HostCharSet::Japanese);
  EXPECT_EQ(HostCharSetFromName("Western"), HostCharSet::Western);
  // No known name has five letters, so the length check alone rejects this one.
  EXPECT_EQ(HostCharSetFromName("latin"), HostCharSet::Unicode);
  EXPECT_EQ(HostCharSetFromName(""), HostCharSet::Unicode);
  EXPECT_EQ(CharSetName(1), kDefaultHostCharSetName);
}

TEST(PluginInterfaceTest, CapabilityTableHasNoDuplicateRows)
{
  // A row is identified by object kind, capability and value type together, so one capability may
  // appear again under another kind or type.
  std::set<std::tuple<uint32_t, int32_t, int32_t>> seen;
  for (const CapabilityEntry& entry : kCapabilityTable) {
    EXPECT_TRUE(entry.readable || entry.writable) << std::hex << entry.capability;
    // emplace reports false in second when the key is already in the set, which marks the repeated
    // row.
    EXPECT_TRUE(
        seen.emplace(static_cast<uint32_t>(entry.kind), entry.capability, entry.valueType).second)
        << std::hex << entry.capability;
  }
}

} // namespace
} // namespace velor::acquisition
