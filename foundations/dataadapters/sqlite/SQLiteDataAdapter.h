#pragma once

#include <cstdint>
#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/core/SQLiteDatabase.h"

namespace VemraDental::DataModule {
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule {

// Patients and their images in a small relational database file whose schema already exists
// (Patient, Study, Series, Equipment, Instance, Image, PresentationState). Fill reads the
// patients the fill mode and filter choose, one study, series, equipment and instance each;
// WriteInstanceWithParents stores an instance with its parents as new rows, all or nothing.
class SQLiteDataAdapter : public DataAdapter
{
public:
  explicit SQLiteDataAdapter(const std::string& databasePath) : databasePath_(databasePath) {}

  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  bool WriteInstanceWithParents(InstanceDataRow* instance, const std::string& destination,
                                const TransferSyntax::Enum* transferSyntax,
                                const std::vector<int32_t>* removedAttributes) override;

private:
  bool Open(const std::string& path);
  bool ReadPatient(int64_t patientKey, PatientDataSet* target,
                   DataCollection<InstanceDataRow*>& instances, DataFillOptions options);
  bool WriteChain(InstanceDataRow& instance, PatientDataRow& patient, StudyDataRow& study,
                  SeriesDataRow& series, EquipmentDataRow& equipment);

  std::string databasePath_;
  SQLite::Database database_;
  int64_t patientKey_ = 0;
  int64_t studyKey_ = 0;
  int64_t seriesKey_ = 0;
  int64_t equipmentKey_ = 0;
  int64_t instanceKey_ = 0;
};

} // namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule
