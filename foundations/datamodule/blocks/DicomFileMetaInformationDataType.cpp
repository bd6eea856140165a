/*
 * Fills, copies and clears the file meta information that goes with a DICOM instance. The
 * three-argument constructor combines the caller's class, UID and transfer syntax with this
 * implementation's own identification. Assignment clears the target and then takes over each
 * member, UIDs through MergeFrom and the others by plain assignment.
 */
#include "foundations/datamodule/blocks/DicomFileMetaInformationDataType.h"

#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {

DicomFileMetaInformationDataType::DicomFileMetaInformationDataType(
    const CodedStringDataType<SOPClass::Enum>& sopClass, const UIDDataType& sopInstanceUID,
    TransferSyntax::Enum transferSyntax)
{
  // The version is two separate bytes, 00 under key 0 and 01 under key 1.
  FileMetaInformationVersion[0].SetValue(0);
  FileMetaInformationVersion[1].SetValue(1);
  MediaStorageSOPClassUID = sopClass;
  MediaStorageSOPInstanceUID.MergeFrom(sopInstanceUID);
  TransferSyntaxUID.SetValue(transferSyntax);
  // Generated once and used for both the implementation class and the private information creator,
  // so the two UIDs agree. The source title and the private information are not set here.
  const std::string implementationUID =
      GenerateUID(UIDKind::Implementation, ImplementationUIDSuffix);
  ImplementationClassUID.SetValue(implementationUID);
  ImplementationVersionName.SetText(ImplementationVersion);
  PrivateInformationCreatorUID.SetValue(implementationUID);
}

DicomFileMetaInformationDataType&
DicomFileMetaInformationDataType::operator=(const DicomFileMetaInformationDataType& other)
{
  // Without this check, self-assignment would clear the members before they could be read.
  if (this == &other)
    return *this;
  // Clearing first makes the UID merges below start from empty members.
  Clear();
  FileMetaInformationVersion = other.FileMetaInformationVersion;
  MediaStorageSOPClassUID = other.MediaStorageSOPClassUID;
  MediaStorageSOPInstanceUID.MergeFrom(other.MediaStorageSOPInstanceUID);
  TransferSyntaxUID = other.TransferSyntaxUID;
  ImplementationClassUID.MergeFrom(other.ImplementationClassUID);
  ImplementationVersionName = other.ImplementationVersionName;
  SourceApplicationEntityTitle = other.SourceApplicationEntityTitle;
  PrivateInformationCreatorUID.MergeFrom(other.PrivateInformationCreatorUID);
  PrivateInformation = other.PrivateInformation;
  return *this;
}

// Shared by assignment and the destructor; a member added to the class needs a line here and in
// operator=.
void DicomFileMetaInformationDataType::Clear()
{
  FileMetaInformationVersion.Clear();
  MediaStorageSOPClassUID.Clear();
  MediaStorageSOPInstanceUID.Clear();
  TransferSyntaxUID.Clear();
  ImplementationClassUID.Clear();
  ImplementationVersionName.Clear();
  SourceApplicationEntityTitle.Clear();
  PrivateInformationCreatorUID.Clear();
  PrivateInformation.Clear();
}

} // namespace VemraDental::DataModule
