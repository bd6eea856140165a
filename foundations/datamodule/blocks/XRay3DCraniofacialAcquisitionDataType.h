// One item of the X-Ray 3D Acquisition Sequence of a craniofacial image.
#pragma once

#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

#include <string>

namespace VemraDental::DataModule {

// Carries the exposure values, acquisition identification and detector description of one
// acquisition as separately nullable members. Copying goes through the assignment operator, and
// the destructor clears the members. IsNull looks at the first eight members, from KVP to
// Solvex_ProgramUID, and leaves the rest out.
class XRay3DCraniofacialAcquisitionDataType
{
public:
  XRay3DCraniofacialAcquisitionDataType() = default;
  // Members are default-constructed first, so the assignment has valid objects to clear before it
  // copies.
  XRay3DCraniofacialAcquisitionDataType(const XRay3DCraniofacialAcquisitionDataType& other)
  {
    *this = other;
  }
  XRay3DCraniofacialAcquisitionDataType&
  operator=(const XRay3DCraniofacialAcquisitionDataType& other);
  virtual ~XRay3DCraniofacialAcquisitionDataType() { Clear(); }

  void Clear();
  // The detector members do not count.
  bool IsNull() const;
  std::string ToDescription() const { return "..."; }

  NumberDataType<double> KVP;
  NumberDataType<double> ExposureTimeInMs;
  NumberDataType<double> XRayTubeCurrentInMA;
  NumberDataType<double> ImageAreaDoseProduct;
  DateTimeDataType StartAcquisitionDateTime;
  NumberDataType<int> AcquisitionNumber;
  NumberDataType<int> Solvex_ProgramNumber;
  UIDDataType Solvex_ProgramUID;
  // The full qualification is needed because the member has the same name as the DetectorType
  // vocabulary and hides it inside the class.
  CodedStringDataType<::VemraDental::DataModule::DetectorType::Enum> DetectorType;
  WStringDataType DetectorID;
  WStringDataType DetectorManufacturerName;
  WStringDataType DetectorManufacturersModelName;
  DateTimeDataType DateOfLastDetectorCalibration;
};

} // namespace VemraDental::DataModule
