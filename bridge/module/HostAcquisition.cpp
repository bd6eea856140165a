/*
 * Turns the host's patient record into the input record of an acquisition, runs it and reports the
 * end through window messages. The input record only points to its texts, so the copies taken from
 * the host's fields must outlive the run. The texts stay in the host's encoding until they are
 * traced or handed to a plug-in, and both ways go through the same UTF-8 conversion.
 */
#include "bridge/module/HostAcquisition.h"

#include <cstring>
#include <string>

#include "bridge/module/CPluginAdaptation.h"
#include "foundations/core/EncodedString.h"
#include "foundations/core/TextDecoding.h"
#include "foundations/core/TraceLog.h"
#include "pluginhost/AcquisitionSensorTypeValidation.h"

using namespace velor::core;

namespace velor::bridge {
namespace {

// A host text field: up to its NUL, at most the field's size.
std::string FieldText(const char* field, size_t size)
{
  // A field that is filled to the end has no NUL: 64 used bytes out of 64 give 64 characters. The
  // string adds the terminator that the later c_str() pointers depend on.
  return std::string(field, strnlen(field, size));
}

void TraceText(const char* label, const char* text)
{
  // A null text is traced as NULL, which sets it apart from an empty one. The label also goes to
  // the conversion, so its warnings name the value.
  if (text == nullptr) {
    VX_TRACE(TraceLog::INFORMATION)("%s = NULL", label);
    return;
  }
  const std::string converted = HostTextToUtf8(text, label);
  VX_TRACE(TraceLog::INFORMATION)("%s = %s", label, converted.c_str());
}

void TraceNumber(const char* label, const int32_t* value)
{
  if (value == nullptr)
    VX_TRACE(TraceLog::INFORMATION)("%s = NULL", label);
  else
    VX_TRACE(TraceLog::INFORMATION)("%s = %d", label, *value);
}

void TraceName(const PersonName* name, const char* prefix, const char* nullLabel)
{
  // The order is that of PersonName::parts, which SetPatient and SetStudy also use as the index
  // for the plug-in. The prefix is joined as it is: "Patient" gives "PatientFamilyName".
  static const char* const parts[] = {"FamilyName", "GivenName", "MiddleName", "PrefixName",
                                      "SuffixName"};
  if (name == nullptr) {
    VX_TRACE(TraceLog::INFORMATION)("%s = NULL", nullLabel);
    return;
  }
  for (int i = 0; i < 5; ++i)
    TraceText((std::string(prefix) + parts[i]).c_str(), name->parts[i]);
}

} // namespace

std::string HostTextToUtf8(const char* text, const char* label)
{
  if (text == nullptr)
    return {};
  const std::string codePage = GetSystemCharsetName();
  std::string from = codePage;
  std::string converted;
  TextDecoding decoding = DecodeToUtf8(text, from, converted);
  if (decoding == TextDecoding::NoConverter) {
    // The plug-ins are told the texts are UTF-8: what is not goes no further.
    VX_TRACE(TraceLog::WARNING)
    ("%s: no converter from %s; taken as UTF-8", label, codePage.c_str());
    // The variable follows the encoding really used, so the warning below names UTF-8 and not the
    // code page.
    from = "UTF-8";
    decoding = DecodeToUtf8(text, from, converted);
  }
  // The shortened text is still returned: "Abc" followed by a lone lead byte comes back as "Abc".
  if (decoding != TextDecoding::Whole) {
    VX_TRACE(TraceLog::WARNING)
    ("%s: bytes that do not decode in %s left out (a character cut at the end of the host's "
     "field?)",
     label, from.c_str());
    // The value may be a patient's name or ID: it goes to the debug level only.
    VX_TRACE(TraceLog::DEBUG)("%s as decoded: '%s'", label, converted.c_str());
  }
  return converted;
}

void TraceInputRecord(const SACQUISITION_INPUT_PARAM_V1& input)
{
  VX_TRACE(TraceLog::INFORMATION)("input SACQUISITION_INPUT_PARAM_V1 parameters:");
  TraceName(input.patientName, "Patient", "Patient Name");
  TraceText("Patient ID", input.patientId);
  // The pointer leads to six consecutive numbers, from year to seconds. All six are traced, but
  // SetPatient passes on only the first three.
  if (input.birthDate != nullptr) {
    static const char* const labels[] = {"Patient BirthDate year",    "Patient BirthDate Month",
                                         "Patient BirthDate Day",     "Patient BirthDate Hours",
                                         "Patient BirthDate Minutes", "Patient BirthDate Seconds"};
    for (int i = 0; i < 6; ++i)
      TraceNumber(labels[i], input.birthDate + i);
  } else {
    VX_TRACE(TraceLog::INFORMATION)("Patient BirthDate = NULL");
  }
  TraceNumber("Patient Sex", input.sex);
  TraceText("Accession Number", input.accessionNumber);
  TraceText("Study ID", input.studyId);
  TraceText("Study Instance UID", input.studyInstanceUid);
  TraceText("Study Description", input.studyDescription);
  TraceName(input.referringPhysicianName, "ReferringPhysician ", "ReferringPhysician Name");
  TraceText("Institution Name", input.institutionName);
  TraceText("Institution Address", input.institutionAddress);
  TraceText("Department Name", input.departmentName);
}

int32_t PrepareAcquisition(CPluginAdaptation& adaptation, const SHOST_PATIENT_PARAM* host)
{
  if (host == nullptr)
    return -1;
  VX_TRACE(TraceLog::DEBUG)("CPluginAdaptation::StartAcquisition entry");
  // These copies must stay alive until StartAcquisition returns, because the input record keeps
  // their c_str() pointers.
  const std::string family = FieldText(host->familyName, sizeof host->familyName);
  const std::string given = FieldText(host->givenName, sizeof host->givenName);
  const std::string patientId = FieldText(host->patientId, sizeof host->patientId);
  // The braces set the other name parts to null, which stands for "not given", so they are skipped
  // instead of overwriting the plug-in's values with empty text.
  PersonName name{};
  name.parts[0] = family.c_str();
  name.parts[1] = given.c_str();
  SACQUISITION_INPUT_PARAM_V1 input{};
  // StartAcquisition refuses any version other than 1.
  input.version = 1;
  input.patientName = &name;
  input.patientId = patientId.c_str();
  AcquisitionSensorTypeValidation filter(512, false);
  const bool acquired = adaptation.StartAcquisition(&filter, &input);
  // Once the process exits, the call ends without a word to the host (CPluginAdaptation::Exiting).
  if (CPluginAdaptation::Exiting())
    return -1;
  if (!acquired)
    adaptation.NotifyHost(CPluginAdaptation::HostAcquisitionError, 0,
                          CPluginAdaptation::kErrorNotPrepared);
  if (CPluginAdaptation::Exiting())
    return -1;
  // The closing message follows success and failure alike, so a failed run sends 0x722 and then
  // 0x721.
  adaptation.NotifyHost(CPluginAdaptation::HostAcquisitionMessage, 0, 0);
  // The exit may begin while the host handles the message, and then even a successful run returns
  // -1.
  return acquired && !CPluginAdaptation::Exiting() ? 0 : -1;
}

} // namespace velor::bridge
