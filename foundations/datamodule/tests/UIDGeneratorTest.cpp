// The UID generator, UID values and the DICOM server value that carries one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "foundations/core/StringUtils.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/DicomServerDataType.h"
#include "foundations/datamodule/text/UIDGenerator.h"
#include "foundations/datamodule/text/UIDGeneratorTestHooks.h"
#include "foundations/datamodule/text/UIDModuleState.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
std::vector<std::string> Components(const std::string& uid)
{
  std::vector<std::string> parts;
  StringSplit(uid, ".", parts);
  return parts;
}

// The moment appears in the UID as 20240229101530.
date_time FixedClock()
{
  date_time moment(2024, 2, 29, 10, 15, 30);
  moment.fraction = 123; // the clock's fraction is never written
  return moment;
}

// Returns a default-constructed moment, which plays the part of a clock that could not be read.
date_time BrokenClock()
{
  return date_time();
}

class UIDGeneratorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The zone is set for the whole process, and tzset makes the C library pick up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // The clock hook is global. Without this reset a fixed or broken clock would carry over into the
  // next test, also after a failed ASSERT.
  void TearDown() override { velor::datamodule::SetUIDClockForTest(nullptr); }
};

TEST_F(UIDGeneratorTest, GeneratedUIDsReadRootKindMachineMomentProcessModuleCounter)
{
  velor::datamodule::SetUIDClockForTest(FixedClock);
  const std::string first = GenerateUID(UIDKind::Instance, "");
  const std::string second = GenerateUID(UIDKind::Instance, "");
  const auto a = Components(first);
  const auto b = Components(second);
  // The root itself has three components, so the kind is at index 3, the machine serial at 4, the
  // moment at 5, the process id at 6, the module at 7 and the counter at 8. The later checks index
  // into this and need all nine.
  ASSERT_EQ(a.size(), 9u) << first;
  EXPECT_EQ(a[0] + "." + a[1] + "." + a[2], GetDefaultUIDRoot());
  EXPECT_EQ(a[3], "2");
  EXPECT_EQ(a[4], std::to_string(GetSystemVolumeSerial()));
  EXPECT_EQ(a[5], "20240229101530");
  EXPECT_EQ(a[6], std::to_string(getpid()));
  EXPECT_EQ(a[7], std::to_string(velor::datamodule::ThisModuleUIDState().ModuleComponent()));
  // Only the step between two calls is checked. The counter's absolute value depends on how many
  // UIDs this process has made before.
  EXPECT_EQ(std::stoul(b[8]), std::stoul(a[8]) + 1);
  // With a suffix given, the UID is root, kind and suffix only. It has no machine, moment or
  // counter part and is therefore the same on each call.
  EXPECT_EQ(GenerateUID(UIDKind::Implementation, "7.0.0.0"), "2.25.4719306.50.7.0.0.0");
  // A kind without a name is printed as its number.
  EXPECT_EQ(UIDKindToString(-3), "-3");
}

TEST_F(UIDGeneratorTest, TheSerialComesFromTheMachineId)
{
  std::string id;
  std::getline(std::ifstream("/etc/machine-id"), id);
  // The comparison below needs a real id, so a machine without one skips the test instead of
  // failing it.
  if (id.empty())
    GTEST_SKIP() << "no machine id";
  EXPECT_EQ(GetSystemVolumeSerial(), velor::datamodule::VolumeSerialFromMachineId(id));
  EXPECT_NE(GetSystemVolumeSerial(), 0u);
  EXPECT_NE(velor::datamodule::VolumeSerialFromMachineId("a"),
            velor::datamodule::VolumeSerialFromMachineId("b"));
}

TEST_F(UIDGeneratorTest, AFailedClockReadStillGivesAValidTime)
{
  velor::datamodule::SetUIDClockForTest(BrokenClock);
  const auto parts = Components(GenerateUID(UIDKind::Study, ""));
  ASSERT_EQ(parts.size(), 9u);
  EXPECT_EQ(parts[5].size(), 14u);
  DateTimeDataType moment;
  // The moment has to parse as a date, not merely have 14 digits. A moment of zeros would have the
  // right length too.
  EXPECT_TRUE(moment.ParseDateTime(parts[5]));
  // tm_year counts from 1900 as in the C struct tm, so 100 means the year 2000 or later.
  EXPECT_GE(moment.GetValue().tm_year, 100);
}

TEST_F(UIDGeneratorTest, TwoModulesNeverShareAUID)
{
  // Two modules of one process: same process id, same second, each counter from 1.
  velor::datamodule::SetUIDClockForTest(FixedClock);
  velor::datamodule::UIDModuleState source;
  velor::datamodule::UIDModuleState plugin;
  // With the clock, process id and counter start all equal, this component is the only part that
  // keeps the two modules apart.
  EXPECT_NE(source.ModuleComponent(), plugin.ModuleComponent());
  std::unordered_set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    // insert reports false in second for a string already in the set, so a repeat is caught at the
    // call that made it. 18 is the number of characters taken by the prefix.
    EXPECT_TRUE(seen.insert(velor::datamodule::MachineMomentPart(source, 18)).second);
    EXPECT_TRUE(seen.insert(velor::datamodule::MachineMomentPart(plugin, 18)).second);
  }
}

TEST_F(UIDGeneratorTest, LongKindsStayWithinSixtyFourCharacters)
{
  velor::datamodule::UIDModuleState state;
  // A prefix that leaves no room for the serial: it is left out rather than the UID grown.
  const std::string rest = velor::datamodule::MachineMomentPart(state, 40);
  // 64 is the longest UID DICOM allows. A prefix of 40 leaves 24 characters, of which the moment
  // alone takes 14.
  EXPECT_LE(40 + rest.size(), 64u) << rest;
  // Moment, process id, module and counter remain; these are what make the UID unique, so they are
  // not the ones to drop.
  EXPECT_EQ(Components(rest).size(), 4u);
  for (int kind : {UIDKind::ImplantManufacturer, UIDKind::ImplantBrand, UIDKind::ImplantModel})
    EXPECT_LE(GenerateUID(kind, "").size(), 64u);
}

TEST_F(UIDGeneratorTest, CountersAreTakenUnderTheLockFromAnyThread)
{
  // Guards the set only. The UID is made before the lock is taken, so the four threads really do
  // call the generator at the same time.
  std::mutex guard;
  std::unordered_set<std::string> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        const std::string uid = GenerateUID(UIDKind::Instance, "");
        std::lock_guard<std::mutex> lock(guard);
        seen.insert(uid);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  // 4 threads times 5000 UIDs. A single duplicate would leave the set smaller.
  EXPECT_EQ(seen.size(), 20000u);
}

TEST_F(UIDGeneratorTest, UIDValuesKeepTheirGeneratedDefault)
{
  UIDDataType generic;
  EXPECT_TRUE(generic.IsNull());
  // A null value still shows text: the UID generated for it as its default, here of kind 1.
  EXPECT_TRUE(StringStartsWith(generic.ToString(), GetDefaultUIDRoot() + ".1."));
  const std::string born = generic.ToString();
  // UseDefault turns the shown default into the value without making a new UID, so text displayed
  // earlier stays valid. Clear goes back to null and keeps the same default.
  generic.UseDefault();
  EXPECT_FALSE(generic.IsNull());
  EXPECT_EQ(generic.ToString(), born);
  generic.Clear();
  EXPECT_EQ(generic.ToString(), born);

  UIDDataType given("1.2.3");
  EXPECT_FALSE(given.IsNull());
  EXPECT_EQ(given.ToString(), "1.2.3");
  // A value given as text has a generated default of its own beside it.
  EXPECT_TRUE(StringStartsWith(given.GetDefaultValue(), GetDefaultUIDRoot() + ".1."));

  UIDDataType series(UIDKind::Series, "");
  EXPECT_EQ(Components(series.ToString())[3], "3");
}

TEST_F(UIDGeneratorTest, DicomServerValue)
{
  DicomServerDataType server;
  EXPECT_EQ(server.ToText(), " ('' on '' / 0)");
  EXPECT_TRUE(server.Guid.IsNull());
  EXPECT_EQ(Components(server.Guid.ToString())[3], "10");
  // Each server value gets its own Guid default, so two new servers can be told apart before
  // anything is set.
  EXPECT_NE(DicomServerDataType().Guid.ToString(), server.Guid.ToString());
  EXPECT_EQ(server.Enabled.ToString(), "FALSE");

  server.UserName.SetText("Archiv M\xc3\xbcnchen");
  server.CalledAeTitle.SetValue("PACS");
  server.CalledHostName.SetText("pacs.example");
  server.CalledPortNumber.SetValue(104);
  server.Enabled.SetValue(true);
  EXPECT_EQ(server.ToText(), "Archiv M\xc3\xbcnchen ('PACS' on 'pacs.example' / 104)");
  EXPECT_EQ(server.Enabled.ToString(), "TRUE");
  const std::string guid = server.Guid.ToString();
  // Makes the Guid non-null first, so that the null check after Clear shows a real change. The
  // generated UID has to survive it.
  server.Guid.UseDefault();
  server.Clear();
  EXPECT_TRUE(server.Guid.IsNull());
  EXPECT_EQ(server.Guid.ToString(), guid);
  EXPECT_EQ(server.ToText(), " ('' on '' / 0)");
  EXPECT_TRUE(server.Enabled.IsNull());
}
} // namespace
} // namespace VemraDental::DataModule
