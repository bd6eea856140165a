/*
 * Keeps the patient's row in the data set, with the study below it, and moves the patient's id,
 * name, birth date and sex between the host and that row. The row exists from Setup to Release;
 * outside that time calls for the patient return 0. Texts are in the host's character set on one
 * side and UTF-8 on the other, and the device is asked for that set on each call. Calls for
 * objects of another kind go to the study, whose answer is passed back.
 */
#include "acquisition/framework/AcquisitionPatient.h"

#include <cstring>

#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/framework/DataSetRows.h"
#include "acquisition/framework/HostText.h"
#include "acquisition/interface/CapabilityIds.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/text/TextFitting.h"

namespace velor::acquisition {

using namespace VemraDental::DataModule;
using namespace velor::core;

AcquisitionPatient::AcquisitionPatient(ObjectId patientId, ObjectId studyId)
    : patientId_(patientId), study_(studyId)
{
}

AcquisitionPatient::~AcquisitionPatient() = default;

// Releases whatever an earlier call set up, so it may be called again. The study comes last
// because it needs the patient row. The data set stays the property of the device and must outlive
// this setup.
bool AcquisitionPatient::Setup(AcquisitionDevice* device, PatientDataSet* dataSet)
{
  Release();
  dataSet_ = dataSet;
  if (!dataSet_) {
    return false;
  }
  patientRow_ = dataSet_->NewPatientRow();
  if (!patientRow_ || !dataSet_->AddPatientRow(patientRow_, true)) {
    // Cleared so that a later Release does not try to remove a row that never entered the data
    // set.
    patientRow_ = nullptr;
    return false;
  }
  study_.Release();
  return study_.Setup(device, dataSet_, patientRow_);
}

bool AcquisitionPatient::Reset(AcquisitionDevice* device)
{
  if (!dataSet_) {
    return false;
  }
  // Release sets dataSet_ to null, so the pointer is kept here for the Setup that follows.
  PatientDataSet* dataSet = dataSet_;
  Release();
  return Setup(device, dataSet);
}

void AcquisitionPatient::Release()
{
  // The study goes first, while the patient row it was set up with still exists. Both pointers are
  // null afterwards, so a repeated call finds no row to remove.
  study_.Release();
  if (patientRow_) {
    RemoveRowFromDataSet(patientRow_);
  }
  patientRow_ = nullptr;
  dataSet_ = nullptr;
}

int32_t AcquisitionPatient::GetCapability(AcquisitionDevice* device, ObjectId objectId,
                                          int32_t capability, int32_t valueType, void* buffer,
                                          int32_t elementSize, int32_t count)
{
  int32_t result = 0;
  if (!IsKind(objectId, ObjectKind::Patient)) {
    result = study_.GetCapability(objectId, capability, valueType, buffer, elementSize, count);
  }
  // The study's answer leaves here, since an id of another kind is not the patient's own. A
  // patient id other than this one leaves with 0.
  if (objectId != patientId_ || !patientRow_) {
    return result;
  }
  const std::string& charSet = device->GetCharacterSetName();
  if (valueType == ValueType::String) {
    if (capability != Capability::PatientId) {
      return 0;
    }
    CopyTextCut(Utf8ToHostText(patientRow_->PatientID.GetText(Charset::Utf8), charSet),
                static_cast<char*>(buffer), static_cast<size_t>(elementSize));
    // Names and ids of patients stay out of the default trace level.
    VX_TRACE(TraceLog::DEBUG)("Get patient ID");
    return 1;
  }
  if (valueType == ValueType::StringArray && capability == Capability::PatientName) {
    // The index is also the number of the name component, so a larger count would run past the
    // last one. A smaller count is fine: 2 reads components 0 and 1.
    if (count > static_cast<int32_t>(kNameComponentCount)) {
      return 0;
    }
    auto** buffers = static_cast<char**>(buffer);
    int32_t handled = 0;
    for (int32_t i = 0; i < count; ++i) {
      if (!buffers[i]) {
        continue;
      }
      const WStringDataType& component = patientRow_->PatientsName.GetAlphabeticComponent(
          static_cast<PersonNameComponent::Enum>(i));
      // A component without a value is delivered as an empty text and counted like the others.
      const std::string text =
          component.IsNull() ? std::string() : component.GetText(Charset::Utf8);
      CopyTextCut(Utf8ToHostText(text, charSet), buffers[i], static_cast<size_t>(elementSize));
      ++handled;
    }
    return handled;
  }
  return result;
}

int32_t AcquisitionPatient::SetCapability(AcquisitionDevice* device, ObjectId objectId,
                                          int32_t capability, int32_t valueType, void* value,
                                          int32_t elementSize, int32_t count)
{
  int32_t result = 0;
  if (!IsKind(objectId, ObjectKind::Patient)) {
    result =
        study_.SetCapability(device, objectId, capability, valueType, value, elementSize, count);
  }
  if (objectId != patientId_ || !patientRow_) {
    return result;
  }
  const std::string& charSet = device->GetCharacterSetName();
  if (valueType == ValueType::String) {
    if (capability != Capability::PatientId) {
      return 0;
    }
    const std::string text = HostTextToUtf8(static_cast<const char*>(value), charSet, "Patient ID");
    patientRow_->PatientID.SetText(text);
    VX_TRACE(TraceLog::DEBUG)("Set patient ID %s", text.c_str());
    return 1;
  }
  if (valueType == ValueType::StringArray && capability == Capability::PatientName) {
    if (count > static_cast<int32_t>(kNameComponentCount)) {
      return 0;
    }
    auto** texts = static_cast<char**>(value);
    int32_t set = 0;
    for (int32_t i = 0; i < count; ++i) {
      // A null entry leaves its component unchanged and uncounted, whereas an empty string is
      // written to it.
      if (!texts[i]) {
        continue;
      }
      const std::string text = HostTextToUtf8(texts[i], charSet, "Patient's Name");
      patientRow_->PatientsName.AlphabeticComponent(static_cast<PersonNameComponent::Enum>(i))
          .SetText(text);
      VX_TRACE(TraceLog::DEBUG)
      ("Set patient name component %d %s", static_cast<int>(i), text.c_str());
      ++set;
    }
    return set;
  }
  if (capability == Capability::PatientBirthDate && valueType == ValueType::UI4Array &&
      count == static_cast<int32_t>(kBirthDateValueCount)) {
    uint32_t date[3] = {};
    // The three numbers are year, month and day, 12 bytes in all.
    std::memcpy(date, value, sizeof date);
    const date_time birthDate(static_cast<int>(date[0]), static_cast<int>(date[1]),
                              static_cast<int>(date[2]), 0, 0, 0);
    // The ranges are tested on the unsigned numbers, because a huge one may turn negative when
    // cast to int. The calendar test then catches what the ranges let through: 2001, 2, 30 passes
    // them but is no day.
    if (date[0] > 9999 || date[1] > 12 || date[2] > 31 || !IsCalendarDate(birthDate)) {
      // Written empty rather than as a day that does not exist.
      VX_TRACE(TraceLog::ERROR)("Patient birth date refused: no such day; it is left empty");
      VX_TRACE(TraceLog::DEBUG)
      ("Patient birth date as given: %u-%u-%u", date[0], date[1], date[2]);
      // A refused date also wipes one set earlier; the field stays present without a value.
      patientRow_->PatientsBirthDate.Clear();
      patientRow_->PatientsBirthDate.SetPresent(true);
      return 0;
    }
    patientRow_->PatientsBirthDate.SetValue(birthDate);
    return 1;
  }
  if (capability == Capability::PatientSex && valueType == ValueType::UI4) {
    uint32_t sex = 0;
    std::memcpy(&sex, value, sizeof sex);
    patientRow_->PatientsSex = static_cast<Sex::Enum>(sex);
    return 1;
  }
  // For the patient's own id this is still 0: the pair of capability and type is unknown, or the
  // birth date came with the wrong count.
  return result;
}

} // namespace velor::acquisition
