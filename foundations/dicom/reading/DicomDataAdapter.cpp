/*
 * Implements the teardown shared by the DICOM adapters, which the destructor and the base
 * CloseDataSet both reach.
 */
#include "foundations/dicom/reading/DicomDataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataAdapter::DicomDataAdapter() = default;

DicomDataAdapter::~DicomDataAdapter()
{
  // Called directly because an override of CloseDataSet in a derived class can no longer be
  // reached from here.
  ReleaseWriteState();
}

bool DicomDataAdapter::CloseDataSet()
{
  ReleaseWriteState();
  return true;
}

void DicomDataAdapter::ReleaseWriteState()
{
  controller_.reset();
  encoder_.reset();
  characterSet_.Clear();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
