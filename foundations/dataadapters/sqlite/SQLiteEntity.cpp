/*
 * Turns dataset rows into prepared inserts, with a list of values in the order of each statement's
 * question marks. A constructor gathers the values and Insert runs the statement, then hands back
 * the row id the database assigned. The study, series, equipment and instance constructors take a
 * parent's key, so the parent must be inserted before the child entity is built. Text that fails
 * to convert to UTF-8 marks the entity invalid during construction, and Insert then refuses it
 * before touching the database.
 */
#include "foundations/dataadapters/sqlite/SQLiteEntity.h"

#include "foundations/core/EncodedString.h"
#include "foundations/core/SQLiteDatabase.h"
#include "foundations/core/SQLitePreparedStmt.h"
#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule {

namespace {

// Dates are stored as DICOM date-time text.
constexpr int kDicomDateTime = 2;

// Numbers that go through here are bound as text: a SeriesNumber of 4 reaches the statement as the
// string "4".
std::string DecimalOf(const NumberDataType<int>& number)
{
  return std::to_string(number.GetValue());
}

} // namespace

// ok is lowered on failure and never raised, so one flag can gather the outcome of several
// conversions. The caller must set it to true first.
std::string Utf8Text(const WStringDataType& value, bool& ok)
{
  // An empty value has no segment to convert.
  std::string text;
  if (!value.GetSegments().empty() && !value.TryGetText(text, Charset::Utf8))
    ok = false;
  return text;
}

namespace {

// Text kept as UTF-8; a value that does not convert leaves the entity invalid.
class Columns
{
public:
  explicit Columns(bool& valid) : valid_(valid) {}
  std::string Text(const WStringDataType& value) { return Utf8Text(value, valid_); }

private:
  // Refers to a flag owned by the constructor that created this helper, so the helper must not
  // outlive it.
  bool& valid_;
};

} // namespace

bool ExecuteInsert(SQLite::Database& database, const std::string& sql,
                   const std::vector<SQLiteValue>& values)
{
  SQLite::PreparedStmt statement = database.prepareStatement(sql);
  if (!statement.isValid())
    return false;
  // SQLite numbers parameters from 1, so values[0] is bound to parameter 1 and values[5] to
  // parameter 6.
  for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
    const SQLiteValue& value = values[static_cast<size_t>(i)];
    const int32_t index = i + 1;
    bool bound = false;
    // get_if gives null unless the variant holds that type, so one branch runs per value. A
    // monostate matches none of the three and falls through to the NULL binding.
    if (const auto* text = std::get_if<std::string>(&value))
      bound = statement.setStringParameter(index, *text);
    else if (const auto* number = std::get_if<int32_t>(&value))
      bound = statement.setIntegerParameter(index, *number);
    else if (const auto* wide = std::get_if<int64_t>(&value))
      bound = statement.setInt64Parameter(index, *wide);
    else
      bound = statement.setNullParameter(index);
    // SQLite reads an unbound parameter as NULL, so going on after a failed bind could store a
    // NULL in place of the value.
    if (!bound)
      return false;
  }
  // execute needs somewhere to put the change count, but the result rests on its return value
  // alone.
  int32_t changes = 0;
  return statement.execute(changes);
}

bool SQLiteEntity::Insert(int64_t& key)
{
  // Cleared first, so a refused or failed insert cannot leave an earlier key in the caller's
  // variable.
  key = 0;
  if (!valid_ || !ExecuteInsert(database_, insert_, values_))
    return false;
  // SQLite keeps this id per connection and replaces it at the next insert, so it is read straight
  // after this one.
  key = database_.lastInsertRowId();
  return true;
}

// The statement names no columns, so the values must follow the table's own column order. The
// leading NULL leaves the key to the database, datetime('now') stamps the row in UTC, and the six
// Add calls fill the six question marks.
SQLitePatientEntity::SQLitePatientEntity(SQLite::Database& database, const PatientDataRow& patient)
    : SQLiteEntity(database,
                   "insert into patient values (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);")
{
  // The base class keeps its own flag private, so conversions report to this local one and
  // Invalidate passes a failure on at the end.
  bool valid = true;
  Columns columns(valid);
  Add(columns.Text(patient.PatientID));
  Add(columns.Text(patient.PatientsName.GetAlphabeticComponent(PersonNameComponent::FamilyName)));
  Add(columns.Text(patient.PatientsName.GetAlphabeticComponent(PersonNameComponent::GivenName)));
  Add(patient.PatientsSex.ToString());
  Add(patient.PatientsBirthDate.Format(kDicomDateTime));
  Add(std::monostate{});
  if (!valid)
    Invalidate();
}

SQLiteStudyEntity::SQLiteStudyEntity(SQLite::Database& database, int64_t patientKey,
                                     const StudyDataRow& study)
    : SQLiteEntity(database, "insert into study values (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);")
{
  bool valid = true;
  Columns columns(valid);
  Add(patientKey);
  Add(study.StudyInstanceUID.ToString());
  Add(study.StudyDate.Format(kDicomDateTime));
  Add(columns.Text(study.StudyID));
  // Empty text rather than NULL, which holds the column's place without reading the row's
  // AccessionNumber.
  Add(std::string());
  Add(columns.Text(study.StudyDescription));
  if (!valid)
    Invalidate();
}

SQLiteSeriesEntity::SQLiteSeriesEntity(SQLite::Database& database, int64_t studyKey,
                                       const SeriesDataRow& series)
    : SQLiteEntity(database, "insert into series values (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);")
{
  bool valid = true;
  Columns columns(valid);
  Add(studyKey);
  Add(series.SeriesInstanceUID.ToString());
  Add(DecimalOf(series.SeriesNumber));
  Add(series.Modality.ToString());
  Add(series.SeriesDateTime.Format(kDicomDateTime));
  Add(columns.Text(series.SeriesDescription));
  if (!valid)
    Invalidate();
}

// Equipment hangs from the series, as instances do, so an instance insert needs no equipment key.
SQLiteEquipmentEntity::SQLiteEquipmentEntity(SQLite::Database& database, int64_t seriesKey,
                                             const EquipmentDataRow& equipment)
    : SQLiteEntity(database,
                   "insert into equipment values (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);")
{
  bool valid = true;
  Columns columns(valid);
  Add(seriesKey);
  Add(columns.Text(equipment.Manufacturer));
  Add(columns.Text(equipment.ManufacturersModelName));
  Add(columns.Text(equipment.InstitutionName));
  Add(columns.Text(equipment.InstitutionalDepartmentName));
  Add(columns.Text(equipment.StationName));
  if (!valid)
    Invalidate();
}

// None of these values goes through Columns, so construction never invalidates this entity. Eight
// Add calls match the eight question marks.
SQLiteInstanceEntity::SQLiteInstanceEntity(SQLite::Database& database, int64_t seriesKey,
                                           const InstanceDataRow& instance)
    : SQLiteEntity(database,
                   "insert into instance values (NULL, datetime('now'), ?, ?, ?, ?, ?, ?, ?, ?);")
{
  Add(seriesKey);
  Add(int32_t{instance.GetRowType() == DataRowTypeGrayscalePresentationState ? 2 : 1});
  Add(instance.SOPInstanceUID.ToString());
  Add(instance.SOPClass.ToString());
  Add(instance.InstanceCreationDateTime.Format(kDicomDateTime));
  Add(DecimalOf(instance.InstanceNumber));
  Add(instance.SourceFile.ToString());
  Add(instance.FileMetaInformation.TransferSyntaxUID.ToString());
}

} // namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule
