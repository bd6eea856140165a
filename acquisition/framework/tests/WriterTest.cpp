/*
 * Tests of the background image writer: what is announced to the host, what the device gets back,
 * what the written rows hold, and how writing stops at process exit. Most tests drive the
 * fixture's synthetic channel, either through Acquire or by handing FinishImage a buffer directly,
 * and then compare the recorded events, the device's stored and kept source lists and the traces.
 * The fake store stands in for the disk; its switches make writes fail, slow them down or expose
 * the row being written. The exit test runs this same program again as a child process, because
 * the behaviour it checks ends the process.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "acquisition/framework/ImageSteps.h"
#include "acquisition/framework/tests/FrameworkFixture.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/RunProgram.h"

namespace velor::acquisition::testing {
namespace {

using namespace VemraDental::DataModule;

class WriterTest : public FrameworkTest
{
protected:
  void SetUp() override { OpenDevice(); }
  // The 4 must match the number SyntheticDevice::RegisterChannels uses, or Acquire would name a
  // channel that was never added.
  int32_t ChannelId() const { return MakeChannelId(kSyntheticModule.DeviceId(), 4); }
};

// Every image is announced exactly once, in queue order, on the host's thread, also when many
// are queued faster than they are written.
TEST_F(WriterTest, ManyImagesAreAnnouncedOnceInOrderOnTheHostThread)
{
  constexpr uint32_t kImages = 200;
  channel_.settings.images = kImages;
  channel_.settings.width = 32;
  channel_.settings.height = 24;
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  const std::vector<int32_t> stored = EventsOf(AcquisitionEvent::ImageStored);
  ASSERT_EQ(stored.size(), kImages);
  // Image ids count from 1 while the vector counts from 0, so stored[0] must be image 1 and
  // stored[199] image 200.
  for (uint32_t i = 0; i < kImages; ++i) {
    EXPECT_EQ(stored[i], MakeImageId(ChannelId(), i + 1)) << i;
  }
  for (const HostEvent& event : RecordedEvents()) {
    EXPECT_EQ(event.thread, std::this_thread::get_id());
  }
  // The sensor state changes enclose the acquisition: one comes before the first stored image and
  // one after the last.
  EXPECT_EQ(RecordedEvents().front().event, AcquisitionEvent::SensorStateChanged);
  EXPECT_EQ(RecordedEvents().back().event, AcquisitionEvent::SensorStateChanged);
  EXPECT_EQ(device_.storedSources.size(), kImages);
  // OnImageStored erases and frees each buffer, so an empty set means that every one was handed
  // back.
  EXPECT_TRUE(channel_.owners.empty());
  // The written rows left the data set.
  DataCollection<DataRow*> instances;
  device_.GetPatientDataSet()->GetInstanceRows(instances);
  EXPECT_EQ(instances.Count(), 0u);
}

TEST_F(WriterTest, FailedWritesAreNotAnnouncedAndTheDeviceKeepsTheirSources)
{
  channel_.settings.images = 3;
  store_.fail = true;
  // The writer's failures reach the channel: the acquisition failed.
  ASSERT_EQ(device_.Acquire(ChannelId()), 0);
  EXPECT_EQ(channel_.GetUnwrittenImages(), 3u);
  EXPECT_TRUE(EventsOf(AcquisitionEvent::ImageStored).empty());
  // The sources are the loop indexes StartAcquisition passes to FinishImage, here 0 to 2, handed
  // back in queue order.
  EXPECT_EQ(device_.keptSources, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(device_.storedSources.empty());
  size_t failures = 0;
  for (const std::string& text : traces_.Texts()) {
    failures += text == "AsyncFileWriter : failed to write file on disk!";
  }
  EXPECT_EQ(failures, 3u);
  EXPECT_EQ(TheFileWriter().GetLastError(), win32::ERROR_DISK_FULL);
}

TEST_F(WriterTest, ImagesFinishedOutsideAnAcquisitionAreWrittenAtOnce)
{
  std::vector<uint8_t> pixels(16 * 8 * 2);
  // The stride of 32 bytes is 16 pixels of 2 bytes. The source word passed below is 0 because the
  // local vector owns the pixels; OnImageStored then deletes a null pointer, which does nothing.
  VXBuffer2D image(16, 8, 1, 16, 32, true);
  image.SetPlane(pixels.data(), 0);
  ASSERT_TRUE(channel_.FinishImage(image, 0, 7));
  ASSERT_EQ(RecordedEvents().size(), 1u);
  EXPECT_EQ(RecordedEvents()[0].event, AcquisitionEvent::ImageStored);
  EXPECT_EQ(device_.storedSources, (std::vector<uint32_t>{7}));

  // With no acquisition to fail, the error comes straight back as FinishImage's result, and the
  // event count stays at 1.
  store_.fail = true;
  EXPECT_FALSE(channel_.FinishImage(image, 0, 8));
  EXPECT_EQ(RecordedEvents().size(), 1u);
  EXPECT_TRUE(HasTrace("AsyncFileWriter::AddImage : can't write image on disk!"));
  EXPECT_EQ(device_.keptSources, (std::vector<uint32_t>{8}));
}

TEST_F(WriterTest, PixelAttributesAndIconOfATwelveBitImage)
{
  channel_.settings = {1, 400, 300, 12, 0, true, Modality::CR};
  ImagePixelDataType main;
  ImagePixelDataType icon;
  std::string lutShape;
  std::string imageType;
  // The values are copied out during the write, since a written row leaves the data set and can't
  // be read after Acquire.
  store_.inspect = [&](InstanceDataRow* instance) {
    auto* row = dynamic_cast<ImageDataRow*>(instance);
    main = row->ImagePixel;
    icon = row->IconImage;
    lutShape = row->PresentationLUTShape.ToString();
    imageType = row->ImageType.ToString("\\");
  };
  ASSERT_EQ(device_.Acquire(ChannelId()), 1);
  EXPECT_EQ(main.BitsAllocated.GetValue(), 16);
  EXPECT_EQ(main.BitsStored.GetValue(), 12);
  EXPECT_EQ(main.HighBit.GetValue(), 11);
  EXPECT_EQ(main.PixelRepresentation.GetValue(), 0);
  EXPECT_EQ(main.PhotometricInterpretation.ToString(), "MONOCHROME1");
  // The window spans all 12-bit values: width 2^12 = 4096, centre at half of that, 2048.
  EXPECT_EQ(main.VOILUT.Windows.GetValueAt(0).Center.GetValue(), 2048.0);
  EXPECT_EQ(main.VOILUT.Windows.GetValueAt(0).Width.GetValue(), 4096.0);
  EXPECT_EQ(main.Rows.GetValue(), 300);
  EXPECT_EQ(main.Columns.GetValue(), 400);
  EXPECT_EQ(lutShape, "INVERSE");
  EXPECT_EQ(imageType, "ORIGINAL\\PRIMARY");
  // 400 x 300: c = 1,200, factor floor(sqrt(12) + 0.5) = 3.
  EXPECT_EQ(icon.Columns.GetValue(), 133);
  // Both sides are divided by 3 and truncated: 400 / 3 gives 133 and 300 / 3 gives 100.
  EXPECT_EQ(icon.Rows.GetValue(), 100);
  EXPECT_EQ(icon.BitsAllocated.GetValue(), 8);
  EXPECT_EQ(icon.BitsStored.GetValue(), 8);
}

// ---- The writer once the process has begun to exit -------------------------------------------

constexpr const char* kExitChildVariable = "VELOR_TEST_WRITER_EXIT_CHILD";
// A global, because an atexit handler takes no arguments.
FakeDicomStore* gExitingStore = nullptr;
// Files begun when exit() was called.
std::atomic<int> gBegunAtExit{0};

// An exit handler older than the writer's exit gate (registered before the process starts),
// so it runs after the gate: the file under way when the exit began is done by then (one more
// may have begun before the gate closed), and no other begins.
void CheckNoFileBegins()
{
  if (gExitingStore == nullptr)
    std::_Exit(5);
  // The store counts a write as it begins, so two equal readings 100 ms apart mean that no file
  // was started between them. With 3 ms per file, a writer still running would raise the count.
  const int begun = gExitingStore->writes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int later = gExitingStore->writes.load();
  std::fprintf(stderr, "files begun since the exit: %d, once the gate had closed: %d\n",
               later - gBegunAtExit.load(), later - begun);
  // For example, 3 begun at the exit, then 4 and 4, gives 0; 3, then 4 and 5, gives 9. _Exit makes
  // this the child's exit code and runs no further handlers.
  std::_Exit(later == begun && begun - gBegunAtExit.load() <= 1 ? 0 : 9);
}

// In a process of its own: many images queued for the writer thread, each file slow to write,
// and an exit once a few are written.
class WriterThatExits : public WriterTest
{
public:
  void TestBody() override
  {
    // The store outlives the call to exit() below, which doesn't unwind the stack or destroy the
    // fixture.
    gExitingStore = &store_;
    store_.inspect = [](InstanceDataRow*) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    ASSERT_TRUE(TheFileWriter().StartFileWriter());
    std::vector<uint8_t> pixels(8 * 8 * 2);
    VXBuffer2D image(8, 8, 1, 16, 16, true);
    image.SetPlane(pixels.data(), 0);
    // At 3 ms or more each, 400 files need over a second, so plenty are still queued when the exit
    // comes after about three.
    for (uint32_t source = 0; source < 400; ++source)
      ASSERT_TRUE(channel_.FinishImage(image, 0, source));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (store_.writes.load() < 3) {
      if (std::chrono::steady_clock::now() > deadline)
        std::_Exit(4);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gBegunAtExit = store_.writes.load();
    std::exit(0);
  }
};

// Runs during static initialisation, and exit handlers run in reverse order of registration, which
// places the check after the gate. Without the variable nothing is registered, so ordinary runs
// never see the child test.
[[maybe_unused]] const bool theExitChildRegistered = [] {
  if (std::getenv(kExitChildVariable) != nullptr) {
    std::atexit(&CheckNoFileBegins);
    ::testing::RegisterTest("WriterExitChild", "WriterThatExits", nullptr, nullptr, __FILE__,
                            __LINE__, []() -> WriterTest* { return new WriterThatExits; });
  }
  return true;
}();

TEST(WriterExitTest, NoFileBeginsOnceTheProcessHasBegunToExit)
{
  // The link is resolved here because inside env /proc/self/exe would name env itself. The child
  // reports through its exit code: 0 passed, 4 too slow to start writing, 5 no store set, 9 files
  // begun too late.
  const velor::testing::ProgramResult result =
      velor::testing::RunProgram({"/usr/bin/env", std::string(kExitChildVariable) + "=1",
                                  std::filesystem::read_symlink("/proc/self/exe").string(),
                                  "--gtest_filter=WriterExitChild.*"});
  EXPECT_TRUE(result.Succeeded()) << "exit code " << result.exitCode << "\n" << result.output;
}

TEST(IconFactorTest, FactorFormula)
{
  const struct
  {
    uint32_t width;
    uint32_t height;
    uint32_t factor;
  } cases[] = {{4000, 3000, 15}, {2000, 2000, 10}, {500, 500, 5}, {1000, 1000, 10},
               {2237, 2237, 10}, {2238, 2238, 10}, {40, 30, 1},   {1, 1, 1}};
  // The factor doesn't simply follow the size: 1000 x 1000 and 2238 x 2238 both expect 10. Tiny
  // images expect 1, never 0, as the sides are divided by it.
  for (const auto& c : cases) {
    EXPECT_EQ(IconFactor(c.width, c.height), c.factor) << c.width << " x " << c.height;
  }
}

} // namespace
} // namespace velor::acquisition::testing
