// One DICOM network destination: identity, display texts, association addresses, offered
// services, tracing and time-outs.
#pragma once

#include <string>

#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"

namespace VemraDental::DataModule {
class DicomServerDataType
{
public:
  DicomServerDataType();
  virtual ~DicomServerDataType() = default;

  void Clear();
  // "name ('called AE' on 'host' / port)".
  std::string ToText() const;

  UIDDataType Guid;
  WStringDataType UserName;
  WStringDataType Description;
  BooleanDataType Enabled{BooleanStyle};
  StringDataType CallingAeTitle;
  StringDataType CalledAeTitle;
  WStringDataType CalledHostName;
  NumberDataType<int> CalledPortNumber;
  BooleanDataType VerificationSupported{BooleanStyle};
  BooleanDataType VerificationRequired{BooleanStyle};
  BooleanDataType ModalityWorklistSupported{BooleanStyle};
  BooleanDataType QueryRetrieveSupported{BooleanStyle};
  BooleanDataType StorageSupported{BooleanStyle};
  BooleanDataType InDistributionList{BooleanStyle};
  BooleanDataType XRay3DSupported{BooleanStyle};
  // Kept with the entry but never stored by the list files.
  BooleanDataType Reserved{BooleanStyle};
  BooleanDataType VerboseTracing{BooleanStyle};
  BooleanDataType DebugTracing{BooleanStyle};
  // Seconds.
  NumberDataType<int> ConnectionTimeout;
  NumberDataType<int> ResponseTimeout;

private:
  static constexpr int BooleanStyle = 2;
};
} // namespace VemraDental::DataModule
