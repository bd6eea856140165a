/*
 * Lists the fields of the XML row elements once, as a macro table, and derives the field ids from
 * it. An expansion hands each entry to a macro of the user's choice: the enum here takes the name
 * column, while the lookup table behind the two functions takes the element and key columns. Both
 * expansions follow the same order, so an id is also the index of its entry in that lookup table.
 * A reader turns a key attribute into an id with XmlFieldIdFromName and switches on it; a writer
 * turns the id back into key text with XmlFieldNameFromId.
 */
#pragma once

#include <cstdint>
#include <string>

#include "foundations/dataadapters/xml/XmlVocabulary.h"

namespace VemraDental::DataModule::DataAdapterModule {

// The field keys of the row elements: id, row element, key as the table holds it (written lower
// case). The same key has a different id under each row element.
#define VX_XML_FIELD_IDS(X)                                                                        \
  X(TransferGuid, Transfer, "Guid")                                                                \
  X(TransferStatus, Transfer, "Status")                                                            \
  X(TransferCode, Transfer, "Code")                                                                \
  X(TransferMessage, Transfer, "Message")                                                          \
  X(TransferSubmissionDate, Transfer, "SubmissionDate")                                            \
  X(TransferLastAttemptDate, Transfer, "LastAttemptDate")                                          \
  X(TransferUserID, Transfer, "UserID")                                                            \
  X(TransferHostName, Transfer, "HostName")                                                        \
  X(TransferDescription, Transfer, "Description")                                                  \
  X(TransferCount, Transfer, "Count")                                                              \
  X(TransferSuccess, Transfer, "Success")                                                          \
  X(TransferWarning, Transfer, "Warning")                                                          \
  X(TransferError, Transfer, "Error")                                                              \
  X(DicomServerGuid, DicomServer, "Guid")                                                          \
  X(DicomServerUserName, DicomServer, "UserName")                                                  \
  X(DicomServerDescription, DicomServer, "Description")                                            \
  X(DicomServerEnabled, DicomServer, "Enabled")                                                    \
  X(DicomServerCallingAeTitle, DicomServer, "CallingAeTitle")                                      \
  X(DicomServerCalledAeTitle, DicomServer, "CalledAeTitle")                                        \
  X(DicomServerCalledHostName, DicomServer, "CalledHostName")                                      \
  X(DicomServerCalledPortNumber, DicomServer, "CalledPortNumber")                                  \
  X(DicomServerVerificationSupported, DicomServer, "VerificationSupported")                        \
  X(DicomServerVerificationRequired, DicomServer, "VerificationRequired")                          \
  X(DicomServerModalityWorklistSupported, DicomServer, "ModalityWorklistSupported")                \
  X(DicomServerQueryRetrieveSupported, DicomServer, "QueryRetrieveSupported")                      \
  X(DicomServerStorageSupported, DicomServer, "StorageSupported")                                  \
  X(DicomServerInDistributionList, DicomServer, "InDistributionList")                              \
  X(DicomServerXRay3DSupported, DicomServer, "XRay3DSupported")                                    \
  X(DicomServerVerboseTracing, DicomServer, "VerboseTracing")                                      \
  X(DicomServerDebugTracing, DicomServer, "DebugTracing")                                          \
  X(DicomServerConnectionTimeout, DicomServer, "ConnectionTimeout")                                \
  X(DicomServerResponseTimeout, DicomServer, "ResponseTimeout")                                    \
  X(FileRepositoryGuid, FileRepository, "Guid")                                                    \
  X(FileRepositoryUserName, FileRepository, "UserName")                                            \
  X(FileRepositoryDescription, FileRepository, "Description")                                      \
  X(FileRepositoryEnabled, FileRepository, "Enabled")                                              \
  X(FileRepositoryLocation, FileRepository, "Location")                                            \
  X(FileRepositoryInDistributionList, FileRepository, "InDistributionList")                        \
  X(FileRepositoryXRay3DSupported, FileRepository, "XRay3DSupported")                              \
  X(PatientName, Patient, "Name")                                                                  \
  X(PatientID, Patient, "ID")                                                                      \
  X(PatientBirthDate, Patient, "BirthDate")                                                        \
  X(PatientSex, Patient, "Sex")                                                                    \
  X(PatientOtherID, Patient, "OtherID")                                                            \
  X(StudyUID, Study, "UID")                                                                        \
  X(StudyDate, Study, "Date")                                                                      \
  X(StudyID, Study, "ID")                                                                          \
  X(StudyAccessionNumber, Study, "AccessionNumber")                                                \
  X(StudyDescription, Study, "Description")                                                        \
  X(SeriesModality, Series, "Modality")                                                            \
  X(SeriesUID, Series, "UID")                                                                      \
  X(SeriesNumber, Series, "Number")                                                                \
  X(SeriesDate, Series, "Date")                                                                    \
  X(SeriesDescription, Series, "Description")                                                      \
  X(EquipmentManufacturer, Equipment, "Manufacturer")                                              \
  X(EquipmentInstitutionName, Equipment, "InstitutionName")                                        \
  X(EquipmentInstitutionAddress, Equipment, "InstitutionAddress")                                  \
  X(EquipmentStationName, Equipment, "StationName")                                                \
  X(EquipmentDepartmentName, Equipment, "DepartmentName")                                          \
  X(EquipmentModelName, Equipment, "ModelName")                                                    \
  X(InstanceClass, Instance, "Class")                                                              \
  X(InstanceUID, Instance, "UID")                                                                  \
  X(InstanceDate, Instance, "Date")                                                                \
  X(InstanceNumber, Instance, "Number")                                                            \
  X(InstanceTransferSyntax, Instance, "TransferSyntax")                                            \
  X(InstanceSyntax, Instance, "Syntax")                                                            \
  X(InstanceStatus, Instance, "Status")                                                            \
  X(InstanceFile, Instance, "File")                                                                \
  X(ImageComments, Image, "Comments")                                                              \
  X(ImageNumberOfFrames, Image, "NumberOfFrames")                                                  \
  X(ImageSamplesPerPixel, Image, "SamplesPerPixel")                                                \
  X(ImagePhotometricInterpretation, Image, "PhotometricInterpretation")                            \
  X(ImageRows, Image, "Rows")                                                                      \
  X(ImageColumns, Image, "Columns")                                                                \
  X(ImageBitsStored, Image, "BitsStored")                                                          \
  X(ImageType, Image, "Type")                                                                      \
  X(ImageFamily, Image, "Family")                                                                  \
  X(ImageSubFamily, Image, "SubFamily")                                                            \
  X(ProcedureDescriptionProcedureId, ProcedureDescription, "ProcedureId")                          \
  X(ProcedureDescriptionStepId, ProcedureDescription, "StepId")                                    \
  X(ProcedureCodeCodeValue, ProcedureCode, "CodeValue")                                            \
  X(ProcedureCodeCodingSchemeDesignator, ProcedureCode, "CodingSchemeDesignator")                  \
  X(ProcedureCodeCodingSchemeVersion, ProcedureCode, "CodingSchemeVersion")                        \
  X(ProcedureCodeCodeMeaning, ProcedureCode, "CodeMeaning")                                        \
  X(ProtocolCodeCodeValue, ProtocolCode, "CodeValue")                                              \
  X(ProtocolCodeCodingSchemeDesignator, ProtocolCode, "CodingSchemeDesignator")                    \
  X(ProtocolCodeCodingSchemeVersion, ProtocolCode, "CodingSchemeVersion")                          \
  X(ProtocolCodeCodeMeaning, ProtocolCode, "CodeMeaning")

// One id for each table entry, numbered by position from 1: XmlFieldTransferGuid is 1,
// XmlFieldTransferError 13, XmlFieldDicomServerGuid 14 and the last one,
// XmlFieldProtocolCodeCodeMeaning, 88. A new entry shifts the ids of the entries below it, so code
// that uses the ids has to be compiled against the same table. The XML holds the key text and not
// the number, so such a shift does not change how existing elements are read. A changed key does,
// because elements written with the old key then come back as XmlFieldUnknown.
enum XmlFieldId : int32_t
{
  // The lookup's answer for a key that the table does not hold under the given row element, even
  // if another row element has it: "Rows" is 73 under Image but 0 under Study. It has to stay 0
  // and first, because the table entries are counted on from it. The search by name starts at
  // index 1, so the name "unknown" gives 0 because nothing matched, not because entry 0 did. The
  // row readers skip a field with this id, so an element with additional keys can still be read.
  XmlFieldUnknown = 0,
// Builds the enumerator from the name column alone by joining it to XmlField: X(StudyUID, Study,
// "UID") becomes XmlFieldStudyUID. A name therefore has to be unique in the whole table, since two
// equal ones would declare the same enumerator twice, while a key may return under another row
// element. Within one row element a key has to be unique without regard to case: the lookup stops
// at the first match, so a second entry with the same key could be written but would be read back
// as the first.
#define VX_XML_FIELD_ENUM(name, element, key) XmlField##name,
  // Expands to the enumerators in table order, each with its own trailing comma, which is why
  // XmlFieldIdCount can follow directly. That last enumerator is one more than the highest id, 89
  // for the 88 fields, and so equals the size of the lookup table with its entry for
  // XmlFieldUnknown. The ids of real fields run from 1 to XmlFieldIdCount - 1. New fields belong
  // in the table: an enumerator added by hand before this line would move the ids away from the
  // table's indexes, and a lookup would then return the wrong field.
  VX_XML_FIELD_IDS(VX_XML_FIELD_ENUM)
#undef VX_XML_FIELD_ENUM
      XmlFieldIdCount
};

// The id of the first field of that row element whose key equals the name, any case; else 0.
XmlFieldId XmlFieldIdFromName(int32_t elementId, const std::string& name);
// The lower-case key; "unknown" for 0 and ids outside the table.
std::string XmlFieldNameFromId(int32_t id);

} // namespace VemraDental::DataModule::DataAdapterModule
