/*
 * Runs the CR channel through a real plugin module with a scripted device, and checks what the
 * recording store received. A test queues plans, lists of modalities, and an acquisition consumes
 * one of them, handing over a blank image per entry through FinishImage. After the store step the
 * device asks the channel whether the source may be deleted and keeps the answer. The tests then
 * compare the recorded series, numbering and file names with those answers.
 */
#include "acquisition/cr/AcquisitionChannelCR.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>

#include "acquisition/cr/tests/CrTestRig.h"
#include "foundations/imaging/VXImage.h"
#include "platform/win32/FileOps.h"
#include "testing/TempSystemRoot.h"

namespace {

using namespace velor::acquisition;
using velor::testing::WrittenImage;

// A channel whose acquisitions deliver images of planned modalities (the image source is a
// running number times 16 plus the modality, unique as the real channels' pointers are).
class PlannedChannel : public AcquisitionChannelCR
{
public:
  bool ImportPatientData(VemraDental::DataModule::EquipmentDataRow*, ImageWord) override
  {
    return true;
  }
  bool FillImageAttributes(VemraDental::DataModule::InstanceDataRow* instance,
                           ImageWord imageSource) override
  {
    // Called for any modality: the channel leaves the row alone unless the image is intraoral,
    // which is why the panoramic rows below expect no anatomy.
    SetIntraoralAnatomy(instance, imageSource);
    return true;
  }
  bool StartAcquisition() override
  {
    // Takes the plan off the queue, so a test must queue at least one plan per acquisition;
    // front() on an empty deque is undefined.
    const std::vector<int> modalities = plans.front();
    plans.pop_front();
    bool ok = true;
    for (int m : modalities) {
      // The pixels stay until the writer is done with them.
      auto& image = images.emplace_back(std::make_unique<VXImage>(40, 30, 1, 12));
      image->Allocate(0);
      image->Zero();
      // FinishImage stands left of && so that a failed image does not keep the later ones from
      // being delivered. The size already counts the new image: a first image of modality 1 gets 1
      // * 16 + 1 = 17, and 17 % 16 gives the 1 back.
      ok = FinishImage(*image, 0, static_cast<ImageWord>(images.size() * 16 + m)) && ok;
    }
    return ok;
  }
  std::string GetName() override { return "Planned"; }
  int GetModality(ImageWord imageSource) override { return static_cast<int>(imageSource % 16); }

  std::deque<std::vector<int>> plans;
  // Held by pointer, so an image keeps its address when the vector grows. Never emptied, so the
  // size, and with it the image sources, keeps rising across acquisitions and openings.
  std::vector<std::unique_ptr<VXImage>> images;
};

class PlannedDevice : public AcquisitionDevice
{
public:
  PlannedDevice() : AcquisitionDevice(kMerovalePlugin) {}
  void OnImageStored(AcquisitionChannel*, ImageWord, ImageWord imageSource) override
  {
    // The question also makes the channel forget the image, so it is asked once per image; a
    // second call would give false.
    written.push_back(channel.CanDeleteImageSource(imageSource));
  }
  bool AddSubModuleVersions(std::vector<std::string>&) override { return true; }
  std::string GetDeviceInfoText() override { return {}; }
  std::string GetModelName() override { return "Planned"; }
  std::string GetManufacturerName() override { return "Test"; }
  bool SetConfigurationText(const std::string&) override { return false; }
  int32_t RegisterChannels() override
  {
    AddChannel(&channel, GetModule().ChannelId());
    return 1;
  }
  int32_t UnregisterChannels() override
  {
    RemoveChannel(&channel);
    return 1;
  }

  PlannedChannel channel;
  std::vector<bool> written;
};

class AcquisitionChannelCRTest : public ::testing::Test
{
protected:
  // The order of the members matters: the store and the module take a reference to the device, so
  // it is built before them and destroyed after them, and the temporary root outlives them all.
  velor::testing::TempSystemRoot root_;
  PlannedDevice device_;
  velor::testing::RecordingStore store_{device_};
  PluginModule module_{device_};
};

TEST_F(AcquisitionChannelCRTest, OneSeriesPerModalityWithItsOwnNumbering)
{
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  // The second and third plans return to a known series and switch to the one without a modality,
  // to show that counters survive a change and that no text of the last plate stays behind.
  device_.channel.plans = {{1, 1, 2}, {2}, {0}};
  EXPECT_EQ(module_.Acquire(kMerovalePlugin.ChannelId()), 1);
  EXPECT_EQ(module_.Acquire(kMerovalePlugin.ChannelId()), 1);
  EXPECT_EQ(module_.Acquire(kMerovalePlugin.ChannelId()), 1);

  const std::vector<WrittenImage> images = store_.Images();
  ASSERT_EQ(images.size(), 5u);
  const int base = images[4].seriesNumber; // modality 0 keeps the channel's own number
  // The offset equals the modality, because Attach numbers the series upwards from the channel's
  // own number. In the fourth row the instance number goes on from the first acquisition, as a new
  // acquisition does not reset it.
  const struct
  {
    int seriesOffset, instance, acquisition;
    const char* bodyPart;
    const char* plateType;
    bool anatomy;
  } expected[] = {
      {1, 1, 1, "JAW", "Vemra IO", true},
      {1, 2, 1, "JAW", "Vemra IO", true},
      {2, 1, 1, "JAW", "Vemra PANO", false},
      {2, 2, 2, "JAW", "Vemra PANO", false},
      {0, 1, 1, "", "", false}, // modality 0: no body part, no plate type
  };
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(images[i].seriesNumber, base + expected[i].seriesOffset);
    EXPECT_EQ(images[i].instanceNumber, expected[i].instance);
    EXPECT_EQ(images[i].acquisitionNumber, expected[i].acquisition);
    EXPECT_EQ(images[i].bodyPart, expected[i].bodyPart);
    EXPECT_EQ(images[i].plateType, expected[i].plateType);
    EXPECT_EQ(images[i].anatomy,
              expected[i].anatomy ? "T-54280/SRT/Maxillary right central incisor tooth" : "");
  }
  EXPECT_EQ(images[0].seriesUid, images[1].seriesUid);
  EXPECT_NE(images[0].seriesUid, images[2].seriesUid);
  EXPECT_EQ(images[2].seriesUid, images[3].seriesUid);
  EXPECT_NE(images[4].seriesUid, images[0].seriesUid);
  // The intraoral entry counted one acquisition, the cephalometric none.
  EXPECT_EQ(device_.channel.GetModalitySeries(kModalityIntraoral).acquisitionNumber, 1);
  // Acquire raises the number of all modalities and takes it back where no image came: panoramic
  // goes 1, 2, then 3 and back to 2 in the third run.
  EXPECT_EQ(device_.channel.GetModalitySeries(kModalityPanoramic).acquisitionNumber, 2);
  EXPECT_EQ(device_.channel.GetModalitySeries(kModalityCephalometric).acquisitionNumber, 0);
  EXPECT_EQ(device_.written, std::vector<bool>(5, true));
}

// Series UIDs and image numbers last for one opening: after closing and opening again the same
// modality gets a new UID and counts from 1.
TEST_F(AcquisitionChannelCRTest, ANewOpeningStartsNewSeries)
{
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  device_.channel.plans = {{3}};
  module_.Acquire(kMerovalePlugin.ChannelId());
  module_.Close();
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  device_.channel.plans = {{3}};
  module_.Acquire(kMerovalePlugin.ChannelId());
  const auto images = store_.Images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].bodyPart, "SKULL");
  EXPECT_EQ(images[0].plateType, "Vemra CEPH");
  EXPECT_NE(images[0].seriesUid, images[1].seriesUid);
  EXPECT_EQ(images[1].instanceNumber, 1);
}

TEST_F(AcquisitionChannelCRTest, AFailedWriteIsToldToTheDevice)
{
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  store_.failWrites = true;
  device_.channel.plans = {{1, 2}};
  module_.Acquire(kMerovalePlugin.ChannelId());
  // Two entries, not an empty list, show that the device hears of a failed write as well, and the
  // answer keeps the scanner's files.
  EXPECT_EQ(device_.written, (std::vector<bool>{false, false}));
}

// With a host-given study UID the file names repeat between acquisitions: a file left at the
// name by an earlier one says nothing about this write.
TEST_F(AcquisitionChannelCRTest, AnOlderFileOfTheSameNameIsNoProofOfAWrite)
{
  ASSERT_EQ(module_.Open(velor::testing::RecordEvent), 1);
  // The second plan holds two images of different modalities, whose files are expected to go on
  // with _2 and _3 although they belong to separate series.
  device_.channel.plans = {{1}, {1, 2}};
  module_.Acquire(kMerovalePlugin.ChannelId());
  ASSERT_EQ(store_.Images().size(), 1u);
  const std::string first = store_.Images()[0].fileName;
  // The code below cuts exactly these six characters to form the other names, so the ending is
  // checked first.
  ASSERT_EQ(first.substr(first.size() - 6), "_1.dcm");
  for (const char* suffix : {"_2.dcm", "_3.dcm"})
    std::ofstream(win32::NativePath(first.substr(0, first.size() - 6) + suffix)) << "older";
  // Set only now, because the first acquisition had to succeed to give the name the older files
  // are built from.
  store_.failWrites = true;
  device_.written.clear();
  EXPECT_EQ(module_.Acquire(kMerovalePlugin.ChannelId()), 0);
  EXPECT_EQ(device_.written, (std::vector<bool>{false, false}));
  // The store records the failed write too, and its name is that of an older file, so the false
  // answers above were given with a file lying there.
  EXPECT_EQ(store_.Images()[1].fileName, first.substr(0, first.size() - 6) + "_2.dcm");
}

} // namespace
