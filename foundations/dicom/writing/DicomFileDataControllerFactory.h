// Chooses the data controller of a write by the instance's SOP class.
#pragma once

#include "foundations/datamodule/dataset/Factory.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/dicom/writing/DicomFileDataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DicomFileDataControllerFactory
{
public:
  DicomFileDataControllerFactory();

  // A new controller the caller owns: the registered one, else the general image controller
  // for an image class and the plain file controller for any other class.
  DicomFileDataController* Create(SOPClass::Enum sopClass) const;

private:
  Factory<DicomFileDataController, SOPClass::Enum, DicomFileDataController* (*)()> factory_;
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
