/*
 * Picks the encoder or decoder class for a transfer syntax. Both creators sort the code into a
 * storage family through one shared switch, so reading and writing the same syntax lead to the
 * same family of codec. The encoder's code comes from the caller, while the decoder's comes from
 * the row itself. Once an encoder exists, it can be passed back to learn which syntax its output
 * follows, which for JPEG is worked out from the stored bits.
 */
#include "foundations/adapterbase/transformers/DataTransformerFactory.h"

#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg2000.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderTiff.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderFlat.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg2000.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderTiff.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
enum class Storage
{
  None,
  Flat,
  Jpeg,
  Jpeg2000,
  Tiff
};

// A syntax added here reaches both creators at once; one left out falls to None, which both turn
// into a null pointer instead of a guess at the format.
Storage StorageOf(int32_t transferSyntax)
{
  switch (transferSyntax) {
  case TransferSyntax::ImplicitVRLittleEndian:
  case TransferSyntax::ExplicitVRLittleEndian:
  case TransferSyntax::ExplicitVRBigEndian:
    return Storage::Flat;
  case TransferSyntax::JPEGBaseline_Process1:
  case TransferSyntax::JPEGExtended_Process2_4:
  case TransferSyntax::JPEGLosslessNonHierarchical_Process14:
  case TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14:
    return Storage::Jpeg;
  case TransferSyntax::JPEG2000ImageCompressionLosslessOnly:
  case TransferSyntax::JPEG2000ImageCompression:
    return Storage::Jpeg2000;
  case TransferSyntax::Tiff:
    return Storage::Tiff;
  default:
    return Storage::None;
  }
}
} // namespace

std::unique_ptr<DataTransformerEncoder> CreateDataTransformerEncoder(ImageDataRow* row,
                                                                     int32_t transferSyntax)
{
  switch (StorageOf(transferSyntax)) {
  // Only this family reads the row, so the other encoders can be created with a null one.
  case Storage::Flat: {
    if (row == nullptr)
      return nullptr;
    // A null Planar Configuration reads -1: planes.
    const auto& planar = row->ImagePixel.PlanarConfiguration;
    // The null test comes first, so the value is read only when present: 0 gives true, while 1 or
    // a null value gives false.
    const bool interleaved = !planar.IsNull() && planar.GetValue() == 0;
    return std::make_unique<DataTransformerEncoderFlat>(interleaved);
  }
  case Storage::Jpeg:
    return std::make_unique<DataTransformerEncoderJpeg>(transferSyntax);
  case Storage::Jpeg2000:
    return std::make_unique<DataTransformerEncoderJpeg2000>(transferSyntax);
  case Storage::Tiff:
    return std::make_unique<DataTransformerEncoderTiff>(transferSyntax);
  case Storage::None:
    break;
  }
  return nullptr;
}

std::unique_ptr<DataTransformerDecoder>
CreateDataTransformerDecoder(ImageDataRow* row, int32_t rowAlignment, int32_t interleave)
{
  if (row == nullptr)
    return nullptr;
  const auto& syntax = row->FileMetaInformation.TransferSyntaxUID;
  if (syntax.IsNull())
    return nullptr;
  // The row's own code decides the class; rowAlignment and interleave go to the chosen decoder
  // unchanged and have no say in the choice.
  const int32_t code = syntax.GetValue();
  switch (StorageOf(code)) {
  case Storage::Flat:
    return std::make_unique<DataTransformerDecoderFlat>(rowAlignment, interleave);
  case Storage::Jpeg:
    return std::make_unique<DataTransformerDecoderJpeg>(rowAlignment, interleave);
  case Storage::Jpeg2000:
    return std::make_unique<DataTransformerDecoderJpeg2000>(rowAlignment, interleave);
  case Storage::Tiff:
    return std::make_unique<DataTransformerDecoderTiff>(rowAlignment, interleave);
  case Storage::None:
    break;
  }
  return nullptr;
}

int32_t WrittenTransferSyntax(const DataTransformerEncoder* encoder, ImageDataRow* row,
                              int32_t transferSyntax)
{
  // A dynamic_cast of a null pointer gives null, so a null encoder takes the same early return as
  // one that is not JPEG.
  const auto* jpeg = dynamic_cast<const DataTransformerEncoderJpeg*>(encoder);
  if (jpeg == nullptr || row == nullptr || row->ImagePixel.Frames.IsNull())
    return transferSyntax;
  return jpeg->StreamTransferSyntax(row->ImagePixel.Frames.BitsStored.GetValue());
}
} // namespace VemraDental::DataModule::DataTransformerModule
