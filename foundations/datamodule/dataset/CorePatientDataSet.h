// The patient hierarchy in memory: patients, studies, series, equipment and instances, the links
// between them and an event per added row. Every operation keeps tables and links consistent.
#pragma once

#include "foundations/datamodule/dataset/DataEvent.h"
#include "foundations/datamodule/dataset/DataRelation.h"
#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/dataset/EquipmentDataTable.h"
#include "foundations/datamodule/dataset/InstanceDataTable.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataTable.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

namespace VemraDental::DataModule {
// Four relations chain the five tables: patients to studies, studies to series, and series to both
// equipment and instances. An instance therefore reaches its patient in three steps, through
// GetSeriesOfInstance, GetStudyOfSeries and GetPatientOfStudy. Lookups return a bool and hand over
// their result through the last, by-reference argument.
class CorePatientDataSet : public DataSet
{
public:
  CorePatientDataSet();
  ~CorePatientDataSet() override;

  void Dispose(bool flag) override;

  bool IsCreated() const { return created_; }

  PatientDataRow* NewPatientRow();
  StudyDataRow* NewStudyRow();
  // Series rows come in subclasses such as CrSeriesDataRow and CtSeriesDataRow, so creating one
  // takes a SOP class, which patient and study rows do without. The result is handed out as the
  // base type.
  SeriesDataRow* NewSeriesRow(SOPClass::Enum sopClass);
  EquipmentDataRow* NewEquipmentRow(SOPClass::Enum sopClass);
  InstanceDataRow* NewInstanceRow(SOPClass::Enum sopClass);
  PatientDataRow* ClonePatientRow(PatientDataRow* row);
  StudyDataRow* CloneStudyRow(StudyDataRow* row);
  // The subclass operator= is not virtual: assigning a CrSeriesDataRow through a SeriesDataRow
  // reference would leave out its CR members, so the concrete row type matters when copying.
  SeriesDataRow* CloneSeriesRow(SeriesDataRow* row);
  EquipmentDataRow* CloneEquipmentRow(EquipmentDataRow* row);
  InstanceDataRow* CloneInstanceRow(InstanceDataRow* row);

  bool AddPatientRow(PatientDataRow* row, bool checkDuplicates);
  // The parent comes first and the child second, because a study is added along with its link to a
  // patient.
  bool AddStudyRow(PatientDataRow* patient, StudyDataRow* study, bool checkDuplicates);
  bool AddSeriesRow(StudyDataRow* study, SeriesDataRow* series, bool checkDuplicates);
  // The flag is not consulted: a series has one equipment row at most anyway.
  bool AddEquipmentRow(SeriesDataRow* series, EquipmentDataRow* equipment, bool flag);
  bool AddInstanceRow(SeriesDataRow* series, InstanceDataRow* instance, bool checkDuplicates);

  bool FindPatientRow(PatientDataRow* row, PatientDataRow*& found);
  bool FindStudyRow(PatientDataRow* patient, StudyDataRow* study, StudyDataRow*& found);
  bool FindSeriesRow(StudyDataRow* study, SeriesDataRow* series, SeriesDataRow*& found);
  bool FindInstanceRow(SeriesDataRow* series, InstanceDataRow* instance, InstanceDataRow*& found);
  bool FindEquipmentRow(SeriesDataRow* series, EquipmentDataRow* equipment,
                        EquipmentDataRow*& found);

  // The collection holds plain DataRow pointers. Clear on it empties just the list, whereas
  // DeleteAll would delete the rows themselves.
  bool GetStudiesOfPatient(PatientDataRow* patient, DataCollection<DataRow*>& out);
  bool GetSeriesOfStudy(StudyDataRow* study, DataCollection<DataRow*>& out);
  bool GetInstancesOfSeries(SeriesDataRow* series, DataCollection<DataRow*>& out);
  bool GetPatientOfStudy(StudyDataRow* study, PatientDataRow*& out);
  bool GetStudyOfSeries(SeriesDataRow* series, StudyDataRow*& out);
  bool GetSeriesOfInstance(InstanceDataRow* instance, SeriesDataRow*& out);
  bool GetEquipmentOfSeries(SeriesDataRow* series, EquipmentDataRow*& out);
  bool GetPatientRows(DataCollection<DataRow*>& out);
  bool GetInstanceRows(DataCollection<DataRow*>& out);

  event<DataRowEventArgs<PatientDataRow>> PatientAdded;
  event<DataRowEventArgs<StudyDataRow>> StudyAdded;
  event<DataRowEventArgs<SeriesDataRow>> SeriesAdded;
  event<DataRowEventArgs<EquipmentDataRow>> EquipmentAdded;
  event<DataRowEventArgs<InstanceDataRow>> InstanceAdded;

protected:
  // Data sets of other kinds that carry the same tables (the transfer requests).
  explicit CorePatientDataSet(int32_t kind);

private:
  bool CreateTables();
  bool AddChild(DataTable* table, DataRelation* relation, DataRow* parent, DataRow* child);
  template <typename T>
  bool FindAmong(DataRow* given, DataCollection<DataRow*>& candidates, T*& found);
  template <typename T>
  bool SingleParent(DataRelation* relation, DataTable* childTable, DataRow* child, T*& out);
  // T appears in no parameter, so it cannot be deduced and a call has to name the row type
  // explicitly. FindAmong and SingleParent can deduce it from their last argument.
  template <typename T>
  bool Children(DataRelation* relation, DataTable* parentTable, DataRow* parent,
                DataCollection<DataRow*>& out);

  // Starts false while the table and relation pointers below start null.
  bool created_ = false;
  DataTableInterface<PatientDataRow>* patients_ = nullptr;
  DataTableInterface<StudyDataRow>* studies_ = nullptr;
  SeriesDataTable* series_ = nullptr;
  EquipmentDataTable* equipments_ = nullptr;
  InstanceDataTable* instances_ = nullptr;
  DataRelation* patientsStudies_ = nullptr;
  DataRelation* studiesSeries_ = nullptr;
  DataRelation* seriesEquipments_ = nullptr;
  DataRelation* seriesInstances_ = nullptr;
};

// The data set of a row's table when it is a patient (1) or transfer request (6) data set.
CorePatientDataSet* PatientDataSetOfRow(DataRow* row);
// The helpers from here on need no data set argument; the row alone is the starting point.
PatientDataRow* PatientOfStudy(StudyDataRow* row);
StudyDataRow* StudyOfSeries(SeriesDataRow* row);
EquipmentDataRow* EquipmentOfSeries(SeriesDataRow* row);
SeriesDataRow* SeriesOfInstance(InstanceDataRow* row);
// Equipment is linked to the series and not to the instance, so the path runs from instance to
// series to equipment.
EquipmentDataRow* EquipmentOfInstance(InstanceDataRow* row);
bool InstancesOfSeries(SeriesDataRow* row, DataCollection<DataRow*>& out);
} // namespace VemraDental::DataModule
