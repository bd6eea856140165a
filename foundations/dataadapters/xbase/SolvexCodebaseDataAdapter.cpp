/*
 * Moves patients between the in-memory data set and the PATIENTS table by building one command per
 * operation and running it on the adapter's single connection. Filling names the fields to read as
 * empty parameters and lets a callback handler turn each record into a row. Writing goes from
 * Update to UpdateRow, which picks insert, update or delete by row state. A row's changes are
 * accepted only after its command has succeeded; when a command fails, its error is copied into
 * the adapter for the caller to read.
 */
#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapter.h"

#include <memory>
#include <vector>

#include "foundations/core/EncodedString.h"
#include "foundations/dataadapters/xbase/CodebaseDataCommandParameter.h"
#include "foundations/dataadapters/xbase/CodebasePatientTable.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapterCallbackHandler.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataCommand.h"
#include "foundations/datamodule/dataset/CorePatientDataSet.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

namespace {
using namespace velor::dataadapters;
using namespace velor::core;

const char* const kTableName = "PATIENTS";

// The member texts written for a patient, with the error of each field when its text can't be
// had (insert's code, update's code).
struct MemberText
{
  int32_t field;
  // Borrowed from the row, so the list must not be used after the row is gone.
  const WStringDataType* value;
  int32_t insertError;
  int32_t updateError;
};

// Covers the fields that come from text members. The birth date and the photo flag are not texts,
// so the callers add them; the Kanji names are not listed, so neither an insert nor an update from
// here carries them. EXTNUM is entry 0 and SECU entry 1 of OtherPatientIDs, the same places the
// callback handler fills when reading.
std::vector<MemberText> MemberTexts(const PatientDataRow& row)
{
  return {
      {PatientFieldNom, &row.PatientsName.GetAlphabeticComponent(PersonNameComponent::FamilyName),
       27, 53},
      {PatientFieldPrenom, &row.PatientsName.GetAlphabeticComponent(PersonNameComponent::GivenName),
       28, 54},
      {PatientFieldSecu, &row.OtherPatientIDs.GetValueAt(1), 32, 58},
      {PatientFieldRue, &row.PatientsAddress.GetValueAt(0), 33, 59},
      {PatientFieldCode, &row.PatientsAddress.GetValueAt(1), 34, 60},
      {PatientFieldVille, &row.PatientsAddress.GetValueAt(2), 35, 61},
      {PatientFieldTel1, &row.PatientsTelephoneNumbers.GetValueAt(0), 36, 62},
      {PatientFieldTel2, &row.PatientsTelephoneNumbers.GetValueAt(1), 37, 63},
      {PatientFieldInfo, &row.PatientComments, 38, 64},
      // An update drops the external number, so its text can't fail one.
      {PatientFieldExtnum, &row.OtherPatientIDs.GetValueAt(0), 40, 0},
  };
}

std::unique_ptr<CodebaseDataCommandParameter> Parameter(int32_t field, const std::string& value)
{
  // The last argument is true just for INFO, the table's one memo field (type M).
  return std::make_unique<CodebaseDataCommandParameter>(kTableName, PatientFieldName(field), value,
                                                        field == PatientFieldInfo);
}

} // namespace

SolvexCodebaseDataAdapter::SolvexCodebaseDataAdapter(const std::string& folder)
    : connection_(folder, kTableName, false)
{
}

bool SolvexCodebaseDataAdapter::FillRows(DataSet* target)
{
  if (clearBeforeFill_ && target != nullptr)
    target->Clear();
  GetError().Clear();
  if (target == nullptr || target->GetKind() != DataSetKindPatient)
    return false;
  // The flag is on only while the select runs and is taken back on failure too, so rows added
  // later are not affected by it.
  target->LoadAsUnchanged = true;
  SolvexCodebaseDataAdapterCallbackHandler handler(kTableName, target);
  SolvexCodebaseDataCommand select(DataCommandKind::Select);
  select.SetTarget(target);
  select.SetRecordHandler(&handler);
  // The names tell the select which fields to read; the empty values are replaced for each record.
  // No condition is added, so every patient in the table is read.
  for (int32_t field = 0; field < PatientFieldCount; ++field)
    select.AddParameter(Parameter(field, std::string()));
  const bool ok = select.Execute(&connection_);
  if (!ok)
    GetError().CopyFrom(select.GetError());
  target->LoadAsUnchanged = false;
  return ok;
}

bool SolvexCodebaseDataAdapter::Update(DataSet* dataSet)
{
  auto* patients = dynamic_cast<CorePatientDataSet*>(dataSet);
  if (patients == nullptr || dataSet->GetKind() != DataSetKindPatient)
    return false;
  DataCollection<DataRow*> rows;
  if (!patients->GetPatientRows(rows))
    return false;
  bool ok = true;
  // Stops at the first row that fails. Rows before it are already stored and accepted, and those
  // after it are not touched, so a second call goes on with what is left.
  for (DataRow* row = rows.GetFirst(); row != nullptr && ok; row = rows.GetNext())
    ok = UpdateRow(row);
  return ok;
}

bool SolvexCodebaseDataAdapter::UpdateRow(DataRow* row)
{
  auto* patient = dynamic_cast<PatientDataRow*>(row);
  if (patient == nullptr || !row->IsKind(DataRowKindPatient))
    return false;
  switch (row->GetRowState()) {
  case DataRowStateAdded:
    return InsertPatient(*patient);
  case DataRowStateModified:
    return UpdatePatient(*patient);
  case DataRowStateDeleted:
    return DeletePatient(*patient);
  default:
    return true;
  }
}

bool SolvexCodebaseDataAdapter::AddValue(SolvexCodebaseDataCommand& command, int32_t field,
                                         const WStringDataType& value, int32_t error)
{
  // A null member is filed as empty text and is no failure. A text that can't be had stops the
  // command with the given code, except when that code is 0: then the parameter is filed all the
  // same, as for EXTNUM in an update.
  std::string text;
  if (!value.IsNull() && !value.TryGetText(text, Charset::Utf8) && error != 0) {
    GetError().Set(error, 0, DataAdapterErrorText(error));
    return false;
  }
  command.AddParameter(Parameter(field, text));
  return true;
}

bool SolvexCodebaseDataAdapter::AddNumberCondition(SolvexCodebaseDataCommand& command,
                                                   const WStringDataType& patientId, int32_t error)
{
  std::string text;
  if (!patientId.TryGetText(text, Charset::Utf8)) {
    GetError().Set(error, 0, DataAdapterErrorText(error));
    return false;
  }
  // A condition and not a parameter: the number picks the record and is not a value to store.
  command.AddCondition(Parameter(PatientFieldNumero, text));
  return true;
}

// Shared by update and delete. An insert can't use it, since it has to copy the new numbers into
// the row before the row is accepted.
bool SolvexCodebaseDataAdapter::Run(SolvexCodebaseDataCommand& command, PatientDataRow& row)
{
  if (!command.Execute(&connection_)) {
    GetError().CopyFrom(command.GetError());
    return false;
  }
  row.AcceptChanges();
  return true;
}

bool SolvexCodebaseDataAdapter::InsertPatient(PatientDataRow& row)
{
  GetError().Clear();
  SolvexCodebaseDataCommand insert(DataCommandKind::Insert);
  // Null members are left out here, not sent as empty text. The command's insert rules then refuse
  // a missing family or given name with 27 or 28 and accept the absence of the optional fields.
  for (const MemberText& member : MemberTexts(row))
    if (!member.value->IsNull() &&
        !AddValue(insert, member.field, *member.value, member.insertError))
      return false;
  if (!row.PatientsBirthDate.IsNull())
    insert.AddParameter(
        Parameter(PatientFieldDate, row.PatientsBirthDate.Format(DateTimeDataType::Date)));
  // "B" marks a photo and a blank means none; on reading, the blank is trimmed away and gives
  // false.
  if (!row.HasPhoto.IsNull())
    insert.AddParameter(Parameter(PatientFieldPhoto, row.HasPhoto.GetValue() ? "B" : " "));

  if (!insert.Execute(&connection_)) {
    GetError().CopyFrom(insert.GetError());
    return false;
  }
  // The command puts the new internal number into its own NUMERO parameter, and into EXTNUM when
  // that was blank, so both are read back from there after the insert.
  const DataCommandParameter* numero =
      insert.FindParameter(kTableName, PatientFieldName(PatientFieldNumero));
  const DataCommandParameter* extnum =
      insert.FindParameter(kTableName, PatientFieldName(PatientFieldExtnum));
  if (numero == nullptr)
    return false;
  // An external number the row already has is kept. Otherwise the row takes the one the command
  // filled in, which equals the internal number: a patient stored as D0000042 gets D0000042 in
  // both places.
  if (row.OtherPatientIDs.GetValueAt(0).IsNull() && extnum != nullptr)
    row.OtherPatientIDs[0].SetText(extnum->GetValue());
  row.PatientID.SetText(numero->GetValue());
  row.AcceptChanges();
  return true;
}

bool SolvexCodebaseDataAdapter::UpdatePatient(PatientDataRow& row)
{
  GetError().Clear();
  if (row.PatientID.IsNull())
    return false;
  SolvexCodebaseDataCommand update(DataCommandKind::Update);
  if (!AddNumberCondition(update, row.PatientID, 52))
    return false;
  // Unlike an insert, an update files null members too, as empty text, so that a member cleared in
  // the row reaches the command. For the family and given name the update rules refuse the empty
  // text with 53 and 54.
  for (const MemberText& member : MemberTexts(row))
    if (!AddValue(update, member.field, *member.value, member.updateError))
      return false;
  // A null birth date goes as empty text, which the command's date rule refuses with 55.
  update.AddParameter(
      Parameter(PatientFieldDate, row.PatientsBirthDate.IsNull()
                                      ? std::string()
                                      : row.PatientsBirthDate.Format(DateTimeDataType::Date)));
  update.AddParameter(
      Parameter(PatientFieldPhoto, !row.HasPhoto.IsNull() && row.HasPhoto.GetValue() ? "B" : ""));
  return Run(update, row);
}

bool SolvexCodebaseDataAdapter::DeletePatient(PatientDataRow& row)
{
  GetError().Clear();
  if (row.PatientID.IsNull())
    return false;
  // A delete carries no parameters, just the number condition.
  SolvexCodebaseDataCommand remove(DataCommandKind::Delete);
  if (!AddNumberCondition(remove, row.PatientID, 50))
    return false;
  return Run(remove, row);
}

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
