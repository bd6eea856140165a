/*
 * Runs a synthetic channel through the device's acquire, get and set calls and checks what a host
 * sees of it: events, file names, capability answers, messages and traces. The device, the channel
 * and the store come from the shared fixture, and the device is opened before each test body runs.
 * A test that needs a special acquisition changes the channel's settings or the fake volume first,
 * calls Acquire, and then reads what was recorded. The correction test goes round the device and
 * calls a recording channel directly, to see the order of the steps.
 */
#include <cstring>
#include <filesystem>
#include <fstream>

#include "acquisition/framework/tests/FrameworkFixture.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/imaging/BufferTools.h"

using namespace velor::imaging;

namespace velor::acquisition::testing {
namespace {

using namespace VemraDental::DataModule;

class ChannelTest : public FrameworkTest
{
protected:
  void SetUp() override { OpenDevice(); }

  // Asks for the image's stored file name with a buffer of exactly the given size. The marker text
  // keeps a refused call apart from a call that succeeds with an empty name, and the zeroed buffer
  // makes an untouched result read as empty.
  std::string ImageName(int32_t imageId, int32_t size = 512)
  {
    std::vector<char> buffer(static_cast<size_t>(size), 'x');
    std::memset(buffer.data(), 0, buffer.size());
    if (device_.GetCapability(imageId, Capability::Name, ValueType::String, buffer.data(), size,
                              1) != 1) {
      return "<refused>";
    }
    return buffer.data();
  }
  int32_t ChannelId() const { return MakeChannelId(kSyntheticModule.DeviceId(), 4); }
  // Reads the study and folder at the time of the call, so a name needed after a study reset has
  // to be saved before it.
  std::string Expected(uint32_t counter)
  {
    return device_.GetImageFolder() + "/" + StudyUid() + "_" + std::to_string(counter) + ".dcm";
  }
};

TEST_F(ChannelTest, AcquisitionNamesItsFilesAndAnnouncesThemOnTheHostThread)
{
  channel_.settings.images = 2;
  EXPECT_EQ(device_.Acquire(ChannelId()), 1);
  const int32_t first = MakeImageId(ChannelId(), 1);
  const int32_t second = MakeImageId(ChannelId(), 2);
  ASSERT_EQ(RecordedEvents().size(), 4u);
  // The channel's own event 3 comes before and after the images, and each image adds one event 2
  // in the order of its id.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {ChannelId(), 3}, {first, 2}, {second, 2}, {ChannelId(), 3}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(RecordedEvents()[i].objectId, expected[i].first) << i;
    EXPECT_EQ(RecordedEvents()[i].event, expected[i].second) << i;
    EXPECT_EQ(RecordedEvents()[i].thread, std::this_thread::get_id()) << i;
  }
  EXPECT_EQ(ImageName(first), Expected(1));
  EXPECT_EQ(ImageName(second), Expected(2));
  EXPECT_EQ(std::filesystem::status(Expected(2)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Sources count from 0 while image ids and file counters count from 1, so source 0 ends up in
  // the file with counter 1.
  EXPECT_EQ(device_.storedSources, (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(channel_.owners.empty());
  EXPECT_EQ(channel_.GetSensorState(), 1u);
  // The import count grows by one per acquisition, not per image: two images leave it at 1, and
  // the single image acquired next makes it 2.
  EXPECT_EQ(channel_.imports, 1);

  // The next acquisition of the same study goes on counting.
  channel_.settings.images = 1;
  EXPECT_EQ(device_.Acquire(ChannelId()), 1);
  EXPECT_EQ(ImageName(MakeImageId(ChannelId(), 3)), Expected(3));
  EXPECT_EQ(channel_.imports, 2);
}

// A new study restarts the file counter, but never the image ids of the opening: the host finds
// each image's file by its id.
TEST_F(ChannelTest, StudyResetRestartsTheCounterWithUniqueImageIds)
{
  channel_.settings.images = 1;
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  // Saved now because the reset changes the study identifier that Expected puts into the name.
  const std::string firstFile = Expected(1);
  ASSERT_TRUE(device_.ResetCapabilities(kSyntheticModule.StudyId()));
  // Without clearing, the list taken below would also hold the first acquisition's image and its
  // size would be 2.
  RecordedEvents().clear();
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  const std::vector<int32_t> stored = EventsOf(AcquisitionEvent::ImageStored);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0], MakeImageId(ChannelId(), 1));
  EXPECT_EQ(ImageName(stored[0]), Expected(1));
  EXPECT_NE(Expected(1), firstFile);
  // The id from before the reset still leads to the first study's file, which is why the second
  // image must not reuse it.
  EXPECT_EQ(ImageName(MakeImageId(ChannelId(), 1)), firstFile);
}

TEST_F(ChannelTest, PaddedRowsAreStoredCompactAndSaturated)
{
  channel_.settings = {1, 10, 4, 12, 6, true, Modality::CR};
  std::vector<int> lineSteps;
  // The store calls this while Acquire runs, so the vector it captures by reference has to outlive
  // the acquisition. The cast is needed because the hook receives the base row type, while the
  // pixel attributes are on the image row.
  store_.inspect = [&](InstanceDataRow* instance) {
    lineSteps.push_back(
        dynamic_cast<ImageDataRow*>(instance)->ImagePixel.Frames.LineStep.GetValue());
  };
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  // A compact row of ten pixels at 12 bits takes two bytes per pixel, so the line step is 20 with
  // no padding counted.
  EXPECT_EQ(lineSteps, (std::vector<int>{20}));
}

// Walks through the ids a channel answers, the ones it refuses with 0, and the ones that can be
// read but not set. Nothing is acquired here, so the image ids used below belong to no stored
// image.
TEST_F(ChannelTest, ChannelAndImageCapabilities)
{
  const int32_t id = ChannelId();
  uint32_t value = 7;
  EXPECT_EQ(device_.GetCapability(id, Capability::CorrectionFlags, ValueType::UI4, &value, 4, 1),
            0);
  EXPECT_EQ(device_.SetCapability(id, Capability::CorrectionFlags, ValueType::UI4, &value, 4, 1),
            0);
  EXPECT_EQ(device_.GetCapability(id, Capability::DeviceTypeCode, ValueType::UI4, &value, 4, 1), 1);
  EXPECT_EQ(value, 512u);
  // The code follows the current sensor kind at every read: the same call that gave 512 gives 256
  // after this change.
  channel_.settings.sensorKind = Modality::PX;
  EXPECT_EQ(device_.GetCapability(id, Capability::DeviceTypeCode, ValueType::UI4, &value, 4, 1), 1);
  EXPECT_EQ(value, 256u);
  EXPECT_EQ(device_.GetCapability(id, Capability::SensorState, ValueType::UI4, &value, 4, 1), 1);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(device_.GetCapability(id, Capability::ChannelValue1000A, ValueType::UI4, &value, 4, 1),
            1);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(device_.SetCapability(id, Capability::ChannelValue1000A, ValueType::UI4, &value, 4, 1),
            0);
  value = 9;
  EXPECT_EQ(device_.SetCapability(id, Capability::SensorOption, ValueType::UI4, &value, 4, 1), 1);
  // A set on an image id reaches the image's channel.
  value = 11;
  EXPECT_EQ(device_.SetCapability(MakeImageId(id, 3), Capability::SensorOption, ValueType::UI4,
                                  &value, 4, 1),
            1);
  // Reading through the channel id gives 11 and not the 9 set before, so both ids reach one and
  // the same value.
  EXPECT_EQ(device_.GetCapability(id, Capability::SensorOption, ValueType::UI4, &value, 4, 1), 1);
  EXPECT_EQ(value, 11u);
  for (int32_t hook : {Capability::ChannelValue10009, Capability::ChannelValue1000B}) {
    EXPECT_EQ(device_.GetCapability(id, hook, ValueType::UI4, &value, 4, 1), 0);
  }
  char text[8];
  EXPECT_EQ(device_.GetCapability(id, Capability::ChannelText10008, ValueType::String, text, 8, 1),
            0);
  EXPECT_EQ(device_.SetCapability(id, Capability::ChannelAction1000F, ValueType::UI4, &value, 4, 1),
            0);
  // A channel name is cut to the buffer, unlike an image's file name: eight bytes hold the seven
  // characters "Synthet" and the closing zero.
  EXPECT_EQ(device_.GetCapability(id, Capability::Name, ValueType::String, text, 8, 1), 1);
  EXPECT_STREQ(text, "Synthet");
  uint32_t own = 0;
  // Asked for its channels, a channel answers with its own id.
  EXPECT_EQ(device_.GetCapability(id, Capability::Channels, ValueType::UI4, &own, 4, 1), 1);
  EXPECT_EQ(static_cast<int32_t>(own), id);
  // Another device's channel id is nobody's.
  EXPECT_EQ(device_.GetCapability(MakeChannelId(kSyntheticModule.DeviceId(), 5),
                                  Capability::SensorState, ValueType::UI4, &value, 4, 1),
            0);

  // An image without a stored name reads empty; its channel is the channel.
  EXPECT_EQ(ImageName(MakeImageId(id, 9)), "");
  EXPECT_EQ(device_.GetCapability(MakeImageId(id, 9), Capability::Channels, ValueType::PointerArray,
                                  &own, 4, 1),
            1);
  EXPECT_EQ(static_cast<int32_t>(own), id);
}

// A file name that does not fit the caller's buffer is refused rather than handed out cut.
TEST_F(ChannelTest, ImageNameThatDoesNotFitIsRefused)
{
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  const int32_t image = MakeImageId(ChannelId(), 1);
  const std::string name = ImageName(image);
  // An empty name would turn the next request into one with a buffer of zero bytes.
  ASSERT_FALSE(name.empty());
  // The size has to count the closing zero: a name of n characters is refused with n bytes and
  // delivered with n + 1.
  EXPECT_EQ(ImageName(image, static_cast<int32_t>(name.size())), "<refused>");
  EXPECT_EQ(ImageName(image, static_cast<int32_t>(name.size()) + 1), name);
}

TEST_F(ChannelTest, FolderCheckFailureStartsNothing)
{
  // Installed after SetUp has opened the device, so the shortage meets only the folder check made
  // by Acquire. That check comes before the first event and before any write, and the host gets
  // exactly one message.
  FakeVolume volume;
  volume.freeBytes = 1000;
  win32::SetVolumeQueriesForTesting(&volume);
  EXPECT_EQ(device_.Acquire(ChannelId()), 0);
  EXPECT_TRUE(RecordedEvents().empty());
  EXPECT_EQ(store_.writes, 0);
  ASSERT_EQ(RecordedMessages().size(), 1u);
  EXPECT_EQ(RecordedMessages()[0].text, u"There is insufficient disk space to complete operation.");
  EXPECT_TRUE(HasTrace("Problem with working directory \n"));
}

// A failed acquisition shows in the return value and the trace only. Both images are still stored
// and announced, and the sensor state is back at 1 afterwards.
TEST_F(ChannelTest, FailedDeviceAcquisitionStillStoresItsImages)
{
  channel_.settings.images = 2;
  channel_.settings.acquisitionResult = false;
  EXPECT_EQ(device_.Acquire(ChannelId()), 0);
  EXPECT_EQ(EventsOf(AcquisitionEvent::ImageStored).size(), 2u);
  EXPECT_TRUE(HasTrace("Acquisition Failed on channel Synthetic channel"));
  EXPECT_EQ(channel_.GetSensorState(), 1u);
}

TEST_F(ChannelTest, SpecificCharacterSetFollowsTheHostCharacterSet)
{
  // Names match without regard to case, as "JAPANESE" shows, and an unknown name is accepted and
  // treated like "unicode". Several values are joined by a backslash, the separator passed to
  // ToString below.
  const struct
  {
    const char* name;
    std::string values;
  } cases[] = {{"western", "ISO_IR 100"},
               {"JAPANESE", "ISO 2022 IR 13\\ISO 2022 IR 87"},
               {"korean", "ISO 2022 IR 6\\ISO 2022 IR 149"},
               {"chinese", "GB18030"},
               {"unicode", "ISO_IR 192"},
               {"klingon", "ISO_IR 192"}};
  std::string seen;
  store_.inspect = [&](InstanceDataRow* instance) {
    seen = instance->SpecificCharacterSet.ToString("\\");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    // The size given is 1, yet the whole name takes effect, so the text is read up to its closing
    // zero.
    ASSERT_EQ(device_.SetCapability(device_.GetDeviceId(), Capability::CharacterSetName,
                                    ValueType::String, name.data(), 1, 1),
              1);
    ASSERT_EQ(device_.Acquire(ChannelId()), 1);
    EXPECT_EQ(seen, c.values);
  }
}

// A channel whose correction steps record what the sequence asks of them.
class RecordingChannel : public SyntheticChannel
{
public:
  // Changes the bit depth at every step so the test can tell whether the sequence puts it back,
  // and fails step 32 to show that a failure does not stop the steps after it.
  bool CorrectionStepHook(BufferTools*, VXBuffer2D& image, ImageWord, uint32_t step) override
  {
    applied.push_back(step);
    image.SetBits(8);
    return step != 32;
  }
  // Called for a step whose correction is switched off, with the parameter file's name. It fails
  // at step 64, and the later files must still follow.
  bool CorrectionStepDoneHook(const std::string& name, BufferTools*, VXBuffer2D&, ImageWord,
                              uint32_t step) override
  {
    written.emplace_back(name, step);
    return step != 64;
  }
  std::vector<uint32_t> applied;
  std::vector<std::pair<std::string, uint32_t>> written;
};

TEST_F(ChannelTest, CorrectionSequenceOrderAndParameterFiles)
{
  RecordingChannel channel;
  BufferTools* tools = GetBufferToolsInstance(BUFFERTOOLS_ANY, false);
  VXBuffer2D image(4, 4, 1, 12, 8, true);
  EXPECT_FALSE(channel.SetCorrectionFlags(5));
  channel.EnablePostCorrections(true);
  EXPECT_EQ(channel.GetCorrectionFlags(), kAllCorrectionFlags);
  EXPECT_TRUE(channel.ApplyCorrections(tools, image, 0, "/data/1.2.3_4.dcm"));
  // With all flags set, step 8 comes first, ahead of 2 and 4, and no parameter file is written.
  EXPECT_EQ(channel.applied, (std::vector<uint32_t>{8, 2, 4, 32, 64, 128, 256, 512, 1024}));
  EXPECT_TRUE(channel.written.empty());
  // The hook left the image at 8 bits, so 12 means the sequence restored the original depth.
  EXPECT_EQ(image.GetBits(), 12u);
  EXPECT_TRUE(HasTrace("ApplyGain failed!"));

  channel.applied.clear();
  // With no flags set, only steps 2 and 4 are still applied. The other seven each get a parameter
  // file instead, and steps 32 and 256 use the same file name.
  ASSERT_TRUE(channel.SetCorrectionFlags(0));
  EXPECT_TRUE(channel.ApplyCorrections(tools, image, 0, "/data/1.2.3_4.dcm"));
  EXPECT_EQ(channel.applied, (std::vector<uint32_t>{2, 4}));
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"/data/1.2.3_4_fc.tif", 8},    {"/data/1.2.3_4_gc.tif", 32},  {"/data/1.2.3_4_bpc.tif", 64},
      {"/data/1.2.3_4_irc.tif", 128}, {"/data/1.2.3_4_gc.tif", 256}, {"/data/1.2.3_4_crp.tif", 512},
      {"/data/1.2.3_4_cqc.tif", 1024}};
  EXPECT_EQ(channel.written, expected);
  EXPECT_TRUE(HasTrace("OutputBadPixelsCorrectionParams failed!"));

  channel.written.clear();
  // The suffix replaces only the last extension, so the dots inside "1.2.3_4" survive above, and a
  // name without an extension simply gets the suffix appended.
  channel.ApplyCorrections(tools, image, 0, "noextension");
  EXPECT_EQ(channel.written.front().first, "noextension_fc.tif");
  channel.EnablePostCorrections(false);
  EXPECT_EQ(channel.GetCorrectionFlags(), 0u);
}

} // namespace
} // namespace velor::acquisition::testing
