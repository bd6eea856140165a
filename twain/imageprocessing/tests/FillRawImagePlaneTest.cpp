// FillRawImage over an adapter of the test's own standing in for the own parser's: a first frame
// whose plane holds every row is processed; one a row short is refused before it is read.
#include "twain/imageprocessing/FillRawImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/imaging/VXImage.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

namespace DM = VemraDental::DataModule;
namespace DA = VemraDental::DataModule::DataAdapterModule;

namespace {

constexpr int32_t kOwnParserAdapter = 2;
constexpr uint32_t kWidth = 8;
constexpr uint32_t kHeight = 6;
// A DX image; its frame is a 12-bit plane in 16-bit samples.
constexpr auto kDxImage = static_cast<DM::SOPClass::Enum>(46);

// The bytes the next adapter hands over as frame 0.
std::vector<uint8_t> planeBytes;

class FrameAdapter : public DA::DataAdapter
{
public:
  bool Fill(DM::PatientDataSet* target, DM::DataCollection<DM::InstanceDataRow*>& instances,
            DA::DataFillOptions*, int32_t&, int32_t&, int32_t&, int32_t&) override
  {
    auto* row = dynamic_cast<DM::ImageDataRow*>(target->NewInstanceRow(kDxImage));
    if (row == nullptr)
      return false;
    DM::FrameContainerDataType& frames = row->ImagePixel.Frames;
    frames.Width.SetValue(kWidth);
    frames.Height.SetValue(kHeight);
    frames.SamplesPerPixel.SetValue(1);
    frames.BitsAllocated.SetValue(16);
    frames.BitsStored.SetValue(12);
    frames.LineStep.SetValue(static_cast<int>(kWidth * 2));
    frames.AddFrame(0)->SetPlane(planeBytes.data(), static_cast<uint32_t>(planeBytes.size()), 0,
                                 false);
    return instances.Add(row);
  }
};

std::unique_ptr<DA::DataAdapter> MakeFrameAdapter(const std::string&)
{
  return std::make_unique<FrameAdapter>();
}

class FillRawImagePlaneTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(DA::RegisterDataAdapterType(kOwnParserAdapter, &MakeFrameAdapter));
  }
  void TearDown() override { DA::UnregisterDataAdapterType(kOwnParserAdapter); }

  velor::testing::TempSystemRoot root_;
};

TEST_F(FillRawImagePlaneTest, FirstFramePlaneMustHoldEveryRow)
{
  struct Case
  {
    const char* name;
    size_t bytes;
    bool filled;
  };
  const Case cases[] = {
      {"every row", kWidth * 2 * kHeight, true},
      {"one row short", kWidth * 2 * (kHeight - 1), false},
      {"one byte short", kWidth * 2 * kHeight - 1, false},
  };
  constexpr const char* kShort = "FillRawImage no usable frame 0 - step frame: Truncated, the "
                                 "frame holds fewer bytes than its rows";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sized exactly, so that a read past the plane is a sanitizer's error as well.
    planeBytes.assign(c.bytes, 0x11);
    VXImage image;
    float spacing = 0;
    velor::testing::TraceCapture trace;
    EXPECT_EQ(velor::twain::FillRawImage(root_.File("image.dcm"), image, spacing), c.filled);
    EXPECT_EQ(image.GetWidth(), c.filled ? static_cast<int32_t>(kWidth) : 0);
    std::vector<std::string> errors;
    for (const TraceLog::Message& message : trace.Messages())
      if (message.level == TraceLog::ERROR)
        errors.push_back(message.text);
    EXPECT_EQ(errors, c.filled ? std::vector<std::string>{} : std::vector<std::string>{kShort});
  }
}

} // namespace
