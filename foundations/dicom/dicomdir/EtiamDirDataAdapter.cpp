/*
 * Turns the record tree of a DICOMDIR into patient, study, series and instance rows. OpenDirectory
 * must first succeed in mode 0, which leaves a browsed library handle in directory_; ReadDirectory
 * then descends from that handle. Each level fills its row, attaches it to the parent row and only
 * then reads the records below, and a false result at one level ends the whole walk. Texts are
 * converted by overloads chosen by the type of the row value, with the VR looked up in the
 * dictionary.
 */
#include "foundations/dicom/dicomdir/EtiamDirDataAdapter.h"

#include "foundations/core/StringUtils.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/dicom/access/EtiamDataElement.h"
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"
#include "foundations/dicom/dicomdir/ReferencedFilePath.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <filesystem>

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {
namespace {

namespace Lib = DcmAcc32;
using velor::dcmacc::DirectoryRecord;
using velor::dcmacc::RecordList;

// Library option value of the opening call.
constexpr int32_t kOpenOptions = 1024;
// The profile code that writes no application profile.
constexpr int32_t kNoProfile = 4;
// DICOM separates the values of a multi-valued text with a backslash; ReadImage uses it to split a
// leaf's character set list.
constexpr const char* kValueSeparator = "\\";

// Built on first use and shared afterwards, so callers may hold the reference for as long as the
// program runs.
const MultiCharSetDataType& DefaultCharSet()
{
  static const MultiCharSetDataType charSet(CharSet::Default);
  return charSet;
}

ValueRepresentation::Enum VrOf(int32_t attributeId)
{
  return DicomDictionary::GetAttribute(attributeId).vr;
}

bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// The text without the pad characters of the attribute's VR, at both ends.
std::string Unpadded(const char* text, ValueRepresentation::Enum vr)
{
  // With a space as pad character, " CR " becomes "CR"; a VR without padding keeps its text
  // unchanged.
  return IsPaddedVR(vr) ? StringTrimChar(text, GetVRPadChar(vr)) : std::string(text);
}

// The conversions of a record's texts into row values. A null or empty text sets nothing and
// succeeds; an attribute whose VR does not fit the conversion fails the record.
bool SetRecordValue(const char* text, int32_t attributeId, DateTimeDataType& value)
{
  if (IsEmpty(text))
    return true;
  const ValueRepresentation::Enum vr = VrOf(attributeId);
  // A date and a time go through different parse calls, so that ReadStudy can pass both into one
  // value in turn. A true result means that the VR fitted; it says nothing about how the parse
  // went.
  if (vr == ValueRepresentation::DA || vr == ValueRepresentation::DT)
    value.ParseDateTime(text);
  else if (vr == ValueRepresentation::TM)
    value.ParseTime(text);
  else
    return false;
  return true;
}

bool SetRecordValue(const char* text, int32_t attributeId, const MultiCharSetDataType& charSet,
                    PersonNameDataType& value)
{
  if (IsEmpty(text))
    return true;
  if (VrOf(attributeId) != ValueRepresentation::PN)
    return false;
  // The name is handed over untrimmed and still encoded, together with the set needed to decode
  // it.
  value.SetEncodedValue(charSet, text);
  return true;
}

bool SetRecordValue(const char* text, int32_t attributeId, const MultiCharSetDataType& charSet,
                    WStringDataType& value)
{
  if (IsEmpty(text))
    return true;
  std::string trimmed;
  // Leading spaces carry meaning in the long text VRs and are kept there. The text "  a " becomes
  // "a" for LO and SH, but "  a" for LT, ST and UT.
  switch (VrOf(attributeId)) {
  case ValueRepresentation::LO:
  case ValueRepresentation::SH:
    trimmed = StringTrimChar(text, ' ');
    break;
  case ValueRepresentation::LT:
  case ValueRepresentation::ST:
  case ValueRepresentation::UT:
    trimmed = StringTrimRightChar(text, ' ');
    break;
  default:
    return false;
  }
  value.SetEncodedValue(charSet, trimmed);
  return true;
}

bool SetRecordValue(const char* text, int32_t attributeId, StringDataType& value)
{
  // Unlike the date, name and text overloads, this one takes whatever VR the attribute has, using
  // it only to choose the padding, and so cannot fail a record.
  if (!IsEmpty(text))
    value.SetValue(Unpadded(text, VrOf(attributeId)));
  return true;
}

template <typename E>
bool SetRecordValue(const char* text, int32_t attributeId, CodedStringDataType<E>& value)
{
  if (!IsEmpty(text))
    value.FromString(Unpadded(text, VrOf(attributeId)));
  return true;
}

bool SetRecordValue(const char* text, int32_t attributeId, NumberDataType<int>& value)
{
  if (IsEmpty(text))
    return true;
  // Empty text has already returned by now, so a missing number leaves the value unset instead of
  // storing 0.
  int32_t number = 0;
  StringToInt(Unpadded(text, VrOf(attributeId)), number);
  value.SetValue(number);
  return true;
}

// The character set a record's own texts are written in: its Specific Character Set, else the
// default repertoire.
MultiCharSetDataType RecordCharSet(DCT_Node* node)
{
  const DicomAttribute& entry = DicomDictionary::GetAttribute(AttributeId::SpecificCharacterSet);
  // A null node falls through to the default set, so the readers can pass on the library's node
  // without checking it.
  DCT_Node* found = node != nullptr
                        ? Lib::dcAccFindNodeWithGroupElement(node, entry.group, entry.element)
                        : nullptr;
  if (found == nullptr)
    return DefaultCharSet();
  // This element is itself decoded with the default set, since its text is what names the set for
  // the others.
  EtiamDataElement element(entry, found, DefaultCharSet());
  return element.GetCodec()->GetMultiCharSet();
}

// Reads one attribute of a record's node through the codec into a row value; an absent attribute
// leaves the value alone.
template <typename T>
void ReadNodeValue(DCT_Node* node, int32_t attributeId, T& value)
{
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  DCT_Node* found = Lib::dcAccFindNodeWithGroupElement(node, entry.group, entry.element);
  if (found == nullptr)
    return;
  // The callers read just the file ID and UIDs through here, whose characters belong to the
  // default repertoire, so no record character set is passed in.
  EtiamDataElement element(entry, found, DefaultCharSet());
  // The type of the row value selects the codec's read method at compile time. Using a new type
  // here requires a DicomCodecReader<T>::method for it.
  value = (element.GetCodec()->*DicomCodecReader<T>::method)();
}

// Calls read for each record of a list, in index order, re-reading the count after each record;
// false at the first record that fails or for a missing list.
template <typename Read>
bool ForEachRecord(RecordList* list, Read read)
{
  // A missing list and an empty one differ: null fails the walk, while a count of 0 skips the loop
  // and succeeds, as for a DICOMDIR without patients.
  if (list == nullptr)
    return false;
  for (int32_t index = 0; index < Lib::dcAccListGetCount(list); ++index)
    if (!read(Lib::dcAccListGetElementAt(list, index)))
      return false;
  return true;
}

} // namespace

EtiamDirDataAdapter::EtiamDirDataAdapter(const std::string& path) : DicomDirDataAdapter(path)
{
}

EtiamDirDataAdapter::~EtiamDirDataAdapter()
{
  // A virtual call in a destructor runs this class's own version, not an override in a derived
  // class, whose part is already destroyed by then.
  CloseDataSet();
}

bool EtiamDirDataAdapter::IsInitialized()
{
  return IsDcmAcc32Available();
}

bool EtiamDirDataAdapter::CloseDataSet()
{
  // The null check and the reset below make repeated calls harmless. That matters because opening,
  // closing and destruction all come through here, and a handle must not be closed twice.
  if (directory_ != nullptr)
    Lib::dcAccCloseDicomDir(directory_);
  directory_ = nullptr;
  return true;
}

bool EtiamDirDataAdapter::IsDicomDir()
{
  if (!EnsureDcmAcc32Loaded())
    return false;
  // Uses a handle of its own, so asking the question leaves a directory that is already open in
  // directory_ untouched.
  velor::dcmacc::DicomDirectory* directory =
      Lib::dcAccOpenDicomDir(GetPath().c_str(), kOpenOptions);
  if (directory == nullptr)
    return false;
  // The answer is fetched before the close, as the handle may not be used after it.
  const bool isDirectory = Lib::dcAccIsDicomDir(directory) != 0;
  Lib::dcAccCloseDicomDir(directory);
  return isDirectory;
}

bool EtiamDirDataAdapter::OpenDirectory(int32_t mode)
{
  if (!EnsureDcmAcc32Loaded())
    return false;
  // Runs before the mode is examined, so no earlier handle is overwritten or stays open when the
  // adapter switches to another mode.
  CloseDataSet();
  SetOpenMode(mode);
  // Any mode other than 0 just records the state. directory_ stays null, so a ReadDirectory call
  // in such a mode returns false.
  if (mode != 0)
    return true;
  directory_ = Lib::dcAccOpenDicomDir(GetPath().c_str(), kOpenOptions);
  if (directory_ == nullptr)
    return false;
  // Browsing is tried only once the file has proved to be a DICOMDIR. If either call fails, the
  // handle is closed again, so a non-null directory_ always means a browsed directory.
  if (Lib::dcAccIsDicomDir(directory_) != 0 && Lib::dcAccDirBrowse(directory_, 0, nullptr) != 0)
    return true;
  CloseDataSet();
  return false;
}

bool EtiamDirDataAdapter::CloseDirectory()
{
  if (!EnsureDcmAcc32Loaded())
    return false;
  CloseDataSet();
  return true;
}

bool EtiamDirDataAdapter::CreateDirectory(int32_t profile)
{
  if (!EnsureDcmAcc32Loaded())
    return false;
  const std::string text = MediaApplicationProfileToCodeString(profile, std::string());
  // For kNoProfile the library gets a null pointer and the text is ignored. Results of 0 or below
  // count as failure.
  return Lib::dcCreateDicomdir(GetPath().c_str(), profile == kNoProfile ? nullptr : text.c_str(),
                               0) > 0;
}

bool EtiamDirDataAdapter::ReadDirectory(PatientDataSet* target)
{
  if (!EnsureDcmAcc32Loaded() || directory_ == nullptr || target == nullptr)
    return false;
  return ForEachRecord(Lib::dcAccDirGetPatientList(directory_),
                       [&](Record* record) { return ReadPatient(target, record); });
}

bool EtiamDirDataAdapter::ReadPatient(PatientDataSet* target, Record* record)
{
  PatientDataRow* patient = target->NewPatientRow();
  if (patient == nullptr)
    return false;
  // Each level looks up the set in its own record and does not inherit the parent's, so patients
  // in one directory may use different sets.
  const MultiCharSetDataType charSet = RecordCharSet(Lib::dcAccDirGetPatientNode(record));
  // The chain stops at the first conversion that fails; the remaining values are then not set and
  // the row is not added.
  const bool set = SetRecordValue(Lib::dcAccDirGetPatientsName(record), AttributeId::PatientsName,
                                  charSet, patient->PatientsName) &&
                   SetRecordValue(Lib::dcAccDirGetPatientID(record), AttributeId::PatientID,
                                  charSet, patient->PatientID) &&
                   SetRecordValue(Lib::dcAccDirGetPatientBirthDate(record),
                                  AttributeId::PatientsBirthDate, patient->PatientsBirthDate) &&
                   SetRecordValue(Lib::dcAccDirGetPatientSex(record), AttributeId::PatientsSex,
                                  patient->PatientsSex);
  // The patient must be in the data set before its studies are read, because AddStudyRow attaches
  // each study to it. This is also why a failure further down leaves the patient in place.
  if (!set || !target->AddPatientRow(patient, true))
    return false;
  return ForEachRecord(Lib::dcAccDirGetStudyList(record),
                       [&](Record* study) { return ReadStudy(target, patient, study); });
}

bool EtiamDirDataAdapter::ReadStudy(PatientDataSet* target, PatientDataRow* patient, Record* record)
{
  StudyDataRow* study = target->NewStudyRow();
  if (study == nullptr)
    return false;
  const MultiCharSetDataType charSet = RecordCharSet(Lib::dcAccDirGetStudyNode(record));
  // StudyDate receives both the date and the time, date first, as there is no separate time value
  // here. The date 20010101 with the time 000000 then formats as 20010101000000.
  const bool set =
      SetRecordValue(Lib::dcAccDirGetStudyUID(record), AttributeId::StudyInstanceUID,
                     study->StudyInstanceUID) &&
      SetRecordValue(Lib::dcAccDirGetStudyDate(record), AttributeId::StudyDate, study->StudyDate) &&
      SetRecordValue(Lib::dcAccDirGetStudyTime(record), AttributeId::StudyTime, study->StudyDate) &&
      SetRecordValue(Lib::dcAccDirGetStudyID(record), AttributeId::StudyID, charSet,
                     study->StudyID) &&
      SetRecordValue(Lib::dcAccDirGetStudyAccessionNumber(record), AttributeId::AccessionNumber,
                     charSet, study->AccessionNumber) &&
      SetRecordValue(Lib::dcAccDirGetStudyDesc(record), AttributeId::StudyDescription, charSet,
                     study->StudyDescription);
  if (!set || !target->AddStudyRow(patient, study, true))
    return false;
  return ForEachRecord(Lib::dcAccDirGetSeriesList(record),
                       [&](Record* series) { return ReadSeries(target, study, series); });
}

bool EtiamDirDataAdapter::ReadSeries(PatientDataSet* target, StudyDataRow* study, Record* record)
{
  // The row is created before any leaf has been read, so there is no SOP class to give it yet;
  // ReadImage stores the class on the instance.
  SeriesDataRow* series = target->NewSeriesRow(SOPClass::Unknown);
  if (series == nullptr)
    return false;
  const MultiCharSetDataType charSet = RecordCharSet(Lib::dcAccDirGetSeriesNode(record));
  // Only the description is free text and needs the record's character set; modality, UID and
  // number are converted without one.
  const bool set =
      SetRecordValue(Lib::dcAccDirGetSeriesModality(record), AttributeId::Modality,
                     series->Modality) &&
      SetRecordValue(Lib::dcAccDirGetSeriesUID(record), AttributeId::SeriesInstanceUID,
                     series->SeriesInstanceUID) &&
      SetRecordValue(Lib::dcAccDirGetSeriesNumber(record), AttributeId::SeriesNumber,
                     series->SeriesNumber) &&
      SetRecordValue(Lib::dcAccDirGetSeriesDesc(record), AttributeId::SeriesDescription, charSet,
                     series->SeriesDescription);
  if (!set || !target->AddSeriesRow(study, series, true))
    return false;
  return ForEachRecord(Lib::dcAccDirGetLeafList(record),
                       [&](Record* image) { return ReadImage(target, series, image); });
}

bool EtiamDirDataAdapter::ReadImage(PatientDataSet* target, SeriesDataRow* series, Record* record)
{
  InstanceDataRow* instance = target->NewInstanceRow(SOPClass::Unknown);
  if (instance == nullptr)
    return false;
  const char* charSetText = Lib::dcAccDirGetLeafSpecificCharacterSet(record);
  // The leaf's set goes into the adapter's shared character set, not into the row. Clearing first
  // keeps the values of successive leaves from piling up, and a leaf without a set leaves the
  // previous leaf's in force.
  if (!IsEmpty(charSetText)) {
    GetCharacterSet().Clear();
    GetCharacterSet().FromString(StringTrimChar(charSetText, ' '), kValueSeparator);
  }
  if (!SetRecordValue(Lib::dcAccDirGetLeafSOPClassUID(record), AttributeId::SOPClassUID,
                      instance->SOPClass) ||
      !SetRecordValue(Lib::dcAccDirGetLeafInstanceUID(record), AttributeId::SOPInstanceUID,
                      instance->SOPInstanceUID))
    return false;

  // Without a node the leaf is still added, but with no source file, auxiliary text or file meta
  // information.
  if (DCT_Node* node = Lib::dcAccDirGetLeafNode(record)) {
    // The file ID is the record's own value; the path is made here, and only inside the
    // directory's folder, whatever the library would make of it.
    StringDataType fileId;
    ReadNodeValue(node, AttributeId::ReferencedFileID, fileId);
    // A leaf without a file ID is accepted and simply gets no source file.
    if (!fileId.IsNull()) {
      // The ID 77654033\CR1\6154 becomes that chain of folders below the one holding the DICOMDIR,
      // while ..\..\etc\passwd yields no path. The false result then ends the whole read, not just
      // this leaf.
      const auto path = velor::dicom::dicomdir::ReferencedFilePath(
          std::filesystem::path(GetPath()).parent_path(), fileId.GetValue());
      if (!path)
        return false;
      instance->SourceFile.SetValue(path->string());
    }
    // Keeps the ID as recorded, backslashes included, next to the path built from it.
    instance->AuxiliaryText = fileId;
    DicomFileMetaInformationDataType& meta = instance->FileMetaInformation;
    ReadNodeValue(node, AttributeId::ReferencedTransferSyntaxUIDInFile, meta.TransferSyntaxUID);
    ReadNodeValue(node, AttributeId::ReferencedSOPClassUIDInFile, meta.MediaStorageSOPClassUID);
    ReadNodeValue(node, AttributeId::ReferencedSOPInstanceUIDInFile,
                  meta.MediaStorageSOPInstanceUID);
  }
  // The library supplies this number as an integer, so no text conversion is involved, and the
  // value is marked present whatever the number is.
  instance->InstanceNumber.SetValue(Lib::dcAccDirGetLeafInstanceNumber(record));
  instance->InstanceNumber.SetPresent(true);
  // Adding comes last, so a leaf refused above never appears among the instance rows.
  return target->AddInstanceRow(series, instance, true);
}

std::unique_ptr<DataAdapter> NewEtiamDirDataAdapter(const std::string& path)
{
  // A path that names no file still yields an adapter; the failure shows later, when IsDicomDir or
  // OpenDirectory returns false.
  return std::make_unique<EtiamDirDataAdapter>(path);
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
