// The last step of every reading adapter's Fill: a patient-study-series-equipment-instance chain
// of new rows enters the target data set, each level matched against the rows already there.
#pragma once

#include "foundations/adapterbase/framework/DataFillOptions.h"
#include "foundations/datamodule/dataset/DataCollection.h"

namespace VemraDental::DataModule {
class PatientDataSet;
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
class InstanceDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule {
// The rows are new rows of the target. Equal rows already in the target are reused; a new row
// that was not added stays detached in its table. When the instance exists already, its pixel
// data (option 0x02) or icon image (0x01 or 0x10) is merged into it. The instance row found or
// added goes into `instances`.
bool MergeRowChainIntoDataSet(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                              PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                              EquipmentDataRow* equipment, InstanceDataRow* instance,
                              DataFillOptions options);
} // namespace VemraDental::DataModule::DataAdapterModule
