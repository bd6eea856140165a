// The writer of a plug-in module: stores each finished image as a DICOM file, on the writer thread
// while an acquisition runs (RunnableWriter) and at once otherwise, and reports every stored
// image to the host on the host's thread.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "acquisition/framework/WriteRequest.h"
#include "platform/win32/Event.h"

namespace velor::acquisition {

class AsyncFileWriter
{
public:
  AsyncFileWriter() = default;
  AsyncFileWriter(const AsyncFileWriter&) = delete;
  AsyncFileWriter& operator=(const AsyncFileWriter&) = delete;
  ~AsyncFileWriter();

  // Queues the image for the writer thread when it runs; otherwise writes it on the caller's
  // thread, throws event 2 on success and calls the device's OnImageStored.
  bool AddImage(AcquisitionDevice* device, AcquisitionChannel* channel, VXBuffer2D& image,
                ImageWord sourceWord, ImageWord imageSource,
                VemraDental::DataModule::PatientDataSet* dataSet,
                VemraDental::DataModule::InstanceDataRow* instance, ObjectId imageId,
                const std::string& fileName);
  // False when the writer's events are missing; otherwise queues the request, dispatches what
  // the thread has finished and wakes the thread.
  bool Enqueue(AcquisitionDevice* device, AcquisitionChannel* channel, VXBuffer2D& image,
               ImageWord sourceWord, ImageWord imageSource,
               VemraDental::DataModule::PatientDataSet* dataSet,
               VemraDental::DataModule::InstanceDataRow* instance, ObjectId imageId,
               const std::string& fileName);
  // On the host's thread: event 2 for every stored image, a trace for every failed one, then
  // OnImageStored for each, in queue order.
  void DispatchDone();
  // Completes the instance row (image type, pixel attributes, icon), writes the file and removes
  // the row from its data set.
  bool SaveImageFile(VXBuffer2D& image, VemraDental::DataModule::PatientDataSet* dataSet,
                     VemraDental::DataModule::InstanceDataRow* instance,
                     const std::string& fileName);

  // The data-set lock: guards the rows of the shared data set between the writer thread and the
  // channel. Null while no writer runs (nothing to guard against then).
  win32::Event* GetDataSetLock() const { return dataSetLock_.get(); }
  uint32_t GetLastError() const { return lastError_; }
  bool IsRunning() const { return newImage_ && queueLock_ && dataSetLock_; }

protected:
  // Writes every pending request; called by the writer thread.
  void WritePending();
  bool CreateEvents();
  void CloseEvents();
  void ClearLastError() { lastError_ = 0; }
  win32::Event* GetNewImageEvent() const { return newImage_.get(); }

private:
  std::unique_ptr<WriteRequest> TakePending();
  void AppendDone(std::unique_ptr<WriteRequest> request);

  std::unique_ptr<win32::Event> newImage_;
  std::unique_ptr<win32::Event> queueLock_;
  std::unique_ptr<win32::Event> dataSetLock_;
  std::list<std::unique_ptr<WriteRequest>> pending_;
  std::list<std::unique_ptr<WriteRequest>> done_;
  uint32_t lastError_ = 0;
};

} // namespace velor::acquisition
