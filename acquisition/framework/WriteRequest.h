// One image on its way to the writer thread. The image is a view: its pixel memory stays the
// caller's until the request's done entry has been dispatched.
#pragma once

#include <string>

#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/interface/ObjectId.h"
#include "foundations/imaging/VXBuffer2D.h"

namespace VemraDental::DataModule {
class InstanceDataRow;
class PatientDataSet;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

class AcquisitionChannel;

struct WriteRequest
{
  WriteRequest(AcquisitionDevice* device, AcquisitionChannel* channel, const VXBuffer2D& image,
               ImageWord sourceWord, ImageWord imageSource,
               VemraDental::DataModule::PatientDataSet* dataSet,
               VemraDental::DataModule::InstanceDataRow* instance, ObjectId imageId,
               const std::string& fileName)
      : device(device), channel(channel), image(image), dataSet(dataSet), instance(instance),
        sourceWord(sourceWord), imageSource(imageSource), imageId(imageId), fileName(fileName)
  {
  }

  AcquisitionDevice* device;
  AcquisitionChannel* channel;
  VXBuffer2D image;
  VemraDental::DataModule::PatientDataSet* dataSet;
  VemraDental::DataModule::InstanceDataRow* instance;
  ImageWord sourceWord;
  ImageWord imageSource;
  // -1 once the write failed.
  ObjectId imageId;
  std::string fileName;
};

} // namespace velor::acquisition
