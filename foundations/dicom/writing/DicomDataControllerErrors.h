// The errors a data controller raised for one write, in the order raised.
#pragma once

#include "foundations/datamodule/dataset/DataErrors.h"
#include "foundations/dicom/writing/DicomDataControllerError.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DicomDataControllerErrors : public DataErrors
{
public:
  const DicomDataControllerError* GetErrorAt(size_t index) const
  {
    return dynamic_cast<const DicomDataControllerError*>(GetAt(index));
  }
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
