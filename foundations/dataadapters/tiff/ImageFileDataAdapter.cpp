/*
 * Serves both directions of the file adapters: FillRows hands the adapter itself to
 * FillRowsThroughFill, and Update gathers a patient data set's instance rows for the derived
 * class's WriteInstances.
 */
#include "foundations/dataadapters/tiff/ImageFileDataAdapter.h"

#include "foundations/datamodule/dataset/CorePatientDataSet.h"

namespace velor::dataadapters {

using namespace VemraDental::DataModule;

ImageFileDataAdapter::~ImageFileDataAdapter() = default;

bool ImageFileDataAdapter::FillRows(DataSet* target)
{
  return FillRowsThroughFill(*this, target);
}

bool ImageFileDataAdapter::Update(DataSet* dataSet)
{
  if (dataSet == nullptr || dataSet->GetKind() != DataSetKindPatient)
    return false;
  auto* patients = dynamic_cast<CorePatientDataSet*>(dataSet);
  if (patients == nullptr)
    return false;
  DataCollection<DataRow*> rows;
  patients->GetInstanceRows(rows);
  DataCollection<InstanceDataRow*> instances;
  // The unchecked cast relies on GetInstanceRows delivering nothing but instance rows.
  for (DataRow* row : rows.Items())
    instances.Add(static_cast<InstanceDataRow*>(row));
  return WriteInstances(instances);
}

} // namespace velor::dataadapters
