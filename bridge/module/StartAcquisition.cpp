// CPluginAdaptation::StartAcquisition: the host's values into the plug-in's objects, then one
// acquisition.
#include <functional>
#include <string>

#include "bridge/module/CPluginAdaptation.h"
#include "bridge/module/HostAcquisition.h"
#include "foundations/core/TraceLog.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/AutoLockDeviceManager.h"
#include "pluginhost/CAutoLockList.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/IPatient.h"
#include "pluginhost/IStudy.h"

using namespace velor::pluginhost;

namespace {

using velor::bridge::HostTextToUtf8;

// The plug-ins are told the host's texts are Unicode: each text goes over as UTF-8, converted
// from the system's ANSI code page the host writes in.
bool SetText(const char* text, const char* label,
             const std::function<bool(const std::string&)>& setter)
{
  // A null text counts as success and leaves the plug-in's value alone. During the exit the result
  // is false without a call to the setter, so callers must check Exiting before they take false
  // for a refusal.
  return text == nullptr || (!CPluginAdaptation::Exiting() && setter(HostTextToUtf8(text, label)));
}

bool SetPatient(IPatient& patient, const SACQUISITION_INPUT_PARAM_V1& input)
{
  // A refusal is remembered and the remaining values are still tried. The birth date is the
  // exception and does not affect the result; it counts as absent when year, month or day is 0, so
  // 1970, 0, 12 is not passed on.
  bool ok = true;
  if (input.patientName != nullptr) {
    for (int32_t i = 0; i < 5; ++i) {
      const char* part = input.patientName->parts[i];
      if (part != nullptr && !SetText(part, "Patient's Name",
                                      [&](const std::string& t) { return patient.SetName(i, t); }))
        ok = false;
    }
  }
  if (!SetText(input.patientId, "Patient ID",
               [&](const std::string& t) { return patient.SetPatientId(t); }))
    ok = false;
  // A birth date the plug-in refuses (no such day) is left empty; the acquisition goes on.
  if (input.birthDate != nullptr && input.birthDate[0] != 0 && input.birthDate[1] != 0 &&
      input.birthDate[2] != 0 && !CPluginAdaptation::Exiting() &&
      !patient.SetBirthDate(static_cast<uint16_t>(input.birthDate[0]),
                            static_cast<uint16_t>(input.birthDate[1]),
                            static_cast<uint16_t>(input.birthDate[2])) &&
      !CPluginAdaptation::Exiting())
    VX_TRACE(TraceLog::ERROR)("Patient birth date refused by the plug-in: left empty");
  // Unlike the birth date, a refused sex fails the whole patient, and StartAcquisition then skips
  // the device.
  if (input.sex != nullptr && !patient.SetSex(static_cast<uint32_t>(*input.sex)))
    ok = false;
  return ok;
}

bool SetStudy(IStudy& study, const SACQUISITION_INPUT_PARAM_V1& input)
{
  // As in SetPatient, one refusal does not stop the other values. Only the study instance UID can
  // be refused without failing the study.
  bool ok = true;
  if (!SetText(input.accessionNumber, "Accession Number",
               [&](const std::string& t) { return study.SetAccessionNumber(t); }))
    ok = false;
  if (!SetText(input.studyDescription, "Study Description",
               [&](const std::string& t) { return study.SetStudyDescription(t); }))
    ok = false;
  if (!SetText(input.studyId, "Study ID",
               [&](const std::string& t) { return study.SetStudyId(t); }))
    ok = false;
  // A refused study instance UID (not a valid UID) leaves the plug-in's own.
  if (!SetText(input.studyInstanceUid, "Study Instance UID",
               [&](const std::string& t) { return study.SetStudyInstanceUid(t); }) &&
      !CPluginAdaptation::Exiting())
    VX_TRACE(TraceLog::ERROR)("Study Instance UID refused by the plug-in: its own UID is kept");
  // Both the whole name and any single part may be null, and what is null is left untouched in the
  // plug-in.
  if (input.referringPhysicianName != nullptr) {
    for (int32_t i = 0; i < 5; ++i) {
      const char* part = input.referringPhysicianName->parts[i];
      if (part != nullptr &&
          !SetText(part, "Referring Physician's Name",
                   [&](const std::string& t) { return study.SetReferringPhysicianName(i, t); }))
        ok = false;
    }
  }
  return ok;
}

bool SetDevice(IDevice& device, const SACQUISITION_INPUT_PARAM_V1& input)
{
  // A refused text here also makes StartAcquisition pass over the device, while missing texts
  // count as success.
  bool ok = true;
  if (!SetText(input.institutionName, "Institution Name",
               [&](const std::string& t) { return device.SetInstitutionName(t); }))
    ok = false;
  if (!SetText(input.institutionAddress, "Institution Address",
               [&](const std::string& t) { return device.SetInstitutionAddress(t); }))
    ok = false;
  if (!SetText(input.departmentName, "Institutional Department Name",
               [&](const std::string& t) { return device.SetDepartmentName(t); }))
    ok = false;
  return ok;
}

} // namespace

bool CPluginAdaptation::StartAcquisition(AcquisitionParametersValidation* filter,
                                         const SACQUISITION_INPUT_PARAM_V1* input)
{
  VX_TRACE(TraceLog::DEBUG)("CPluginAdaptation::StartAcquisition entry");
  if (input == nullptr)
    return false;
  // The version is checked before any other field is read, since the layout is known only for
  // version 1. The tracing below already reads the whole record.
  if (input->version != 1) {
    VX_TRACE(TraceLog::ERROR)("SACQUISITION_INPUT_PARAM_V1 input parameters not valid");
    return false;
  }
  velor::bridge::TraceInputRecord(*input);

  AutoLockDeviceManager lock;
  // The loop runs over a copy, so plug-in calls that change the device list do not disturb it.
  const DeviceList devices = GetDevices();
  for (DevicePlugin* device : devices) {
    AutoAddRef_IDMCountRefBase hold(device);
    CAutoLockList deviceLock(device);
    // The encoding is announced before the first text is written, so the plug-in knows it when the
    // values arrive.
    device->SetText1000D("Unicode");
    device->SetCharacterSetName("unicode");
    if (Exiting())
      return false;

    IPatient* patient = device->GetPatient();
    if (patient == nullptr) {
      VX_TRACE(TraceLog::ERROR)("Failed to retrieve IPatient interface");
      continue;
    }
    {
      // The block gives the patient reference back before the study is fetched, also when continue
      // or return leaves it early.
      AutoAddRef_IDMCountRefBase holdPatient(patient);
      const bool set = SetPatient(*patient, *input);
      // This test has to come before the one on set: at exit SetText returns false without asking
      // the plug-in, and that must not be traced as a refusal.
      if (Exiting())
        return false;
      if (!set) {
        VX_TRACE(TraceLog::ERROR)("Failed to set value in IPatient interface");
        continue;
      }
    }
    IStudy* study = device->GetStudy();
    if (study == nullptr) {
      VX_TRACE(TraceLog::ERROR)("Failed to retrieve IStudy interface");
      continue;
    }
    {
      AutoAddRef_IDMCountRefBase holdStudy(study);
      const bool set = SetStudy(*study, *input);
      if (Exiting())
        return false;
      // Moving on to the next device undoes nothing: the patient values already written stay in
      // this one.
      if (!set) {
        VX_TRACE(TraceLog::ERROR)("Failed to set value in IStudy interface");
        continue;
      }
    }
    const bool set = SetDevice(*device, *input);
    if (Exiting())
      return false;
    if (!set) {
      VX_TRACE(TraceLog::ERROR)("Failed to set value in IDevice interface");
      continue;
    }
    // The caller's filter decides which acquisition fits. A device without a match is passed over
    // silently, with its values already set.
    IAcquisition* acquisition = FindAcquisition(device, filter);
    if (Exiting())
      return false;
    if (acquisition == nullptr)
      continue;
    AutoAddRef_IDMCountRefBase holdAcquisition(acquisition);
    // The first device with a matching acquisition settles the result. If the first of two devices
    // refuses the patient, the second is tried; if the first one's Acquire returns false, the
    // second is not.
    return acquisition->Acquire();
  }
  // Reached when there is no device or each one was passed over. PrepareAcquisition reports this
  // to the host like a failed run.
  return false;
}
