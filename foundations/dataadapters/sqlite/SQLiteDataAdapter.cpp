/*
 * Reads patients with their study, series, equipment and instance from a SQLite database into a
 * data set, and writes one instance with its parents as new rows. Fill turns the fill mode into a
 * patient search, and ReadPatient builds and merges a chain of rows for each key it is given.
 * WriteInstanceWithParents copies the chain out of its data set and lets WriteChain insert it
 * within one transaction. Both directions share the connection database_, which Open prepares at
 * the start of the work and the caller closes at the end, so queries, statements and transactions
 * must be gone by then.
 */
#include "foundations/dataadapters/sqlite/SQLiteDataAdapter.h"

#include <cstdio>
#include <memory>

#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"
#include "foundations/core/SQLitePreparedStmt.h"
#include "foundations/core/SQLiteQuery.h"
#include "foundations/core/StringUtils.h"
#include "foundations/dataadapters/sqlite/SQLiteEntity.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule {

namespace {

// 100000 ms, so a statement waits up to 100 seconds for another connection's lock before it fails.
constexpr int32_t kBusyTimeoutMs = 100000;

// The joins from a patient down to its instances.
constexpr const char* kToStudy = " FROM Patient JOIN Study ON Patient.PatientPK = Study.PatientFK";
// Continues kToStudy and is valid only after it, since it refers to the Study table joined there.
constexpr const char* kToSeries = " JOIN Series ON Study.StudyPK = Series.StudyFK";

// A filter text matched as a prefix. A "%" or "_" the user types acts as LIKE's wildcard, as
// the search has always allowed; the text stays a bound parameter, so a quote is just a quote.
std::string PrefixPattern(const std::string& text)
{
  // "Smi" becomes "Smi%", which finds Smith and Smiley. An empty filter text becomes "%" and
  // matches every value that is not NULL.
  return text + "%";
}

// The condition of each search mode over Patient (and Study for mode 6), and its patterns.
struct Search
{
  // Everything after the selected columns, with a leading space, so that Fill can put either a
  // count or the key column in front and be sure both selects search alike.
  std::string from;
  // One pattern for each "?" in from, in the same order.
  std::vector<std::string> patterns;
};

// Answers false for a mode without a search and leaves the argument as it was. Mode 1, which reads
// all patients, is not handled here; Fill checks for it first.
bool SearchOf(int32_t mode, const DataFilter& filter, Search& search)
{
  const std::string like = " LIKE ?";
  switch (mode) {
  case 3:
    search = {" FROM Patient WHERE LastName" + like, {PrefixPattern(filter.LastName)}};
    return true;
  case 4:
    // Two conditions, so the order counts: the first name is bound to the first "?", the last name
    // to the second.
    search = {" FROM Patient WHERE FirstName" + like + " AND LastName" + like,
              {PrefixPattern(filter.FirstName), PrefixPattern(filter.LastName)}};
    return true;
  case 5:
    search = {" FROM Patient WHERE BirthDate" + like, {PrefixPattern(filter.BirthDate)}};
    return true;
  case 6:
    // The only search that joins another table, so a patient can come up once for each matching
    // study.
    search = {std::string(kToStudy) + " WHERE Study.StudyID" + like,
              {PrefixPattern(filter.StudyID)}};
    return true;
  default:
    return false;
  }
}

// A select with bound parameters whose first row (if any) is in `query`; false when it fails.
class BoundSelect
{
public:
  BoundSelect(SQLite::Database& database, const std::string& sql)
      : statement_(database.prepareStatement(sql))
  {
  }
  // Binds the texts in order and fails if the statement did not compile or a text cannot be bound.
  // A select that runs but finds nothing still succeeds, with the query at its end.
  bool Run(const std::vector<std::string>& texts, SQLite::Query& query)
  {
    if (!statement_.isValid())
      return false;
    for (int32_t i = 0; i < static_cast<int32_t>(texts.size()); ++i) {
      // SQLite counts parameters from 1, so texts[0] goes to parameter 1.
      if (!statement_.setStringParameter(i + 1, texts[static_cast<size_t>(i)]))
        return false;
    }
    return statement_.executeQuery(query);
  }
  // For the selects with a single "?", which takes a primary key.
  bool Run(int64_t key, SQLite::Query& query)
  {
    return statement_.isValid() && statement_.setInt64Parameter(1, key) &&
           statement_.executeQuery(query);
  }

private:
  SQLite::PreparedStmt statement_;
};

// Column texts of the first result row, or empty texts when the select gave none.
std::string Text(SQLite::Query& query, int32_t column)
{
  // Reading a column past the end is avoided here, so callers can fill a row from a select without
  // a result and get empty attributes.
  return query.isAtEnd() ? std::string() : query.getStringValue(column);
}

int32_t Number(const std::string& text)
{
  // Starting from 0 gives a defined number when StringToInt stores nothing.
  int32_t value = 0;
  StringToInt(text, value);
  return value;
}

void SetDateTime(DateTimeDataType& value, const std::string& text)
{
  // An empty column is not parsed, so the date keeps the state it had in the new row.
  if (!text.empty())
    value.ParseDateTime(text);
}

// A transaction that rolls back unless committed.
class Transaction
{
public:
  // IMMEDIATE takes the write lock at once, not at the first insert, so waiting for other writers
  // happens before any work is done. If it fails, the transaction is inactive and the destructor
  // has nothing to undo.
  explicit Transaction(SQLite::Database& database) : database_(database)
  {
    active_ = Execute("BEGIN IMMEDIATE;");
  }
  // Undoes the inserts on every way out without a successful commit. It uses the connection, so
  // the object must be destroyed before the database is closed.
  ~Transaction()
  {
    if (active_)
      Execute("ROLLBACK;");
  }
  bool IsActive() const { return active_; }
  bool Commit()
  {
    // A failed COMMIT leaves the transaction active, so the destructor still rolls it back.
    active_ = !Execute("COMMIT;");
    return !active_;
  }

private:
  bool Execute(const char* sql)
  {
    SQLite::PreparedStmt statement = database_.prepareStatement(sql);
    int32_t changes = 0;
    return statement.isValid() && statement.execute(changes);
  }

  // Only a reference: the database must outlive the transaction.
  SQLite::Database& database_;
  bool active_ = false;
};

} // namespace

// Used by both reading and writing, each with its own path. An earlier connection is closed first,
// so that the new file name is the one opened.
bool SQLiteDataAdapter::Open(const std::string& path)
{
  if (database_.isOpen())
    database_.close();
  database_.setFileName(path);
  if (!database_.open())
    return false;
  database_.setBusyTimeout(kBusyTimeoutMs);
  return true;
}

// Mode 1 reads every patient; modes 3 to 6 read the first patient the search finds. Finding none
// is a failure, as is a key of 0. Row alignment, interleave and the other unnamed arguments have
// no effect on this adapter.
bool SQLiteDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                             DataFillOptions* options, int32_t&, int32_t&, int32_t&, int32_t&)
{
  const int32_t mode = GetFillMode();
  Search search;
  // Mode and target are checked before the file is opened, so these refusals need no close.
  if (target == nullptr || (mode != 1 && !SearchOf(mode, GetFilter(), search)))
    return false;
  if (!Open(databasePath_))
    return false;
  const DataFillOptions fillOptions = options ? *options : 0;

  bool ok = false;
  if (mode == 1) {
    SQLite::Query keys;
    // The count comes first because an empty Patient table has to answer false; the loop alone
    // would run zero times and leave ok true.
    ok = database_.executeScalarQuery("SELECT count(*) FROM Patient;") > 0 &&
         database_.executeQuery("SELECT PatientPK FROM Patient;", keys);
    for (; ok && !keys.isAtEnd(); keys.nextRecord()) {
      const int64_t key = keys.getInt64Value(0);
      // The first patient that cannot be read ends the loop. Patients merged before it remain in
      // the target.
      ok = key != 0 && ReadPatient(key, target, instances, fillOptions);
    }
  } else {
    // A query reads its statement: each select stays alive while its rows are read.
    BoundSelect countSelect(database_, "SELECT count(*)" + search.from + ";");
    BoundSelect keySelect(database_, "SELECT Patient.PatientPK" + search.from + ";");
    SQLite::Query count;
    SQLite::Query keys;
    // Both selects are bound to the same patterns. The second runs only if the first counted at
    // least one match.
    ok = countSelect.Run(search.patterns, count) && !count.isAtEnd() && count.getIntValue(0) > 0 &&
         keySelect.Run(search.patterns, keys) && !keys.isAtEnd();
    if (ok) {
      const int64_t key = keys.getInt64Value(0);
      ok = key != 0 && ReadPatient(key, target, instances, fillOptions);
    }
  }
  database_.close();
  return ok;
}

// Builds one row for each level, each from its own select over the joins down to that level, all
// bound to the same patient key. The rows are linked and added to the target only by the merge at
// the end, so a failing select returns before that.
bool SQLiteDataAdapter::ReadPatient(int64_t patientKey, PatientDataSet* target,
                                    DataCollection<InstanceDataRow*>& instances,
                                    DataFillOptions options)
{
  const std::string toSeries = std::string(kToStudy) + kToSeries;
  const std::string toInstance = toSeries + " JOIN Instance ON Series.SeriesPK = Instance.SeriesFK";
  const std::string where = " WHERE Patient.PatientPK = ?;";

  // A query reads its statement: each select stays alive while its rows are read.
  BoundSelect classSelect(database_, "SELECT Instance.SOPClassUID" + toInstance + where);
  SQLite::Query query;
  if (!classSelect.Run(patientKey, query))
    return false;
  // The class has to be known before any rows are made, because the series, equipment and instance
  // rows are created for it.
  const SOPClass::Enum sopClass = SOPClassFromUID(Text(query, 0));

  PatientDataRow* patient = target->NewPatientRow();
  BoundSelect patientSelect(database_, "SELECT LastUpdate, PatientID, LastName, FirstName, Sex, "
                                       "BirthDate, SSN FROM Patient WHERE PatientPK = ?;");
  SQLite::Query patientQuery;
  if (patient == nullptr || !patientSelect.Run(patientKey, patientQuery))
    return false;
  // Column indexes count from 0, and LastUpdate is column 0, so PatientID is column 1. The selects
  // below begin with LastUpdate too.
  patient->PatientID.SetText(Text(patientQuery, 1));
  patient->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName)
      .SetText(Text(patientQuery, 2));
  patient->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName)
      .SetText(Text(patientQuery, 3));
  patient->PatientsSex.FromString(Text(patientQuery, 4));
  SetDateTime(patient->PatientsBirthDate, Text(patientQuery, 5));

  StudyDataRow* study = target->NewStudyRow();
  BoundSelect studySelect(database_, "SELECT Study.LastUpdate, Study.UID, Study.Date, "
                                     "Study.StudyID, Study.AccessionNumber, Study.Description" +
                                         std::string(kToStudy) + where);
  SQLite::Query studyQuery;
  if (study == nullptr || !studySelect.Run(patientKey, studyQuery))
    return false;
  study->StudyInstanceUID.SetValue(Text(studyQuery, 1));
  SetDateTime(study->StudyDate, Text(studyQuery, 2));
  study->StudyID.SetText(Text(studyQuery, 3));
  study->StudyDescription.SetText(Text(studyQuery, 5));

  SeriesDataRow* series = target->NewSeriesRow(sopClass);
  BoundSelect seriesSelect(database_, "SELECT Series.LastUpdate, Series.UID, Series.Number, "
                                      "Series.Modality, Series.Date, Series.Description" +
                                          toSeries + where);
  SQLite::Query seriesQuery;
  if (series == nullptr || !seriesSelect.Run(patientKey, seriesQuery))
    return false;
  series->SeriesInstanceUID.SetValue(Text(seriesQuery, 1));
  series->SeriesNumber.SetValue(Number(Text(seriesQuery, 2)));
  series->Modality.FromString(Text(seriesQuery, 3));
  SetDateTime(series->SeriesDateTime, Text(seriesQuery, 4));
  series->SeriesDescription.SetText(Text(seriesQuery, 5));

  // Equipment hangs on the series, not on the instance, so this join branches off at SeriesPK.
  // Without an equipment row the select still succeeds and the texts are empty.
  EquipmentDataRow* equipment = target->NewEquipmentRow(sopClass);
  BoundSelect equipmentSelect(
      database_, "SELECT Equipment.LastUpdate, Equipment.ManufacturerName, Equipment.ModelName, "
                 "Equipment.InstitutionName, Equipment.DepartmentName, Equipment.StationName" +
                     toSeries + " JOIN Equipment ON Series.SeriesPK = Equipment.SeriesFK" + where);
  SQLite::Query equipmentQuery;
  if (equipment == nullptr || !equipmentSelect.Run(patientKey, equipmentQuery))
    return false;
  equipment->Manufacturer.SetText(Text(equipmentQuery, 1));
  equipment->ManufacturersModelName.SetText(Text(equipmentQuery, 2));
  equipment->InstitutionName.SetText(Text(equipmentQuery, 3));
  equipment->InstitutionalDepartmentName.SetText(Text(equipmentQuery, 4));
  equipment->StationName.SetText(Text(equipmentQuery, 5));

  InstanceDataRow* instance = target->NewInstanceRow(sopClass);
  BoundSelect instanceSelect(database_, "SELECT Instance.LastUpdate, Instance.Type, "
                                        "Instance.UID, Instance.SOPClassUID, Instance.Date, "
                                        "Instance.Number, Instance.SourceFile, "
                                        "Instance.TransferSyntaxUID" +
                                            toInstance + where);
  SQLite::Query instanceQuery;
  if (instance == nullptr || !instanceSelect.Run(patientKey, instanceQuery))
    return false;
  // Columns 0 and 1 are LastUpdate and Type, so the UID is column 2 and the transfer syntax column
  // 7.
  instance->SOPInstanceUID.SetValue(Text(instanceQuery, 2));
  instance->SOPClass.FromString(Text(instanceQuery, 3));
  SetDateTime(instance->InstanceCreationDateTime, Text(instanceQuery, 4));
  instance->InstanceNumber.SetValue(Number(Text(instanceQuery, 5)));
  instance->SourceFile.SetValue(Text(instanceQuery, 6));
  instance->FileMetaInformation.TransferSyntaxUID.FromString(Text(instanceQuery, 7));

  return MergeRowChainIntoDataSet(target, instances, patient, study, series, equipment, instance,
                                  options);
}

// Writes to the database at destination, not to the one Fill reads. Everything that can be refused
// from the data set alone is settled before that file is opened.
bool SQLiteDataAdapter::WriteInstanceWithParents(InstanceDataRow* instance,
                                                 const std::string& destination,
                                                 const TransferSyntax::Enum*,
                                                 const std::vector<int32_t>*)
{
  if (instance == nullptr)
    return false;
  // Only images and grayscale presentation states have a home here: refuse anything else before
  // a single row is written.
  const bool presentationState = instance->GetRowType() == DataRowTypeGrayscalePresentationState;
  if (!presentationState && !instance->IsKind(DataRowKindImage))
    return false;
  // The parents are found through the data set that owns the row, so a row without one cannot be
  // written.
  CorePatientDataSet* source = PatientDataSetOfRow(instance);
  if (source == nullptr)
    return false;

  PatientDataSet copies;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
  // Each step up looks up the parent of the original row, since the relations are in the source
  // set, and then clones it. The copies belong to the local data set, which lives until the write
  // is over.
  InstanceDataRow* instanceCopy = copies.CloneInstanceRow(instance);
  if (instanceCopy == nullptr || !source->GetSeriesOfInstance(instance, series))
    return false;
  SeriesDataRow* seriesCopy = copies.CloneSeriesRow(series);
  if (seriesCopy == nullptr || !source->GetEquipmentOfSeries(series, equipment))
    return false;
  EquipmentDataRow* equipmentCopy = copies.CloneEquipmentRow(equipment);
  if (equipmentCopy == nullptr || !source->GetStudyOfSeries(series, study))
    return false;
  StudyDataRow* studyCopy = copies.CloneStudyRow(study);
  if (studyCopy == nullptr || !source->GetPatientOfStudy(study, patient))
    return false;
  PatientDataRow* patientCopy = copies.ClonePatientRow(patient);
  if (patientCopy == nullptr)
    return false;

  if (!Open(destination))
    return false;
  // The inner block ends the transaction before close(), so a rollback still finds the connection
  // open. Commit is reached only if the whole chain was inserted.
  bool ok = false;
  {
    Transaction transaction(database_);
    ok = transaction.IsActive() &&
         WriteChain(*instanceCopy, *patientCopy, *studyCopy, *seriesCopy, *equipmentCopy) &&
         transaction.Commit();
  }
  database_.close();
  return ok;
}

// Inserts from the patient down, since each level stores the key of its parent, and then adds the
// details of the instance by its kind. It may stop halfway: a false answer makes the caller's
// transaction roll back the rows already inserted.
bool SQLiteDataAdapter::WriteChain(InstanceDataRow& instance, PatientDataRow& patient,
                                   StudyDataRow& study, SeriesDataRow& series,
                                   EquipmentDataRow& equipment)
{
  // The || operators fix the order: patientKey_ is set by the first insert before the study entity
  // reads it, and so on down. Equipment and instance both take seriesKey_.
  if (!SQLitePatientEntity(database_, patient).Insert(patientKey_) ||
      !SQLiteStudyEntity(database_, patientKey_, study).Insert(studyKey_) ||
      !SQLiteSeriesEntity(database_, studyKey_, series).Insert(seriesKey_) ||
      !SQLiteEquipmentEntity(database_, seriesKey_, equipment).Insert(equipmentKey_) ||
      !SQLiteInstanceEntity(database_, seriesKey_, instance).Insert(instanceKey_))
    return false;

  // A presentation state gets one row for each custom data item, and none at all if it has no
  // items. It returns before the Image insert below.
  if (auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(&instance)) {
    std::string key;
    PointerDataType value;
    for (bool more = state->Solvex_CustomDataSequence.GetFirst(key, value); more;
         more = state->Solvex_CustomDataSequence.GetNext(key, value)) {
      std::string bytes = value.GetBytes();
      // The bytes "ab", zero, "cd" become "ab". Without a zero byte, find gives npos and substr
      // keeps the whole text.
      bytes = bytes.substr(0, bytes.find('\0')); // texts are bound up to their first zero byte
      std::printf("[customdata] key: %s, item: %s\n", key.c_str(), bytes.c_str());
      if (!ExecuteInsert(database_,
                         "insert into PresentationState values (NULL, datetime('now'), ?, ?, ?);",
                         {instanceKey_, key, bytes}))
        return false;
    }
    return true;
  }

  auto* image = dynamic_cast<ImageDataRow*>(&instance);
  if (image == nullptr)
    return false;
  // Comments that cannot be converted to UTF-8 fail the whole write, so no image is stored with a
  // damaged text.
  bool converted = true;
  const std::string comments = Utf8Text(image->ImageComments, converted);
  if (!converted)
    return false;
  // The values follow the column order of the Image table, after the NULL that lets SQLite assign
  // the key and the current time in UTC.
  return ExecuteInsert(
      database_, "insert into Image values (NULL, datetime('now'), ?, ?, ?, ?, ?, ?);",
      {instanceKey_, comments, int32_t{image->NumberOfFrames.GetValue()},
       int32_t{image->ImagePixel.Rows.GetValue()}, int32_t{image->ImagePixel.Columns.GetValue()},
       int32_t{image->ImagePixel.BitsStored.GetValue()}});
}

} // namespace VemraDental::DataModule::DataAdapterModule::SQLiteModule
