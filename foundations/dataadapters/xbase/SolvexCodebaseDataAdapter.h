// The patients of the older practice software: an xBase table "PATIENTS" in a folder. FillRows
// reads every patient into patient rows; Update and UpdateRow write added, changed and deleted
// patient rows back, giving each new patient an internal number of its own.
#pragma once

#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataConnection.h"

namespace VemraDental::DataModule {
class PatientDataRow;
class WStringDataType;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule {

class SolvexCodebaseDataCommand;

class SolvexCodebaseDataAdapter : public DataAdapter
{
public:
  explicit SolvexCodebaseDataAdapter(const std::string& folder);

  bool FillRows(DataSet* target) override;
  // One patient row by its state: added rows are inserted, modified ones updated, deleted ones
  // deleted; other states need nothing.
  bool UpdateRow(DataRow* row) override;
  bool Update(DataSet* dataSet) override;

  SolvexCodebaseDataConnection& Connection() { return connection_; }
  bool GetClearBeforeFill() const { return clearBeforeFill_; }
  void SetClearBeforeFill(bool clear) { clearBeforeFill_ = clear; }

private:
  bool InsertPatient(PatientDataRow& row);
  bool UpdatePatient(PatientDataRow& row);
  bool DeletePatient(PatientDataRow& row);
  // Files one parameter in the table's group; false (with the adapter's error set to the error)
  // when the member's text can't be had in UTF-8.
  bool AddValue(SolvexCodebaseDataCommand& command, int32_t field, const WStringDataType& value,
                int32_t error);
  // The internal number condition of an update or delete.
  bool AddNumberCondition(SolvexCodebaseDataCommand& command, const WStringDataType& patientId,
                          int32_t error);
  bool Run(SolvexCodebaseDataCommand& command, PatientDataRow& row);

  SolvexCodebaseDataConnection connection_;
  bool clearBeforeFill_ = true;
};

} // namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule
