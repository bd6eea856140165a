/*
 * Sets up, resets and describes one DICOM network destination, whose public fields callers read
 * and write directly.
 */
#include "foundations/datamodule/text/DicomServerDataType.h"

#include "foundations/datamodule/text/UIDGenerator.h"

using namespace velor::core;

namespace VemraDental::DataModule {
DicomServerDataType::DicomServerDataType()
{
  Guid.Generate(UIDKind::Destination, "");
}

// Guid is emptied with the rest and not generated again here, so only construction gives an
// identity. A field added to the class needs its own line here.
void DicomServerDataType::Clear()
{
  Guid.Clear();
  UserName.Clear();
  Description.Clear();
  Enabled.Clear();
  CallingAeTitle.Clear();
  CalledAeTitle.Clear();
  CalledHostName.Clear();
  CalledPortNumber.Clear();
  VerificationSupported.Clear();
  VerificationRequired.Clear();
  ModalityWorklistSupported.Clear();
  QueryRetrieveSupported.Clear();
  StorageSupported.Clear();
  InDistributionList.Clear();
  XRay3DSupported.Clear();
  Reserved.Clear();
  VerboseTracing.Clear();
  DebugTracing.Clear();
  ConnectionTimeout.Clear();
  ResponseTimeout.Clear();
}

std::string DicomServerDataType::ToText() const
{
  // Name and host are converted to UTF-8; the calling title is left out.
  return UserName.GetText(Charset::Utf8) + " ('" + CalledAeTitle.ToString() + "' on '" +
         CalledHostName.GetText(Charset::Utf8) + "' / " +
         CalledPortNumber.ToString(std::ios_base::fmtflags{}) + ")";
}
} // namespace VemraDental::DataModule
