/*
 * Stores finished images as DICOM files and reports the outcome to the device and channel. While
 * the three events exist, AddImage queues a request in pending_; the writer thread takes it in
 * WritePending, saves it and moves it to done_, and DispatchDone later reports it on the host's
 * thread. Without the events AddImage saves and reports directly. queueLock_ guards both lists,
 * and dataSetLock_ guards the rows of the shared data set. Both paths go through SaveImageFile,
 * which also removes the instance row.
 */
#include "acquisition/framework/AsyncFileWriter.h"

#include <sys/stat.h>

#include "acquisition/framework/AcquisitionChannel.h"
#include "acquisition/framework/DataSetRows.h"
#include "acquisition/framework/DicomFileStore.h"
#include "acquisition/framework/EventLock.h"
#include "acquisition/framework/ImageSteps.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImageMemory.h"
#include "foundations/processing/lut/VXLut.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/FileOps.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::acquisition {

using namespace VemraDental::DataModule;

namespace {

// Serves the full image and the icon alike. The instance's type, not the group, decides how grey
// values are read, so both get the same interpretation.
void FillPixelAttributes(ImagePixelDataType& group, InstanceDataRow* instance,
                         const VXBuffer2D& image)
{
  const uint32_t channels = image.GetChannels();
  const uint32_t bits = image.GetBits();
  const uint32_t containerBits = image.GetContainerBits();
  group.SamplesPerPixel.SetValue(static_cast<int>(channels));
  if (channels > 1) {
    group.PhotometricInterpretation = PhotometricInterpretation::RGB;
    group.PlanarConfiguration = PlanarConfiguration::Enum(0);
  } else if (dynamic_cast<ScImageDataRow*>(instance) || dynamic_cast<VlImageDataRow*>(instance)) {
    group.PhotometricInterpretation = PhotometricInterpretation::MONOCHROME2;
  } else {
    // MONOCHROME1 shows the lowest value as white, MONOCHROME2 above as black.
    group.PhotometricInterpretation = PhotometricInterpretation::MONOCHROME1;
  }
  group.Rows.SetValue(image.GetHeight());
  group.Columns.SetValue(image.GetWidth());
  group.BitsAllocated.SetValue(static_cast<int>(containerBits));
  group.BitsStored.SetValue(static_cast<int>(bits));
  // Bits count from 0: a 12-bit image in 16-bit containers has 16 bits allocated, 12 stored and
  // high bit 11.
  group.HighBit.SetValue(static_cast<int>(bits) - 1);
  group.PixelRepresentation = PixelRepresentation::Enum(0);
  group.PixelAspectRatio[PixelAxes::Row].SetValue(1);
  group.PixelAspectRatio[PixelAxes::Column].SetValue(1);
  WindowDataType& window = group.VOILUT.Windows[0];
  // The window spans the full range: 12 bits give center 2048 and width 4096. The 64-bit shift
  // keeps 32-bit images from overflowing, and bits must be at least 1.
  window.Center.SetValue(static_cast<double>(uint64_t{1} << (bits - 1)));
  window.Width.SetValue(static_cast<double>(uint64_t{1} << bits));

  FrameContainerDataType& frames = group.Frames;
  frames.Clear();
  frames.Height.SetValue(static_cast<unsigned>(image.GetHeight()));
  frames.Width.SetValue(static_cast<unsigned>(image.GetWidth()));
  frames.LineStep.SetValue(image.GetStride());
  frames.BitsAllocated.SetValue(containerBits);
  frames.BitsStored.SetValue(bits);
  frames.SamplesPerPixel.SetValue(channels);
  frames.Interlacing.SetValue(Interlacing::Planar);
  frames.Compressed.SetValue(false);
  frames.Signed.SetValue(false);
  frames.SetLoaded(true);
  FrameContainerDataType::Frame* frame = frames.AddFrame(0);
  // A 32-bit product, so stride times height must stay below 4 GiB; a stride of 4096 and 3000 rows
  // give 12,288,000.
  const uint32_t planeBytes =
      static_cast<uint32_t>(image.GetStride()) * static_cast<uint32_t>(image.GetHeight());
  for (uint32_t plane = 0; frame && plane < channels; ++plane) {
    frame->SetPlane(image.GetPlanePtr(plane), planeBytes, plane, false);
  }
}

// The thumbnail: resampled by the icon factor, saturated, reduced to 8 bits. False leaves the
// icon unset.
bool FillIcon(ImageDataRow* row, InstanceDataRow* instance, const VXBuffer2D& image,
              VXImageMemory& resized, VXImageMemory& icon)
{
  BufferTools* tools = GetBufferToolsInstance(BUFFERTOOLS_ANY, false);
  const uint32_t d =
      IconFactor(static_cast<uint32_t>(image.GetWidth()), static_cast<uint32_t>(image.GetHeight()));
  // The division drops the remainder: a factor of 8 turns 1000 by 1203 into 125 by 150. A side
  // shorter than the factor becomes 0, and the image gets no icon.
  const int32_t width = image.GetWidth() / static_cast<int32_t>(d);
  const int32_t height = image.GetHeight() / static_cast<int32_t>(d);
  // The order matters, as each step works on the result of the one before and the first failure
  // ends the chain. The resized copy keeps the source's depth; only the table below reduces it to
  // 8 bits.
  if (!tools || width < 1 || height < 1 ||
      !resized.Allocate(width, height, image.GetChannels(), image.GetBits(), 0) ||
      !ResizeImage(tools, image, resized) ||
      !SaturateImage(tools, resized, resized.GetMinValue(), resized.GetMaxValue(true), -1, -1)) {
    return false;
  }
  VXLut lut;
  if (!lut.Create(image.GetBits(), 8, image.GetChannels(), true) ||
      !icon.Allocate(width, height, image.GetChannels(), 8, 0) ||
      !ApplyLut(tools, &resized, &icon, &lut)) {
    return false;
  }
  // Describes the 8-bit icon, not the source, so its window has center 128 and width 256.
  FillPixelAttributes(row->IconImage, instance, icon);
  return true;
}

} // namespace

AsyncFileWriter::~AsyncFileWriter() = default;

bool AsyncFileWriter::CreateEvents()
{
  // Auto-reset and not signaled, so the thread sleeps until the first request. The two locks start
  // signaled, which means free; otherwise the first to take one would wait forever.
  newImage_ = std::make_unique<win32::Event>(false, false);
  queueLock_ = std::make_unique<win32::Event>(false, true);
  dataSetLock_ = std::make_unique<win32::Event>(false, true);
  return true;
}

void AsyncFileWriter::CloseEvents()
{
  newImage_.reset();
  queueLock_.reset();
  dataSetLock_.reset();
}

// True means stored on the direct path but only queued on the other, where the outcome comes
// through DispatchDone. Either way the instance row is given up and the caller must not use it
// afterwards.
bool AsyncFileWriter::AddImage(AcquisitionDevice* device, AcquisitionChannel* channel,
                               VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource,
                               PatientDataSet* dataSet, InstanceDataRow* instance, ObjectId imageId,
                               const std::string& fileName)
{
  if (Enqueue(device, channel, image, sourceWord, imageSource, dataSet, instance, imageId,
              fileName)) {
    return true;
  }
  const bool written = SaveImageFile(image, dataSet, instance, fileName);
  if (written) {
    device->ThrowEvent(imageId, AcquisitionEvent::ImageStored);
  } else {
    VX_TRACE(TraceLog::ERROR)("AsyncFileWriter::AddImage : can't write image on disk!");
  }
  if (channel)
    channel->NoteImageWritten(written);
  // Set before OnImageStored, so the result is already in place when the device handles the image.
  device->SetLastImageStoreSucceeded(written);
  device->OnImageStored(channel, sourceWord, imageSource);
  return written;
}

bool AsyncFileWriter::Enqueue(AcquisitionDevice* device, AcquisitionChannel* channel,
                              VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource,
                              PatientDataSet* dataSet, InstanceDataRow* instance, ObjectId imageId,
                              const std::string& fileName)
{
  if (!IsRunning()) {
    return false;
  }
  auto request = std::make_unique<WriteRequest>(device, channel, image, sourceWord, imageSource,
                                                dataSet, instance, imageId, fileName);
  {
    EventLock lock(queueLock_.get());
    pending_.push_back(std::move(request));
  }
  // Called after the lock's scope has ended: DispatchDone takes the same lock, and an auto-reset
  // event does not let its holder in twice.
  DispatchDone();
  // Signaled after the push, so the woken thread finds the request. Several signals may merge into
  // one, which is enough because WritePending empties the whole list.
  newImage_->Set();
  return true;
}

void AsyncFileWriter::DispatchDone()
{
  std::list<std::unique_ptr<WriteRequest>> done;
  {
    EventLock lock(queueLock_.get());
    // Taking the list in one swap lets the callbacks run without the lock. A handler that adds
    // another image can therefore queue it and dispatch again without blocking or reporting a
    // request twice.
    done.swap(done_);
  }
  // Two passes, so all events of the batch come before the first OnImageStored. If A and C were
  // stored and B failed, events go out for A and C, then A, B and C are noted in that order.
  for (const auto& request : done) {
    if (request->imageId == kInvalidObjectId) {
      VX_TRACE(TraceLog::ERROR)("AsyncFileWriter : failed to write file on disk!");
    } else {
      request->device->ThrowEvent(request->imageId, AcquisitionEvent::ImageStored);
    }
  }
  for (const auto& request : done) {
    const bool written = request->imageId != kInvalidObjectId;
    if (request->channel)
      request->channel->NoteImageWritten(written);
    request->device->SetLastImageStoreSucceeded(written);
    request->device->OnImageStored(request->channel, request->sourceWord, request->imageSource);
  }
}

std::unique_ptr<WriteRequest> AsyncFileWriter::TakePending()
{
  EventLock lock(queueLock_.get());
  if (pending_.empty()) {
    return nullptr;
  }
  std::unique_ptr<WriteRequest> request = std::move(pending_.front());
  pending_.pop_front();
  return request;
}

void AsyncFileWriter::AppendDone(std::unique_ptr<WriteRequest> request)
{
  EventLock lock(queueLock_.get());
  done_.push_back(std::move(request));
}

void AsyncFileWriter::WritePending()
{
  for (;;) {
    // One file at a time, each waited for by an exit that begins meanwhile; none begun after.
    win32::ExitGate::Stint stint;
    if (stint.Refused()) {
      return;
    }
    // Taken only once the stint is granted, so a refused thread leaves the request in pending_
    // instead of losing it.
    std::unique_ptr<WriteRequest> request = TakePending();
    if (!request) {
      return;
    }
    if (!SaveImageFile(request->image, request->dataSet, request->instance, request->fileName)) {
      // The invalid id is the failure mark DispatchDone looks for. It must be set before
      // AppendDone, after which the request belongs to the host's thread.
      request->imageId = kInvalidObjectId;
    }
    AppendDone(std::move(request));
  }
}

bool AsyncFileWriter::SaveImageFile(VXBuffer2D& image, [[maybe_unused]] PatientDataSet* dataSet,
                                    InstanceDataRow* instance, const std::string& fileName)
{
  if (!instance) {
    return false;
  }
  // The row is this request's alone until the data-set lock below.
  VXImageMemory resized;
  // Both buffers live here rather than in FillIcon, because the row is given pointers to the
  // icon's planes and these must last until the file is written.
  VXImageMemory icon;
  // Instances that are not image rows skip this block and are written as they are.
  if (auto* row = dynamic_cast<ImageDataRow*>(instance)) {
    row->ContentDateTime = instance->InstanceCreationDateTime;
    row->ImageType.Clear();
    row->ImageType[ImageTypeCharacteristics::PixelDataCharacteristics] = ImageType::ORIGINAL;
    row->ImageType[ImageTypeCharacteristics::PatientExaminationCharacteristics] =
        ImageType::PRIMARY;
    row->BurnedInAnnotation.SetValue(false);
    row->LossyImageCompression.SetValue(false);
    row->PresentationLUTShape =
        image.GetChannels() == 1 ? PresentationLUTShape::INVERSE : PresentationLUTShape::IDENTITY;
    FillPixelAttributes(row->ImagePixel, instance, image);
    if (!FillIcon(row, instance, image, resized, icon)) {
      // FillIcon can fail partway; clearing keeps an incomplete icon out of the file.
      row->IconImage.Clear();
    }
  }

  bool written = false;
  // Taken after the pixel work to keep the lock short, and held through the write and the row's
  // removal. On the direct path the event is null and there is no other thread to keep out.
  EventLock lock(dataSetLock_.get());
  if (CanCreateDicomFileAdapter()) {
    written = WriteDicomInstance(instance, fileName);
    if (written) {
      // Patient images are the owner's alone.
      ::chmod(win32::NativePath(fileName).c_str(), 0600);
      VX_TRACE(TraceLog::INFORMATION)("New image saved: %s\n", fileName.c_str());
    } else {
      // Read before the trace, which could change the thread's last error.
      lastError_ = win32::GetLastError();
      VX_TRACE(TraceLog::ERROR)
      ("Failed to create file %s , last error = %d\n", fileName.c_str(),
       static_cast<int>(lastError_));
    }
  }
  // Done after a failed write too, so rows do not pile up in the data set. It deletes the row, so
  // the instance pointer a finished request still carries is no longer usable.
  RemoveRowFromDataSet(instance);
  return written;
}

} // namespace velor::acquisition
