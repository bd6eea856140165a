#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace VemraDental::DataModule {
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
class InstanceDataRow;
class WStringDataType;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule {

// One value of an insert, bound by position: NULL, text, or a 32- or 64-bit integer.
using SQLiteValue = std::variant<std::monostate, std::string, int32_t, int64_t>;

// A text value as UTF-8; ok turns false when it does not convert (an empty value converts).
std::string Utf8Text(const WStringDataType& value, bool& ok);

// Runs one insert with its values bound by position.
bool ExecuteInsert(SQLite::Database& database, const std::string& sql,
                   const std::vector<SQLiteValue>& values);

// The column values of one insert into one table, over the adapter's open connection (which the
// entity neither opens nor closes). Each table's entity gathers its values from its row; a value
// whose text cannot be converted makes the entity invalid, so nothing wrong is ever stored.
class SQLiteEntity
{
public:
  virtual ~SQLiteEntity() = default;

  bool IsValid() const { return valid_; }
  // Prepares the insert, binds the values, runs it once; the key the database assigned.
  bool Insert(int64_t& key);

protected:
  SQLiteEntity(SQLite::Database& database, const char* insert)
      : database_(database), insert_(insert)
  {
  }
  void Add(SQLiteValue value) { values_.push_back(std::move(value)); }
  void Invalidate() { valid_ = false; }

private:
  SQLite::Database& database_;
  const char* insert_;
  std::vector<SQLiteValue> values_;
  bool valid_ = true;
};

// PatientID, LastName, FirstName, Sex, BirthDate, SSN (always NULL).
class SQLitePatientEntity : public SQLiteEntity
{
public:
  SQLitePatientEntity(SQLite::Database& database, const PatientDataRow& patient);
};

// patient key, UID, Date, StudyID, AccessionNumber (always empty), Description.
class SQLiteStudyEntity : public SQLiteEntity
{
public:
  SQLiteStudyEntity(SQLite::Database& database, int64_t patientKey, const StudyDataRow& study);
};

// study key, UID, Number, Modality, Date, Description.
class SQLiteSeriesEntity : public SQLiteEntity
{
public:
  SQLiteSeriesEntity(SQLite::Database& database, int64_t studyKey, const SeriesDataRow& series);
};

// series key, ManufacturerName, ModelName, InstitutionName, DepartmentName, StationName.
class SQLiteEquipmentEntity : public SQLiteEntity
{
public:
  SQLiteEquipmentEntity(SQLite::Database& database, int64_t seriesKey,
                        const EquipmentDataRow& equipment);
};

// series key, Type (2 presentation state, 1 any other), UID, SOPClassUID, Date, Number,
// SourceFile, TransferSyntaxUID.
class SQLiteInstanceEntity : public SQLiteEntity
{
public:
  SQLiteInstanceEntity(SQLite::Database& database, int64_t seriesKey,
                       const InstanceDataRow& instance);
};

} // namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule
