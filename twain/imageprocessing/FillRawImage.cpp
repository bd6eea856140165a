/*
 * Reads a DICOM file and hands its first frame to the image processing. FillRawImage creates the
 * data adapter and passes it to ReadAndProcess, which fills a data set, takes the first instance,
 * finds its pixel spacing, and wraps frame 0 in a buffer without copying it. That view points into
 * memory owned by the data set, so the data set must outlive the processing. A step that fails
 * writes its reason to the trace and ends the run with false.
 */
#include "twain/imageprocessing/FillRawImage.h"

#include <memory>

#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/ClassifyModality.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXImage.h"
#include "twain/imageprocessing/AcquiredImageProcessing.h"

using namespace velor::twain;

namespace DM = VemraDental::DataModule;
namespace DA = VemraDental::DataModule::DataAdapterModule;
using velor::core::Status;
using velor::core::StatusCode;

namespace {

// The data adapter of the own DICOM parser.
constexpr int32_t kOwnParserAdapter = 2;
// Stands in whenever no spacing is found: the value is null, the instance leads to no equipment,
// or the equipment is of another kind.
constexpr float kDefaultPixelSpacing = 0.25f;

// The second value of an Imager Pixel Spacing; the default when the file holds none.
template <typename Spacing>
float SecondSpacingValue(const Spacing& spacing)
{
  const auto& value = spacing.GetValueAt(DM::PixelAxes::Enum::Column);
  if (value.IsNull())
    return kDefaultPixelSpacing;
  return static_cast<float>(value.GetValue());
}

// A CR image carries the spacing in its own row. For other instances it is looked up in the DX
// equipment row, reached from the instance through its series.
float PixelSpacingOf(DM::PatientDataSet& dataSet, DM::InstanceDataRow* instance)
{
  if (auto* cr = dynamic_cast<DM::CrImageDataRow*>(instance))
    return SecondSpacingValue(cr->ImagerPixelSpacing);
  DM::SeriesDataRow* series = nullptr;
  DM::EquipmentDataRow* equipment = nullptr;
  if (dataSet.GetSeriesOfInstance(instance, series) &&
      dataSet.GetEquipmentOfSeries(series, equipment)) {
    if (auto* dx = dynamic_cast<DM::DxEquipmentDataRow*>(equipment))
      return SecondSpacingValue(dx->ImagerPixelSpacing);
  }
  return kDefaultPixelSpacing;
}

// A view over frame 0 with one plane per sample; refused when the frame is missing, empty or
// shorter than its rows, or when its sample layout is not one the buffers hold.
Status ViewOfFirstFrame(const DM::ImagePixelDataType& pixel, VXBuffer2D& view)
{
  const DM::FrameContainerDataType& frames = pixel.Frames;
  const DM::FrameContainerDataType::Frame* frame = frames.GetFrame(0);
  if (frame == nullptr || frame->IsNull())
    return {StatusCode::Malformed, "the file holds no frame 0"};
  const uint32_t width = frames.Width.GetValue();
  const uint32_t height = frames.Height.GetValue();
  const uint32_t planes = frames.SamplesPerPixel.GetValue();
  const uint32_t bits = frames.BitsStored.GetValue();
  const int32_t lineStep = frames.LineStep.GetValue();
  VX_TRACE(TraceLog::INFORMATION)
  ("VXWidth %d VXHeight %d VXCount %d VXCount %d VXLineStep %d", width, height, planes, bits,
   lineStep);
  if (width == 0 || height == 0)
    return {StatusCode::Malformed, "the frame is empty"};
  // The cap also keeps the row arithmetic below within 32 bits: 65536 samples of 16 bits are
  // 131072 bytes.
  if (width > 0x10000 || height > 0x10000)
    return {StatusCode::TooLarge, "the frame is wider or higher than 65536"};
  if (planes < 1 || planes > VXBuffer2D::kMaxPlanes || bits < 1 || bits > 16)
    return {StatusCode::Unsupported, "the samples are not 1 to 16 bits in 1 to 4 planes"};
  // Samples of 1 to 8 bits must lie in one byte and those of 9 to 16 bits in two, so 12 bits
  // stored in 16 pass and 8 bits stored in 16 are refused.
  const uint32_t container = bits <= 8 ? 8 : 16;
  if (frames.BitsAllocated.GetValue() != container)
    return {StatusCode::Unsupported, "the Bits Allocated is not the smallest that holds them"};
  // The cast keeps the comparison signed, so a negative line step is refused too; compared as
  // unsigned it would look huge and pass. A 12-bit row of 1000 samples needs at least 2000 bytes.
  if (lineStep < static_cast<int32_t>(width * container / 8))
    return {StatusCode::Malformed, "the rows are shorter than their samples"};
  VXBuffer2D buffer(static_cast<int32_t>(width), static_cast<int32_t>(height), planes, bits,
                    lineStep, true);
  // Only the description is taken from the local buffer. The stride is the file's own line step,
  // which may include padding, and the planes are attached below once their sizes have been
  // checked.
  view.AssignDescription(buffer);
  view.SetStride(lineStep);
  // Computed in 64 bits, since a large line step times the height can exceed 32. The last row is
  // counted with its full line step, and each plane must hold this many bytes.
  const uint64_t needed = static_cast<uint64_t>(lineStep) * height;
  for (uint32_t p = 0; p < planes; ++p) {
    uint8_t* data = frame->GetPlaneData(p);
    const uint32_t key = planes > 1 ? p : 0;
    if (data == nullptr || frame->GetPlaneSize(key) < needed)
      return {StatusCode::Truncated, "the frame holds fewer bytes than its rows"};
    if (!view.SetPlane(data, p))
      return {StatusCode::Internal, "a plane cannot be viewed"};
  }
  return Status::Ok();
}

// In MONOCHROME1 the lowest value is shown as white, so the processing must be told about it. A
// file without a photometric interpretation counts as not inverted.
bool IsMonochrome1(const DM::ImagePixelDataType& pixel)
{
  return !pixel.PhotometricInterpretation.IsNull() &&
         pixel.PhotometricInterpretation.GetValue() == DM::PhotometricInterpretation::MONOCHROME1;
}

// Writes pixelSpacing once an instance is found, so it can be set even when a later step fails and
// the result is false.
bool ReadAndProcess(DA::DataAdapter& adapter, VXImage& image, float& pixelSpacing)
{
  DM::PatientDataSet dataSet;
  DM::DataCollection<DM::InstanceDataRow*> instances;
  // Without this option there would be no frame data for ViewOfFirstFrame to point at.
  DA::DataFillOptions options = DA::FillOption::LoadPixelData;
  int32_t firstFrame = 0;
  int32_t rowAlignment = 1;
  int32_t interleave = 0;
  int32_t sopClass = 0;
  if (!adapter.Fill(&dataSet, instances, &options, firstFrame, rowAlignment, interleave,
                    sopClass)) {
    const Status why = adapter.GetRefusal();
    VX_TRACE(TraceLog::ERROR)
    ("FillRawImage the file cannot be read - step read: %s, %s", why.CodeName(), why.Text());
    return false;
  }
  VX_TRACE(TraceLog::INFORMATION)("DataAdapter filled");
  DM::InstanceDataRow* instance = instances.GetFirst();
  if (instance == nullptr) {
    VX_TRACE(TraceLog::ERROR)("FillRawImage no instance in the file");
    return false;
  }
  pixelSpacing = kDefaultPixelSpacing;
  pixelSpacing = PixelSpacingOf(dataSet, instance);
  auto* imageRow = dynamic_cast<DM::ImageDataRow*>(instance);
  VXBuffer2D input;
  // An instance that is no image becomes a status of its own, so both causes share one trace
  // below. Past that check imageRow is known to be non-null.
  const Status view = imageRow == nullptr
                          ? Status{StatusCode::Unsupported, "the instance is not an image"}
                          : ViewOfFirstFrame(imageRow->ImagePixel, input);
  if (!view.IsOk()) {
    VX_TRACE(TraceLog::ERROR)
    ("FillRawImage no usable frame 0 - step frame: %s, %s", view.CodeName(), view.Text());
    return false;
  }
  const int32_t code = DM::ClassifyModality(instance);
  velor::twain::ProcessingFailure failure;
  // The decoded frame is given back as soon as the processing reads it no more.
  DM::FrameContainerDataType& frames = imageRow->ImagePixel.Frames;
  // The callback removes the frame that input points into. Once it has run, the planes of input
  // are gone, so nothing after this call may read them.
  const Status result =
      velor::twain::ProcessAcquiredImage(input, IsMonochrome1(imageRow->ImagePixel), code, image,
                                         failure, [&frames]() { frames.RemoveFrame(0); });
  // The filter and its step may be empty strings, and a blank is printed only before one that is
  // not. A refused filter reads "step filter ZEP_6 Prepare: ...", a refused depth just "step
  // output: ...". The fields are dereferenced, so they must not be null.
  if (!result.IsOk())
    VX_TRACE(TraceLog::ERROR)
  ("FillRawImage processing of modality %d failed - step %s%s%s%s%s: %s, %s", code, failure.step,
   *failure.filter != '\0' ? " " : "", failure.filter, *failure.filterStep != '\0' ? " " : "",
   failure.filterStep, result.CodeName(), result.Text());
  return result.IsOk();
}

} // namespace

namespace velor::twain {

bool FillRawImage(const std::string& path, VXImage& image, float& pixelSpacing)
{
  // Done first, so that a file that cannot be opened or read does not leave the caller with the
  // previous picture.
  image.Release();
  VX_TRACE(TraceLog::INFORMATION)("FillRawImage entry %s", path.c_str());
  bool result = false;
  std::unique_ptr<DA::DataAdapter> adapter(DA::CreateDataAdapter(kOwnParserAdapter, path));
  if (adapter) {
    VX_TRACE(TraceLog::INFORMATION)("DataAdapter created");
    result = ReadAndProcess(*adapter, image, pixelSpacing);
  } else {
    VX_TRACE(TraceLog::ERROR)("FillRawImage no data adapter for %s", path.c_str());
  }
  VX_TRACE(TraceLog::INFORMATION)("ended FillDataRaw %d", result);
  return result;
}

} // namespace velor::twain
