/*
 * Supplies one SQL script that lays out a patient, study, series and instance hierarchy for a new
 * test database.
 */
#pragma once

// The tables of the SQLite patient store, as the tests create an empty store.
namespace velor::testing {

// Rows point to their parent through the FK columns, for example Image.InstanceFK to
// Instance.InstancePK. No REFERENCES clause is declared, so SQLite accepts a row whose parent is
// absent. The statements have no IF NOT EXISTS and therefore fail on a database that already has
// these tables.
inline constexpr const char* kSQLiteStoreSchema = R"(
CREATE TABLE Patient (PatientPK INTEGER PRIMARY KEY, LastUpdate TEXT, PatientID TEXT,
  LastName TEXT, FirstName TEXT, Sex TEXT, BirthDate TEXT, SSN TEXT);
CREATE TABLE Study (StudyPK INTEGER PRIMARY KEY, LastUpdate TEXT, PatientFK INTEGER, UID TEXT,
  Date TEXT, StudyID TEXT, AccessionNumber TEXT, Description TEXT);
CREATE TABLE Series (SeriesPK INTEGER PRIMARY KEY, LastUpdate TEXT, StudyFK INTEGER, UID TEXT,
  Number TEXT, Modality TEXT, Date TEXT, Description TEXT);
CREATE TABLE Equipment (EquipmentPK INTEGER PRIMARY KEY, LastUpdate TEXT, SeriesFK INTEGER,
  ManufacturerName TEXT, ModelName TEXT, InstitutionName TEXT, DepartmentName TEXT,
  StationName TEXT);
CREATE TABLE Instance (InstancePK INTEGER PRIMARY KEY, LastUpdate TEXT, SeriesFK INTEGER,
  Type INTEGER, UID TEXT, SOPClassUID TEXT, Date TEXT, Number TEXT, SourceFile TEXT,
  TransferSyntaxUID TEXT);
CREATE TABLE Image (ImagePK INTEGER PRIMARY KEY, LastUpdate TEXT, InstanceFK INTEGER,
  Comments TEXT, Frames INTEGER, Rows INTEGER, Columns INTEGER, BitsStored INTEGER);
CREATE TABLE PresentationState (StatePK INTEGER PRIMARY KEY, LastUpdate TEXT,
  InstanceFK INTEGER, DataKey TEXT, DataValue TEXT);
)";

} // namespace velor::testing
