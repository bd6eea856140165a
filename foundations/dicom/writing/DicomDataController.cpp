/*
 * Overrides Validate to answer false for every row without looking at it.
 */
#include "foundations/dicom/writing/DicomDataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
bool DicomDataController::Validate(DataRow* /*row*/)
{
  return false;
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
