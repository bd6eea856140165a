/*
 * Reads a DICOMDIR into rows and writes a new one by chaining the back end's open, work and close
 * operations, where a failing step ends the chain with false. Fill runs FillRows first and then
 * collects the instance rows from the filled data set.
 */
#include "foundations/dicom/reading/DicomDirDataAdapter.h"

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDirDataAdapter::DicomDirDataAdapter(const std::string& path) : path_(path)
{
}

DicomDirDataAdapter::~DicomDirDataAdapter() = default;

bool DicomDirDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                               DataFillOptions*, int32_t&, int32_t&, int32_t&, int32_t&)
{
  instances.Clear();
  // FillRows also refuses a null target, so the dereference below is reached only with a valid
  // one.
  if (!FillRows(target))
    return false;
  DataCollection<DataRow*> rows;
  if (!target->GetInstanceRows(rows))
    return false;
  for (DataRow* row = rows.GetFirst(); row != nullptr; row = rows.GetNext())
    if (auto* instance = dynamic_cast<InstanceDataRow*>(row))
      instances.Add(instance);
  return true;
}

bool DicomDirDataAdapter::FillRows(DataSet* target)
{
  if (target == nullptr)
    return false;
  // Clearing comes before the kind check, so a data set of another kind is refused but is already
  // empty by then.
  target->Clear();
  auto* patients = dynamic_cast<PatientDataSet*>(target);
  if (target->GetKind() != DataSetKindPatient || patients == nullptr)
    return false;
  return OpenDirectory(0) && ReadDirectory(patients) && CloseDirectory();
}

// The update operations have no DICOMDIR meaning.
bool DicomDirDataAdapter::UpdateRow(DataRow*)
{
  return false;
}

bool DicomDirDataAdapter::SaveRow(DataRow*)
{
  return false;
}

bool DicomDirDataAdapter::UpdateDirectory(int32_t profile)
{
  return OpenDirectory(1) && CreateDirectory(profile) && CloseDirectory();
}

bool DicomDirDataAdapter::PrepareWrite(InstanceDataRow*, TransferSyntax::Enum*)
{
  // Succeeds without making a controller or an encoder; any set earlier stay in place.
  return true;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
