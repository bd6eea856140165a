#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"

#include "foundations/dataadapters/tiff/ImageFileAdapterSteps.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"

namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule {

namespace {

using namespace TiffCodecModule;

// The header, the Image Pixel attributes and, with the pixel options, the whole file as frame 0;
// the stream is decoded afterwards. Each libjpeg build reads only headers of its own precision,
// so the header is read by the build of the file's precision: 12- and 16-bit files are read too.
bool LoadJpegFile(ImageDataRow& row, const std::string& path, DataFillOptions options)
{
  VXDecoderJpeg decoder(nullptr);
  if (!Guarded([&] { return decoder.DecodeFile(path, true); }))
    return false;
  return LoadFileIntoImagePixel(row, decoder, path, options);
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
  // The quality-driven codec of the stored depth: 8-bit baseline, 12-bit extended, 16-bit
  // lossless.
  return WriteSingleImage(GetPath(), instances, TransferSyntax::JPEGBaseline_Process1);
}

} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
