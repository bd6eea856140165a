/*
 * Reads one TIFF file into a chain of new rows and writes one image instance back to it. On a
 * fill, the metadata record is read first because it decides the SOP class of the new rows. The
 * file is then decoded into the image row, the pixels are prepared, and the chain is merged into
 * the target. The metadata are applied to the rows last.
 */
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"

#include "foundations/dataadapters/tiff/ImageFileAdapterSteps.h"
#include "foundations/dataadapters/tiff/MetadataTiffZelm6.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

namespace {

// The header, the Image Pixel attributes, with the pixel options the whole file as frame 0, and
// the ImageDescription text as the image comments.
bool LoadTiffFile(ImageDataRow& row, const std::string& path, DataFillOptions options)
{
  VXDecoderTiff decoder(nullptr);
  if (!Guarded([&] { return decoder.DecodeFile(path, true); }))
    return false;
  if (!LoadFileIntoImagePixel(row, decoder, path, options))
    return false;
  // The text comes from the decoder, so it can only be taken after DecodeFile has succeeded.
  row.ImageComments.SetText(decoder.GetText(false));
  return true;
}

} // namespace

TiffDataAdapter::TiffDataAdapter(const std::string& path) : ImageFileDataAdapter(path)
{
}

TiffDataAdapter::~TiffDataAdapter() = default;

bool TiffDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                           DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
                           int32_t& interleave, int32_t& /*sopClass*/)
{
  // Only the merge receives this collection again, so a fill that fails earlier leaves it empty.
  instances.Clear();
  const DataFillOptions flags = options == nullptr ? 0 : *options;

  // Missing or unreadable metadata only leave the rows without them.
  MetadataTiffZelm6 metadata;
  // The result is dropped on purpose: GetSOPClass still answers, with secondary capture, when no
  // record was found.
  metadata.Read(GetPath());

  NewRowChain rows;
  if (!NewAnonymousRowChain(target, metadata.GetSOPClass(), rows) ||
      !FillNewInstance(rows.instance, TransferSyntax::Tiff, GetPath()))
    return false;
  if (rows.instance->IsKind(DataRowKindImage)) {
    auto& image = static_cast<ImageDataRow&>(*rows.instance);
    image.NumberOfFrames.SetValue(1);
    if (optionValue != 0 || !LoadTiffFile(image, GetPath(), flags))
      return false;
  }
  if (!DecodeRowPixels(rows.instance, flags, rowAlignment, interleave) ||
      !MergeNewRowChain(target, instances, rows, flags))
    return false;
  // The answer is not passed on, since Apply returns false for a file without a record and such a
  // file still counts as filled.
  metadata.Apply(rows.patient, rows.study, rows.series, rows.equipment, rows.instance);
  return true;
}

bool TiffDataAdapter::WriteInstances(DataCollection<InstanceDataRow*>& instances)
{
  return WriteSingleImage(GetPath(), instances, TransferSyntax::Tiff);
}

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
