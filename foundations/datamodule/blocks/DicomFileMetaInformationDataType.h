// The DICOM file meta information (group 0002).
#pragma once

#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

namespace VemraDental::DataModule {

// Holds the group's elements as independent public members, with no check that they agree with
// each other. Copy construction runs through operator= and assignment through Clear, so those two
// functions must know about every member.
class DicomFileMetaInformationDataType
{
public:
  // The implementation's version name and the suffix of its class UID (kind 50).
  static constexpr const char* ImplementationVersion = "Ruzan";
  // Combined with the Implementation kind by GenerateUID; changing it changes both UIDs that the
  // filling constructor derives from it.
  static constexpr const char* ImplementationUIDSuffix = "7.0.0.0";

  // Sets nothing itself: the version bytes and the implementation's identification come only from
  // the constructor below.
  DicomFileMetaInformationDataType() = default;
  // Version 00 01, the instance's class, UID and encoding, and this implementation's
  // identification.
  DicomFileMetaInformationDataType(const CodedStringDataType<SOPClass::Enum>& sopClass,
                                   const UIDDataType& sopInstanceUID,
                                   TransferSyntax::Enum transferSyntax);
  // The members are default constructed first, so the Clear inside the assignment works on valid,
  // empty objects.
  DicomFileMetaInformationDataType(const DicomFileMetaInformationDataType& other) { *this = other; }
  DicomFileMetaInformationDataType& operator=(const DicomFileMetaInformationDataType& other);
  virtual ~DicomFileMetaInformationDataType() { Clear(); }

  void Clear();

  // One byte per key, 0 and 1, rather than a single 16-bit number.
  CoreMultiDataType<NumberDataType<unsigned char>, unsigned> FileMetaInformationVersion;
  CodedStringDataType<SOPClass::Enum> MediaStorageSOPClassUID;
  UIDDataType MediaStorageSOPInstanceUID;
  CodedStringDataType<::VemraDental::DataModule::TransferSyntax::Enum> TransferSyntaxUID;
  UIDDataType ImplementationClassUID;
  WStringDataType ImplementationVersionName;
  StringDataType SourceApplicationEntityTitle;
  // Receives the same UID as ImplementationClassUID in the filling constructor, but is copied and
  // cleared on its own.
  UIDDataType PrivateInformationCreatorUID;
  CoreMultiDataType<NumberDataType<unsigned char>, unsigned> PrivateInformation;
};

} // namespace VemraDental::DataModule
