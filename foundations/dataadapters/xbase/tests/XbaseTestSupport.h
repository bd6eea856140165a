// What the patient table tests share: a table in a temporary system root, rows made in a patient
// data set, and the records as the table engine sees them.
#pragma once

#include <string>
#include <vector>

#include "foundations/dataadapters/xbase/CodebaseDataCommandParameter.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "platform/xbase/Table.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test {

struct PatientValues
{
  std::string nom;
  std::string prenom;
  std::string birthDate; // YYYYMMDD, empty for none
  std::string extnum;    // empty for none
  std::string info;      // empty for none
};

class PatientTable
{
public:
  std::string Folder() const { return root_.File("cabinet"); }
  std::string DbfPath() const { return root_.File("cabinet/PATIENTS.dbf"); }

  // Creates the empty table in the folder.
  bool Create()
  {
    std::filesystem::create_directories(Folder());
    SolvexCodebaseDataConnection connection(Folder(), "PATIENTS", false);
    return connection.CreateTable();
  }

  // The records of the table file, live and deleted, field name -> text (trailing blanks kept).
  std::vector<std::string> Column(const std::string& field, bool withDeleted = false) const
  {
    std::vector<std::string> values;
    xbase::Engine engine;
    std::unique_ptr<xbase::Table> table = xbase::Table::Open(engine, DbfPath());
    if (!table)
      return values;
    table->Select("");
    for (int code = table->Top(); code == xbase::kSuccess; code = table->Skip(1)) {
      if (table->Deleted() && !withDeleted)
        continue;
      std::string text = xbase::Field::Init(*table, field)->Text().value_or("?");
      values.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return values;
  }

  // Appends a record straight through the engine (for contents the adapter would never write).
  bool AppendRaw(const std::vector<std::pair<std::string, std::string>>& values)
  {
    xbase::Engine engine;
    engine.SetAccessMode(xbase::Access::Exclusive);
    std::unique_ptr<xbase::Table> table = xbase::Table::Open(engine, DbfPath());
    if (!table || table->AppendStart() != xbase::kSuccess)
      return false;
    table->Blank();
    for (const auto& [name, value] : values)
      if (xbase::Field::Init(*table, name)->Assign(value) != xbase::kSuccess)
        return false;
    return table->Append() == xbase::kSuccess && table->Close() == xbase::kSuccess;
  }

  static PatientDataRow* AddRow(PatientDataSet& set, const PatientValues& values)
  {
    PatientDataRow* row = set.NewPatientRow();
    row->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText(values.nom);
    row->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText(values.prenom);
    if (!values.birthDate.empty())
      row->PatientsBirthDate.Parse(values.birthDate, DateTimeDataType::Date);
    if (!values.extnum.empty())
      row->OtherPatientIDs[0].SetText(values.extnum);
    if (!values.info.empty())
      row->PatientComments.SetText(values.info);
    set.AddPatientRow(row, false);
    return row;
  }

  static std::string Text(const WStringDataType& value)
  {
    return value.IsNull() ? std::string("<null>") : value.GetText(velor::core::Charset::Utf8);
  }
  static std::string FamilyName(const PatientDataRow& row)
  {
    return Text(row.PatientsName.GetAlphabeticComponent(PersonNameComponent::FamilyName));
  }

  static std::vector<PatientDataRow*> Rows(PatientDataSet& set)
  {
    DataCollection<DataRow*> rows;
    set.GetPatientRows(rows);
    std::vector<PatientDataRow*> patients;
    for (DataRow* row = rows.GetFirst(); row != nullptr; row = rows.GetNext())
      patients.push_back(dynamic_cast<PatientDataRow*>(row));
    return patients;
  }

private:
  velor::testing::TempSystemRoot root_;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule::test
