/*
 * Keeps patients, studies, series, equipment and instances in five tables and links them with four
 * relations: one-to-many from patient to study, study to series and series to instance, and
 * one-to-one between series and equipment. A row is created or cloned first and then added, which
 * puts it in its table, links it to its parent if it has one and raises the added event. Finders
 * compare a row with those already there, and getters walk the relations up or down. The free
 * functions at the end start from a row and look up its data set themselves.
 */
#include "foundations/datamodule/dataset/CorePatientDataSet.h"

#include "foundations/datamodule/dataset/DataRelationInterface.h"
#include "foundations/datamodule/dataset/bimap.h"
#include "foundations/datamodule/dataset/onetonmap.h"

#include <new>

namespace VemraDental::DataModule {
namespace {
using OneToMany = DataRelationInterface<onetonmap<DataRow*, DataRow*>>;
using OneToOne = DataRelationInterface<bimap<DataRow*, DataRow*>>;

// The event arguments live on the stack, so handlers may use them only during the call.
template <typename T>
void Raise(event<DataRowEventArgs<T>>& added, T* row)
{
  DataRowEventArgs<T> args(row, 0);
  added.Raise(&args);
}

// Two null classes do not count as equal, so rows without a class never pass as matching.
bool SameSOPClass(const CodedStringDataType<SOPClass::Enum>& a,
                  const CodedStringDataType<SOPClass::Enum>& b)
{
  return !a.IsNull() && !b.IsNull() && a.GetValue() == b.GetValue();
}
} // namespace

CorePatientDataSet::CorePatientDataSet() : CorePatientDataSet(DataSetKindPatient)
{
}

CorePatientDataSet::CorePatientDataSet(int32_t kind) : DataSet(kind)
{
  // False when a table or relation could not be set up; the methods below then return null or
  // false without touching the table pointers.
  created_ = CreateTables();
}

CorePatientDataSet::~CorePatientDataSet()
{
  CorePatientDataSet::Dispose(false);
}

void CorePatientDataSet::Dispose(bool flag)
{
  if (flag)
    DataSet::Dispose(true);
}

bool CorePatientDataSet::CreateTables()
{
  auto patients = std::unique_ptr<DataTableInterface<PatientDataRow>>(
      new (std::nothrow) DataTableInterface<PatientDataRow>("Patients"));
  auto studies = std::unique_ptr<DataTableInterface<StudyDataRow>>(
      new (std::nothrow) DataTableInterface<StudyDataRow>("Studies"));
  auto series = std::unique_ptr<SeriesDataTable>(new (std::nothrow) SeriesDataTable("Series"));
  auto equipments =
      std::unique_ptr<EquipmentDataTable>(new (std::nothrow) EquipmentDataTable("Equipments"));
  auto instances =
      std::unique_ptr<InstanceDataTable>(new (std::nothrow) InstanceDataTable("Instances"));
  // Nothing has been handed to the data set yet, so returning here frees the tables that were
  // allocated.
  if (!patients || !studies || !series || !equipments || !instances)
    return false;
  // Plain pointers for later use; they must be read before release() empties the unique_ptrs.
  patients_ = patients.get();
  studies_ = studies.get();
  series_ = series.get();
  equipments_ = equipments.get();
  instances_ = instances.get();
  bool added = true;
  // Whatever AddTable took belongs to the data set; the rest goes with the unique_ptrs.
  for (DataTable* table :
       {static_cast<DataTable*>(patients.release()), static_cast<DataTable*>(studies.release()),
        static_cast<DataTable*>(series.release()), static_cast<DataTable*>(equipments.release()),
        static_cast<DataTable*>(instances.release())}) {
    // The loop goes on after a refusal, because the pointers are already released and each table
    // must be either taken or deleted.
    if (!AddTable(table)) {
      delete table;
      added = false;
    }
  }
  // Relations would otherwise be built on a table that was just deleted.
  if (!added)
    return false;

  patientsStudies_ = new (std::nothrow) OneToMany(patients_, studies_);
  studiesSeries_ = new (std::nothrow) OneToMany(studies_, series_);
  seriesEquipments_ = new (std::nothrow) OneToOne(series_, equipments_);
  seriesInstances_ = new (std::nothrow) OneToMany(series_, instances_);
  bool linked = true;
  for (DataRelation* relation :
       {patientsStudies_, studiesSeries_, seriesEquipments_, seriesInstances_}) {
    if (!relation || !AddRelation(relation)) {
      delete relation;
      linked = false;
    }
  }
  return linked;
}

// Creates and registers the row only; AddPatientRow is the step that puts it in the table and
// announces it.
PatientDataRow* CorePatientDataSet::NewPatientRow()
{
  if (!created_)
    return nullptr;
  return static_cast<PatientDataRow*>(patients_->RegisterNewRow(new (std::nothrow) PatientDataRow));
}

StudyDataRow* CorePatientDataSet::NewStudyRow()
{
  if (!created_)
    return nullptr;
  return static_cast<StudyDataRow*>(studies_->RegisterNewRow(new (std::nothrow) StudyDataRow));
}

SeriesDataRow* CorePatientDataSet::NewSeriesRow(SOPClass::Enum sopClass)
{
  return created_ ? series_->NewRow(sopClass) : nullptr;
}

EquipmentDataRow* CorePatientDataSet::NewEquipmentRow(SOPClass::Enum sopClass)
{
  return created_ ? equipments_->NewRow(sopClass) : nullptr;
}

InstanceDataRow* CorePatientDataSet::NewInstanceRow(SOPClass::Enum sopClass)
{
  return created_ ? instances_->NewRow(sopClass) : nullptr;
}

PatientDataRow* CorePatientDataSet::ClonePatientRow(PatientDataRow* row)
{
  if (!row)
    return nullptr;
  PatientDataRow* clone = NewPatientRow();
  return clone ? &clone->CopyFrom(*row) : nullptr;
}

StudyDataRow* CorePatientDataSet::CloneStudyRow(StudyDataRow* row)
{
  if (!row)
    return nullptr;
  StudyDataRow* clone = NewStudyRow();
  return clone ? &clone->CopyFrom(*row) : nullptr;
}

SeriesDataRow* CorePatientDataSet::CloneSeriesRow(SeriesDataRow* row)
{
  return created_ ? series_->CloneRow(row) : nullptr;
}

EquipmentDataRow* CorePatientDataSet::CloneEquipmentRow(EquipmentDataRow* row)
{
  return created_ ? equipments_->CloneRow(row) : nullptr;
}

InstanceDataRow* CorePatientDataSet::CloneInstanceRow(InstanceDataRow* row)
{
  return created_ ? instances_->CloneRow(row) : nullptr;
}

// Adds to the table first and to the relation second, and undoes the first step when the second
// fails, so that a false result leaves no child in the table without a parent link. Callers check
// created_ beforehand and raise the event afterwards.
bool CorePatientDataSet::AddChild(DataTable* table, DataRelation* relation, DataRow* parent,
                                  DataRow* child)
{
  if (!table->AddRow(child, LoadAsUnchanged))
    return false;
  if (relation->Add(parent, child))
    return true;
  // The link failed: the row goes back among the detached rows.
  table->RemoveRow(child);
  return false;
}

bool CorePatientDataSet::AddPatientRow(PatientDataRow* row, bool checkDuplicates)
{
  if (!created_)
    return false;
  PatientDataRow* found = nullptr;
  // FindPatientRow also returns false when no row comparer is set, so the duplicate check then
  // lets the row through.
  if (checkDuplicates && FindPatientRow(row, found))
    return false;
  if (!patients_->AddRow(row, LoadAsUnchanged))
    return false;
  Raise(PatientAdded, row);
  return true;
}

bool CorePatientDataSet::AddStudyRow(PatientDataRow* patient, StudyDataRow* study,
                                     bool checkDuplicates)
{
  if (!created_)
    return false;
  StudyDataRow* found = nullptr;
  // Duplicates are looked for among this patient's studies; an equal study under another patient
  // does not stop the addition.
  if (checkDuplicates && FindStudyRow(patient, study, found))
    return false;
  if (!AddChild(studies_, patientsStudies_, patient, study))
    return false;
  Raise(StudyAdded, study);
  return true;
}

bool CorePatientDataSet::AddSeriesRow(StudyDataRow* study, SeriesDataRow* series,
                                      bool checkDuplicates)
{
  if (!created_)
    return false;
  SeriesDataRow* found = nullptr;
  if (checkDuplicates && FindSeriesRow(study, series, found))
    return false;
  if (!AddChild(series_, studiesSeries_, study, series))
    return false;
  Raise(SeriesAdded, series);
  return true;
}

// A series takes one equipment row. The unnamed flag changes nothing: a second row is refused in
// either case, without asking the comparer.
bool CorePatientDataSet::AddEquipmentRow(SeriesDataRow* series, EquipmentDataRow* equipment,
                                         bool /*flag*/)
{
  if (!created_ || !series || !equipment)
    return false;
  // Two rows of the general types may be joined without a SOP class; as soon as one is of another
  // type, both classes must be set and equal.
  const bool plain =
      series->GetRowType() == DataRowTypeSeries && equipment->GetRowType() == DataRowTypeEquipment;
  if (!plain && !SameSOPClass(series->SOPClass, equipment->SOPClass))
    return false;
  EquipmentDataRow* existing = nullptr;
  if (GetEquipmentOfSeries(series, existing))
    return false;
  if (!AddChild(equipments_, seriesEquipments_, series, equipment))
    return false;
  Raise(EquipmentAdded, equipment);
  return true;
}

bool CorePatientDataSet::AddInstanceRow(SeriesDataRow* series, InstanceDataRow* instance,
                                        bool checkDuplicates)
{
  if (!created_ || !series || !instance)
    return false;
  // The same rule as for equipment, with both the instance and the image type accepted as general:
  // a DataRowTypeSeries series takes a DataRowTypeImage row even when neither has a SOP class.
  const bool plain =
      series->GetRowType() == DataRowTypeSeries &&
      (instance->GetRowType() == DataRowTypeInstance || instance->GetRowType() == DataRowTypeImage);
  if (!plain && !SameSOPClass(series->SOPClass, instance->SOPClass))
    return false;
  InstanceDataRow* found = nullptr;
  if (checkDuplicates && FindInstanceRow(series, instance, found))
    return false;
  if (!AddChild(instances_, seriesInstances_, series, instance))
    return false;
  Raise(InstanceAdded, instance);
  return true;
}

// Returns the first candidate the comparer calls equal. The caller checks that a comparer is set,
// clears found and passes only rows of type T, because static_cast does not check the type.
template <typename T>
bool CorePatientDataSet::FindAmong(DataRow* given, DataCollection<DataRow*>& candidates, T*& found)
{
  DataRowComparer* comparer = GetRowComparer();
  for (DataRow* candidate : candidates.Items()) {
    if (comparer->Equals(given, candidate)) {
      found = static_cast<T*>(candidate);
      return true;
    }
  }
  return false;
}

bool CorePatientDataSet::FindPatientRow(PatientDataRow* row, PatientDataRow*& found)
{
  // Reset first, so found is null on each path that returns false.
  found = nullptr;
  if (!created_ || !GetRowComparer())
    return false;
  DataCollection<DataRow*> candidates;
  if (!GetPatientRows(candidates))
    return false;
  return FindAmong(row, candidates, found);
}

bool CorePatientDataSet::FindStudyRow(PatientDataRow* patient, StudyDataRow* study,
                                      StudyDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> candidates;
  if (!created_ || !GetRowComparer() || !GetStudiesOfPatient(patient, candidates))
    return false;
  return FindAmong(study, candidates, found);
}

bool CorePatientDataSet::FindSeriesRow(StudyDataRow* study, SeriesDataRow* series,
                                       SeriesDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> candidates;
  if (!created_ || !GetRowComparer() || !GetSeriesOfStudy(study, candidates))
    return false;
  return FindAmong(series, candidates, found);
}

bool CorePatientDataSet::FindInstanceRow(SeriesDataRow* series, InstanceDataRow* instance,
                                         InstanceDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> candidates;
  // A comparer with SkipInstances set turns the search off: AddInstanceRow then accepts duplicates
  // even when asked to check.
  if (!created_ || !GetRowComparer() || GetRowComparer()->SkipInstances ||
      !GetInstancesOfSeries(series, candidates))
    return false;
  return FindAmong(instance, candidates, found);
}

// The equipment argument is ignored, as a series has at most one; what comes back is the equipment
// now linked to the series, whatever its values. Without a row comparer the result is false, as in
// the other finders.
bool CorePatientDataSet::FindEquipmentRow(SeriesDataRow* series, EquipmentDataRow* /*equipment*/,
                                          EquipmentDataRow*& found)
{
  found = nullptr;
  if (!created_ || !GetRowComparer())
    return false;
  return GetEquipmentOfSeries(series, found);
}

template <typename T>
bool CorePatientDataSet::Children(DataRelation* relation, DataTable* parentTable, DataRow* parent,
                                  DataCollection<DataRow*>& out)
{
  // Emptied first so that rows from an earlier call do not remain when the parent is not in its
  // table.
  out.Clear();
  if (!created_ || !parentTable->ContainsRow(parent))
    return false;
  return relation->GetChildRows(parent, out);
}

// Upward lookup for relations with one parent per child. No parent, or more than one, is a failure
// and leaves out null.
template <typename T>
bool CorePatientDataSet::SingleParent(DataRelation* relation, DataTable* childTable, DataRow* child,
                                      T*& out)
{
  out = nullptr;
  if (!created_ || !childTable->ContainsRow(child))
    return false;
  DataCollection<DataRow*> parents;
  if (!relation->GetParentRows(child, parents) || parents.Count() != 1)
    return false;
  out = static_cast<T*>(parents.GetFirst());
  return true;
}

bool CorePatientDataSet::GetStudiesOfPatient(PatientDataRow* patient, DataCollection<DataRow*>& out)
{
  return Children<StudyDataRow>(patientsStudies_, patients_, patient, out);
}

bool CorePatientDataSet::GetSeriesOfStudy(StudyDataRow* study, DataCollection<DataRow*>& out)
{
  return Children<SeriesDataRow>(studiesSeries_, studies_, study, out);
}

bool CorePatientDataSet::GetInstancesOfSeries(SeriesDataRow* series, DataCollection<DataRow*>& out)
{
  return Children<InstanceDataRow>(seriesInstances_, series_, series, out);
}

bool CorePatientDataSet::GetPatientOfStudy(StudyDataRow* study, PatientDataRow*& out)
{
  return SingleParent(patientsStudies_, studies_, study, out);
}

bool CorePatientDataSet::GetStudyOfSeries(SeriesDataRow* series, StudyDataRow*& out)
{
  return SingleParent(studiesSeries_, series_, series, out);
}

bool CorePatientDataSet::GetSeriesOfInstance(InstanceDataRow* instance, SeriesDataRow*& out)
{
  return SingleParent(seriesInstances_, instances_, instance, out);
}

bool CorePatientDataSet::GetEquipmentOfSeries(SeriesDataRow* series, EquipmentDataRow*& out)
{
  out = nullptr;
  if (!created_ || !series_->ContainsRow(series))
    return false;
  DataCollection<DataRow*> children;
  if (!seriesEquipments_->GetChildRows(series, children) || children.Count() != 1)
    return false;
  out = static_cast<EquipmentDataRow*>(children.GetFirst());
  return true;
}

namespace {
bool AllRows(DataTable* table, DataCollection<DataRow*>& out)
{
  out.Clear();
  // The table keeps the position between GetFirstRow and GetNextRow, so the loop must not start
  // another walk of the same table.
  for (DataRow* row = table->GetFirstRow(); row; row = table->GetNextRow()) {
    if (!out.Add(row)) {
      out.Clear();
      return false;
    }
  }
  return true;
}
} // namespace

bool CorePatientDataSet::GetPatientRows(DataCollection<DataRow*>& out)
{
  return created_ && AllRows(patients_, out);
}

bool CorePatientDataSet::GetInstanceRows(DataCollection<DataRow*>& out)
{
  return created_ && AllRows(instances_, out);
}

// Null for a null row, for a row without a data set and for a set of another kind. The cast is
// checked as well, because the kind is only a number and does not prove the class.
CorePatientDataSet* PatientDataSetOfRow(DataRow* row)
{
  if (!row)
    return nullptr;
  DataSet* set = row->GetDataSet();
  if (!set ||
      (set->GetKind() != DataSetKindPatient && set->GetKind() != DataSetKindTransferRequests))
    return nullptr;
  return dynamic_cast<CorePatientDataSet*>(set);
}

// Null covers each failure: no row, no suitable data set, or a study without exactly one patient.
PatientDataRow* PatientOfStudy(StudyDataRow* row)
{
  PatientDataRow* out = nullptr;
  CorePatientDataSet* set = PatientDataSetOfRow(row);
  return set && set->GetPatientOfStudy(row, out) ? out : nullptr;
}

StudyDataRow* StudyOfSeries(SeriesDataRow* row)
{
  StudyDataRow* out = nullptr;
  CorePatientDataSet* set = PatientDataSetOfRow(row);
  return set && set->GetStudyOfSeries(row, out) ? out : nullptr;
}

EquipmentDataRow* EquipmentOfSeries(SeriesDataRow* row)
{
  EquipmentDataRow* out = nullptr;
  CorePatientDataSet* set = PatientDataSetOfRow(row);
  return set && set->GetEquipmentOfSeries(row, out) ? out : nullptr;
}

SeriesDataRow* SeriesOfInstance(InstanceDataRow* row)
{
  SeriesDataRow* out = nullptr;
  CorePatientDataSet* set = PatientDataSetOfRow(row);
  return set && set->GetSeriesOfInstance(row, out) ? out : nullptr;
}

EquipmentDataRow* EquipmentOfInstance(InstanceDataRow* row)
{
  // A null series passes through: EquipmentOfSeries finds no data set for it and returns null.
  return EquipmentOfSeries(SeriesOfInstance(row));
}

// When the row has no patient data set, out is left as it was, so read it only after a true
// result.
bool InstancesOfSeries(SeriesDataRow* row, DataCollection<DataRow*>& out)
{
  CorePatientDataSet* set = PatientDataSetOfRow(row);
  return set && set->GetInstancesOfSeries(row, out);
}
} // namespace VemraDental::DataModule
