#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"

#include "foundations/dataadapters/tiff/ImageFileAdapterSteps.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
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

JpegDataAdapter::JpegDataAdapter(const std::string& path) : ImageFileDataAdapter(path)
{
}

JpegDataAdapter::~JpegDataAdapter() = default;

bool JpegDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                           DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
                           int32_t& interleave, int32_t& sopClassArgument)
{
  instances.Clear();
  const DataFillOptions flags = options == nullptr ? 0 : *options;
  const SOPClass::Enum sopClass = sopClassArgument != 0
                                      ? static_cast<SOPClass::Enum>(sopClassArgument)
                                      : SOPClass::SecondaryCaptureImageStorage;

  NewRowChain rows;
  if (!NewAnonymousRowChain(target, sopClass, rows) ||
      !FillNewInstance(rows.instance, TransferSyntax::JPEGBaseline_Process1, GetPath()))
    return false;
  rows.series->Modality.SetValue(Modality::OT);
  if (rows.instance->IsKind(DataRowKindImage)) {
    auto& image = static_cast<ImageDataRow&>(*rows.instance);
    image.LossyImageCompression.SetValue(true);
    image.LossyImageCompressionMethod[0].SetValue(LossyCompressionMethod::ISO_10918_1);
    image.NumberOfFrames.SetValue(1);
    if (optionValue != 0 || !LoadJpegFile(image, GetPath(), flags))
      return false;
  }
  return DecodeRowPixels(rows.instance, flags, rowAlignment, interleave) &&
         MergeNewRowChain(target, instances, rows, flags);
}

bool JpegDataAdapter::WriteInstances(DataCollection<InstanceDataRow*>& instances)
{
  return WriteSingleImage(GetPath(), instances, EncoderTransferSyntax(instances));
}

} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
