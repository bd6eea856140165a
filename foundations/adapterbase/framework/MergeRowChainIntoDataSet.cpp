#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"

#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule {
namespace {
// An existing instance takes over what the new one brought, as far as the options ask for it and
// the existing row has none of its own. Answers the merge result.
bool MergeIntoExistingImage(InstanceDataRow* found, InstanceDataRow* fresh, DataFillOptions options)
{
  if (!found->IsKind(DataRowKindImage))
    return false;
  auto* existing = dynamic_cast<ImageDataRow*>(found);
  auto* incoming = dynamic_cast<ImageDataRow*>(fresh);
  if (existing == nullptr || incoming == nullptr)
    return false;
  bool result = false;
  if ((options & FillOption::MergePixelData) != 0) {
    // Pixel data loaded as frames counts too: a row that holds either keeps it.
    if (!existing->ImagePixel.PixelData.IsNull() || !existing->ImagePixel.Frames.IsNull())
      return false;
    existing->ImagePixel.PixelData = incoming->ImagePixel.PixelData;
    if (!incoming->ImagePixel.Frames.IsNull())
      existing->ImagePixel.Frames = incoming->ImagePixel.Frames;
    result = true;
  }
  if ((options & (FillOption::MergeIconImage | FillOption::LoadPixelDataIcon)) != 0) {
    if (!existing->IconImage.IsNull())
      return false;
    existing->IconImage = incoming->IconImage;
    result = true;
  }
  return result;
}
} // namespace

bool MergeRowChainIntoDataSet(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                              PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                              EquipmentDataRow* equipment, InstanceDataRow* instance,
                              DataFillOptions options)
{
  if (target == nullptr || patient == nullptr || study == nullptr || series == nullptr ||
      equipment == nullptr || instance == nullptr)
    return false;
  options &= 0xFF;

  PatientDataRow* patientRow = nullptr;
  if (!target->FindPatientRow(patient, patientRow)) {
    if (!target->AddPatientRow(patient, true))
      return false;
    patientRow = patient;
  }
  StudyDataRow* studyRow = nullptr;
  if (!target->FindStudyRow(patientRow, study, studyRow)) {
    if (!target->AddStudyRow(patientRow, study, true))
      return false;
    studyRow = study;
  }
  SeriesDataRow* seriesRow = nullptr;
  if (!target->FindSeriesRow(studyRow, series, seriesRow)) {
    if (!target->AddSeriesRow(studyRow, series, true))
      return false;
    seriesRow = series;
  }
  EquipmentDataRow* equipmentRow = nullptr;
  if (!target->FindEquipmentRow(seriesRow, equipment, equipmentRow)) {
    if (!target->AddEquipmentRow(seriesRow, equipment, true))
      return false;
  }

  InstanceDataRow* instanceRow = nullptr;
  bool result = false;
  if (!target->FindInstanceRow(seriesRow, instance, instanceRow)) {
    if (!target->AddInstanceRow(seriesRow, instance, true))
      return false;
    instanceRow = instance;
    result = true;
  } else {
    const bool asked = (options & (FillOption::MergePixelData | FillOption::MergeIconImage |
                                   FillOption::LoadPixelDataIcon)) != 0;
    result = MergeIntoExistingImage(instanceRow, instance, options);
    // A refused merge leaves the existing row as it was and reports nothing into the collection.
    if (asked && !result)
      return false;
  }
  instances.Add(instanceRow);
  return result;
}

} // namespace VemraDental::DataModule::DataAdapterModule
