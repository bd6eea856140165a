#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"

#include "foundations/dataadapters/framework/MergeRowChainIntoDataSet.h"
#include "foundations/dataadapters/tiff/ImageFileAdapterSteps.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"

namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule {

namespace {

using namespace TiffCodecModule;

// The header, the Image Pixel attributes and, with the pixel options, the whole file as frame 0;
// the stream is decoded afterwards.
bool LoadJpegFile(ImageDataRow& row, const std::string& path, DataFillOptions options)
{
  VXDecoderJpeg8 decoder(nullptr);
  if (!decoder.DecodeFile(path, true))
    return false;
  return LoadFileIntoImagePixel(row, decoder, path, options);
}

// The JPEG transformer of the baseline code refuses samples of more than 8 bits, as a DICOM
// baseline stream must; a file has no transfer syntax, so deeper images go through the extended
// code, which drives the same quality-driven codec by BitsStored (12-bit extended process, 16-bit
// lossless).
int32_t EncoderTransferSyntax(DataCollection<InstanceDataRow*>& instances)
{
  InstanceDataRow* row = instances.Count() == 1 ? instances.Items().front() : nullptr;
  if (row == nullptr || !row->IsKind(DataRowKindImage))
    return TransferSyntax::JPEGBaseline_Process1;
  const NumberDataType<unsigned>& bits =
      static_cast<ImageDataRow*>(row)->ImagePixel.Frames.BitsStored;
  return !bits.IsNull() && bits.GetValue() > 8 ? TransferSyntax::JPEGExtended_Process2_4
                                               : TransferSyntax::JPEGBaseline_Process1;
}

} // namespace

JpegDataAdapter::JpegDataAdapter(const std::string& path) : path_(path)
{
}

JpegDataAdapter::~JpegDataAdapter() = default;

bool JpegDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                           DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
                           int32_t& interleave, int32_t& sopClassArgument)
{
  instances.Clear();
  if (target == nullptr)
    return false;
  const DataFillOptions flags = options == nullptr ? 0 : *options;
  const SOPClass::Enum sopClass = sopClassArgument != 0
                                      ? static_cast<SOPClass::Enum>(sopClassArgument)
                                      : SOPClass::SecondaryCaptureImageStorage;

  PatientDataRow* patient = target->NewPatientRow();
  StudyDataRow* study = target->NewStudyRow();
  SeriesDataRow* series = target->NewSeriesRow(sopClass);
  EquipmentDataRow* equipment = target->NewEquipmentRow(sopClass);
  InstanceDataRow* instance = target->NewInstanceRow(sopClass);
  if (patient == nullptr || study == nullptr || series == nullptr || equipment == nullptr ||
      instance == nullptr)
    return false;
  if (!FillAnonymousPatient(patient) || !FillNewStudy(study))
    return false;
  series->Modality.SetValue(Modality::OT);
  if (!FillNewSeries(series) ||
      !FillNewInstance(instance, TransferSyntax::JPEGBaseline_Process1, path_))
    return false;
  if (instance->IsKind(DataRowKindImage)) {
    auto& image = static_cast<ImageDataRow&>(*instance);
    image.LossyImageCompression.SetValue(true);
    image.LossyImageCompressionMethod[0].SetValue(LossyCompressionMethod::ISO_10918_1);
    image.NumberOfFrames.SetValue(1);
    if (optionValue != 0 || !LoadJpegFile(image, path_, flags))
      return false;
  }
  if (!DecodeRowPixels(instance, flags, rowAlignment, interleave))
    return false;
  return MergeRowChainIntoDataSet(target, instances, patient, study, series, equipment, instance,
                                  flags);
}

bool JpegDataAdapter::FillRows(DataSet* target)
{
  return velor::dataadapters::FillRowsThroughFill(*this, target);
}

bool JpegDataAdapter::WriteInstances(DataCollection<InstanceDataRow*>& instances)
{
  return WriteSingleImage(path_, instances, EncoderTransferSyntax(instances));
}

bool JpegDataAdapter::Update(DataSet* dataSet)
{
  return UpdateThroughWriteInstances(*this, dataSet);
}

} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
