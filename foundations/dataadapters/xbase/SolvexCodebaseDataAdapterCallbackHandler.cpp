/*
 * Receives the records of the patient select one at a time and adds a patient row for each to the
 * target data set. OnRecord makes the row, looks up each table field by name in the parameter
 * group and passes its text to Fill, which knows the member that belongs to the field. The values
 * have to be taken over during the call, because the select uses the same group again for the next
 * record.
 */
#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapterCallbackHandler.h"

#include "foundations/dataadapters/xbase/CodebasePatientTable.h"
#include "foundations/datamodule/dataset/CorePatientDataSet.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

namespace {
using namespace velor::dataadapters;

void SetText(WStringDataType& member, const std::string& text)
{
  if (!text.empty())
    member.SetText(text);
}

void Fill(PatientDataRow& row, int32_t field, const std::string& text)
{
  switch (field) {
  case PatientFieldNumero:
    SetText(row.PatientID, text);
    break;
  case PatientFieldNom:
    SetText(row.PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName), text);
    break;
  case PatientFieldPrenom:
    SetText(row.PatientsName.AlphabeticComponent(PersonNameComponent::GivenName), text);
    break;
  case PatientFieldDate:
    if (!text.empty())
      row.PatientsBirthDate.Parse(text, DateTimeDataType::Date);
    break;
  case PatientFieldSecu:
    // The test comes before the index here and in the list cases below, so a blank field does not
    // touch the list at all.
    if (!text.empty())
      row.OtherPatientIDs[1].SetText(text);
    break;
  case PatientFieldRue:
  case PatientFieldCode:
  case PatientFieldVille:
    // The three address fields follow each other in the enum, so the offset is the list index: RUE
    // 7 gives 0, CODE 8 gives 1, VILLE 9 gives 2. The telephone numbers work the same way.
    if (!text.empty())
      row.PatientsAddress[static_cast<unsigned>(field - PatientFieldRue)].SetText(text);
    break;
  case PatientFieldTel1:
  case PatientFieldTel2:
    if (!text.empty())
      row.PatientsTelephoneNumbers[static_cast<unsigned>(field - PatientFieldTel1)].SetText(text);
    break;
  case PatientFieldInfo:
    SetText(row.PatientComments, text);
    break;
  case PatientFieldPhoto:
    // Set even for a blank field, which means false and not null.
    row.HasPhoto.SetValue(!text.empty());
    break;
  case PatientFieldExtnum:
    if (!text.empty())
      row.OtherPatientIDs[0].SetText(text);
    break;
  default: // the Kanji names are kept in the table only
    break;
  }
}

} // namespace

bool SolvexCodebaseDataAdapterCallbackHandler::OnRecord(DataCommand::ParameterMap& group)
{
  auto* patients = dynamic_cast<CorePatientDataSet*>(target_);
  PatientDataRow* row = patients ? patients->NewPatientRow() : nullptr;
  if (row == nullptr)
    return false;
  for (int32_t field = 0; field < PatientFieldCount; ++field) {
    const auto found = group.find(PatientFieldName(field));
    // A field the select was not asked for is not in the group, and its member stays as the new
    // row had it.
    if (found != group.end())
      Fill(*row, field, found->second->GetValue());
  }
  return patients->AddPatientRow(row, true);
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
