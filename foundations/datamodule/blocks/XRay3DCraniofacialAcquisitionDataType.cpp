#include "foundations/datamodule/blocks/XRay3DCraniofacialAcquisitionDataType.h"

namespace VemraDental::DataModule {

XRay3DCraniofacialAcquisitionDataType&
XRay3DCraniofacialAcquisitionDataType::operator=(const XRay3DCraniofacialAcquisitionDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  KVP = other.KVP;
  ExposureTimeInMs = other.ExposureTimeInMs;
  XRayTubeCurrentInMA = other.XRayTubeCurrentInMA;
  ImageAreaDoseProduct = other.ImageAreaDoseProduct;
  StartAcquisitionDateTime = other.StartAcquisitionDateTime;
  AcquisitionNumber = other.AcquisitionNumber;
  Solvex_ProgramNumber = other.Solvex_ProgramNumber;
  Solvex_ProgramUID.MergeFrom(other.Solvex_ProgramUID);
  DetectorType = other.DetectorType;
  DetectorID = other.DetectorID;
  DetectorManufacturerName = other.DetectorManufacturerName;
  DetectorManufacturersModelName = other.DetectorManufacturersModelName;
  DateOfLastDetectorCalibration = other.DateOfLastDetectorCalibration;
  return *this;
}

void XRay3DCraniofacialAcquisitionDataType::Clear()
{
  KVP.Clear();
  ExposureTimeInMs.Clear();
  XRayTubeCurrentInMA.Clear();
  ImageAreaDoseProduct.Clear();
  StartAcquisitionDateTime.Clear();
  AcquisitionNumber.Clear();
  Solvex_ProgramNumber.Clear();
  Solvex_ProgramUID.Clear();
  DetectorType.Clear();
  DetectorID.Clear();
  DetectorManufacturerName.Clear();
  DetectorManufacturersModelName.Clear();
  DateOfLastDetectorCalibration.Clear();
}

bool XRay3DCraniofacialAcquisitionDataType::IsNull() const
{
  return KVP.IsNull() && ExposureTimeInMs.IsNull() && XRayTubeCurrentInMA.IsNull() &&
         ImageAreaDoseProduct.IsNull() && StartAcquisitionDateTime.IsNull() &&
         AcquisitionNumber.IsNull() && Solvex_ProgramNumber.IsNull() && Solvex_ProgramUID.IsNull();
}

} // namespace VemraDental::DataModule
