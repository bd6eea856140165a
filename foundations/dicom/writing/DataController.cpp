/*
 * Constructor and destructor are defined here, where the type errors_ deletes is complete;
 * Validate refuses every row.
 */
#include "foundations/dicom/writing/DataController.h"

#include "foundations/dicom/writing/DicomDataControllerErrors.h"

namespace VemraDental::DataModule {
DataController::DataController() = default;

DataController::~DataController() = default;

bool DataController::Validate(DataRow* /*row*/)
{
  return false;
}
} // namespace VemraDental::DataModule
