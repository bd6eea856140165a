#include "foundations/dataadapters/tiff/TiffDataAdapter.h"

#include "foundations/dataadapters/framework/MergeRowChainIntoDataSet.h"
#include "foundations/dataadapters/tiff/ImageFileAdapterSteps.h"
#include "foundations/dataadapters/tiff/MetadataTiffZelm6.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

namespace {

// The header, the Image Pixel attributes, with the pixel options the whole file as frame 0, and
// the ImageDescription text as the image comments.
bool LoadTiffFile(ImageDataRow& row, const std::string& path, DataFillOptions options)
{
  VXDecoderTiff decoder(nullptr);
  if (!decoder.DecodeFile(path, true))
    return false;
  if (!LoadFileIntoImagePixel(row, decoder, path, options))
    return false;
  row.ImageComments.SetText(decoder.GetText(false));
  return true;
}

} // namespace

TiffDataAdapter::TiffDataAdapter(const std::string& path) : path_(path)
{
}

TiffDataAdapter::~TiffDataAdapter() = default;

bool TiffDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                           DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
                           int32_t& interleave, int32_t& /*sopClass*/)
{
  instances.Clear();
  if (target == nullptr)
    return false;
  const DataFillOptions flags = options == nullptr ? 0 : *options;

  // Missing or unreadable metadata only leave the rows without them.
  MetadataTiffZelm6 metadata;
  metadata.Read(path_);
  const SOPClass::Enum sopClass = metadata.GetSOPClass();

  PatientDataRow* patient = target->NewPatientRow();
  StudyDataRow* study = target->NewStudyRow();
  SeriesDataRow* series = target->NewSeriesRow(sopClass);
  EquipmentDataRow* equipment = target->NewEquipmentRow(sopClass);
  InstanceDataRow* instance = target->NewInstanceRow(sopClass);
  if (patient == nullptr || study == nullptr || series == nullptr || equipment == nullptr ||
      instance == nullptr)
    return false;
  if (!FillAnonymousPatient(patient) || !FillNewStudy(study) || !FillNewSeries(series) ||
      !FillNewInstance(instance, TransferSyntax::Tiff, path_))
    return false;
  if (instance->IsKind(DataRowKindImage)) {
    auto& image = static_cast<ImageDataRow&>(*instance);
    image.NumberOfFrames.SetValue(1);
    if (optionValue != 0 || !LoadTiffFile(image, path_, flags))
      return false;
  }
  if (!DecodeRowPixels(instance, flags, rowAlignment, interleave))
    return false;
  if (!MergeRowChainIntoDataSet(target, instances, patient, study, series, equipment, instance,
                                flags))
    return false;
  metadata.Apply(patient, study, series, equipment, instance);
  return true;
}

bool TiffDataAdapter::FillRows(DataSet* target)
{
  return velor::dataadapters::FillRowsThroughFill(*this, target);
}

bool TiffDataAdapter::WriteInstances(DataCollection<InstanceDataRow*>& instances)
{
  return WriteSingleImage(path_, instances, TransferSyntax::Tiff);
}

bool TiffDataAdapter::Update(DataSet* dataSet)
{
  return UpdateThroughWriteInstances(*this, dataSet);
}

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
