// One item of the X-Ray 3D Reconstruction Sequence.
#pragma once

#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

#include <string>

namespace VemraDental::DataModule {

// Records the application and algorithm behind a reconstruction, with free-text descriptions and a
// list of acquisition indexes. Assignment is the one place where members are copied, and the copy
// constructor relies on it; Clear serves both assignment and the destructor. A new member
// therefore has to be added to Clear and to operator= to be emptied and copied with the rest.
class XRay3DReconstructionDataType
{
public:
  XRay3DReconstructionDataType() = default;
  XRay3DReconstructionDataType(const XRay3DReconstructionDataType& other) { *this = other; }
  XRay3DReconstructionDataType& operator=(const XRay3DReconstructionDataType& other)
  {
    // Self-assignment leaves here, because the Clear below would otherwise wipe the source as
    // well.
    if (this == &other)
      return *this;
    Clear();
    ReconstructionDescription = other.ReconstructionDescription;
    ApplicationName = other.ApplicationName;
    ApplicationVersion = other.ApplicationVersion;
    ApplicationManufacturer = other.ApplicationManufacturer;
    AlgorithmType = other.AlgorithmType;
    AlgorithmDescription = other.AlgorithmDescription;
    AcquisitionIndex = other.AcquisitionIndex;
    return *this;
  }
  virtual ~XRay3DReconstructionDataType() { Clear(); }

  void Clear()
  {
    ReconstructionDescription.Clear();
    ApplicationName.Clear();
    ApplicationVersion.Clear();
    ApplicationManufacturer.Clear();
    AlgorithmType.Clear();
    AlgorithmDescription.Clear();
    AcquisitionIndex.Clear();
  }
  // The descriptions and the acquisition indexes do not count.
  bool IsNull() const
  {
    // One of these four is enough: an item with only AlgorithmType set is not null, one with only
    // AlgorithmDescription is.
    return ApplicationName.IsNull() && ApplicationVersion.IsNull() &&
           ApplicationManufacturer.IsNull() && AlgorithmType.IsNull();
  }
  std::string ToDescription() const { return "..."; }

  WStringDataType ReconstructionDescription;
  WStringDataType ApplicationName;
  WStringDataType ApplicationVersion;
  WStringDataType ApplicationManufacturer;
  CodedStringDataType<::VemraDental::DataModule::AlgorithmType::Enum> AlgorithmType;
  WStringDataType AlgorithmDescription;
  // Holds several integers, unlike the single-valued members above.
  MultiCodedStringDataType<NumberDataType<int>, unsigned> AcquisitionIndex;
};

} // namespace VemraDental::DataModule
