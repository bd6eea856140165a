/*
 * Completes image instances and their series for writing, and holds the pixel rules that the more
 * specific controllers share. An instance passes only if its main image and its icon can both be
 * described; then square aspect ratios are dropped and the base controller finishes the row. The
 * monochrome rules are not applied here: a derived controller calls them with its own limits
 * before it enters this instance completion. Word flags are derived from the bits allocated, so
 * that field has to be settled first.
 */
#include "foundations/dicom/writing/GeneralImageDicomFileDataController.h"

#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

#include <ios>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
namespace {
std::string IntText(const NumberDataType<int>& value)
{
  return value.ToString(std::ios_base::fmtflags{});
}

// Byte data of more than 8 bits a sample goes out as 16-bit words.
void SetWordFlag(PointerDataType& data, const NumberDataType<int>& bitsAllocated)
{
  // With no data or no bit count the flag stays as it was. 8 bits allocated gives byte data, 16
  // gives words.
  if (!data.IsNull() && !bitsAllocated.IsNull())
    data.SetWordData(bitsAllocated.GetValue() > 8);
}

// A ratio of 1:1 is what an image without one has; the image modules do not allow it written.
void DropSquareAspectRatio(ImagePixelDataType& pixel)
{
  auto& ratio = pixel.PixelAspectRatio;
  const auto& row = ratio.GetValueAt(PixelAxes::Row);
  const auto& column = ratio.GetValueAt(PixelAxes::Column);
  // Equal numbers count as square whatever their size, so 2:2 goes the same way as 1:1. A ratio
  // with one half missing is left alone.
  if (!row.IsNull() && !column.IsNull() && row.GetValue() == column.GetValue()) {
    ratio.Clear();
    ratio.SetPresent(false);
  }
}

template <typename I>
void SetWordFlags(CoreMultiDataType<LUTDataType, I>& luts)
{
  // The loop's entries are const, so each LUT is fetched again by its key to be changed.
  for (const auto& entry : luts.GetElements()) {
    LUTDataType& lut = luts[entry.first];
    SetWordFlag(lut.LUTData, lut.BitsAllocated);
  }
}
} // namespace

bool GeneralImageDicomFileDataController::CheckPixelDescription(ImagePixelDataType& pixel)
{
  const bool optional = pixel.IsIconImage();
  // An absent icon is fine, while an absent main image fails the instance.
  if (pixel.IsNull())
    return optional;
  if (pixel.SamplesPerPixel.IsNull() || pixel.PhotometricInterpretation.IsNull())
    return false;
  // Several samples are accepted only as RGB, and a missing planar configuration is then set to
  // color by pixel. A single sample passes with any photometric interpretation.
  if (pixel.SamplesPerPixel.GetValue() > 1) {
    if (pixel.PhotometricInterpretation.GetValue() != PhotometricInterpretation::RGB)
      return false;
    if (pixel.PlanarConfiguration.IsNull())
      pixel.PlanarConfiguration =
          CodedNumberDataType<PlanarConfiguration::Enum>(PlanarConfiguration::ColorByPixel);
  }
  SetWordFlag(pixel.PixelData, pixel.BitsAllocated);
  // The modality and VOI LUTs are handled for the main image only, the palette LUTs for the icon
  // too.
  if (!optional) {
    LUTDataType& modality = pixel.ModalityLUT.LUT;
    SetWordFlag(modality.LUTData, modality.BitsAllocated);
    SetWordFlags(pixel.VOILUT.LUTs);
  }
  SetWordFlags(pixel.PaletteColorLUTs);
  return true;
}

bool GeneralImageDicomFileDataController::CompleteInstance(InstanceDataRow* row)
{
  if (row == nullptr || !row->IsKind(DataRowKindImage))
    return false;
  auto* image = dynamic_cast<ImageDataRow*>(row);
  // The main image is checked first; if it fails, the icon is not looked at.
  if (image == nullptr || !CheckPixelDescription(image->ImagePixel) ||
      !CheckPixelDescription(image->IconImage))
    return false;
  DropSquareAspectRatio(image->ImagePixel);
  DropSquareAspectRatio(image->IconImage);
  PresentIfNull(image->InstanceNumber);
  return DicomFileDataController::CompleteInstance(row);
}

bool GeneralImageDicomFileDataController::CompleteSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  // The DX version deals with Modality before it calls this one, so OT is meant for a series that
  // arrives here without any.
  const CodedStringDataType<Modality::Enum> other(Modality::OT);
  RequireDefault(row->Modality, other, other.ToString(), AttributeId::Modality);
  // The frame of reference of a 3-D series names its reference point, empty when unknown.
  if (row->GetRowType() == DataRowTypeXRay3DCraniofacialSeries)
    PresentIfNull(static_cast<XRay3DCraniofacialSeriesDataRow*>(row)->PositionReferenceIndicator);
  return DicomFileDataController::CompleteSeries(row);
}

void GeneralImageDicomFileDataController::CompleteMonochromeDescription(
    ImagePixelDataType& pixel, const MonochromeRules& rules)
{
  if (pixel.IsIconImage())
    return;
  const PhotometricInterpretation::Enum photometric = pixel.PhotometricInterpretation.GetValue();
  RequireAllowed(pixel.PhotometricInterpretation,
                 photometric == PhotometricInterpretation::MONOCHROME1 ||
                     photometric == PhotometricInterpretation::MONOCHROME2,
                 pixel.PhotometricInterpretation.ToString(),
                 AttributeId::PhotometricInterpretation);

  const int32_t allocated = pixel.BitsAllocated.GetValue();
  RequireAllowed(pixel.BitsAllocated,
                 allocated == rules.allowedBitsAllocated[0] ||
                     allocated == rules.allowedBitsAllocated[1],
                 IntText(pixel.BitsAllocated), AttributeId::BitsAllocated);

  // The lower limit comes from the rules, the upper one is 16 for every caller.
  const int32_t stored = pixel.BitsStored.GetValue();
  RequireAllowed(pixel.BitsStored, stored >= rules.minBitsStored && stored <= 16,
                 IntText(pixel.BitsStored), AttributeId::BitsStored);

  // The expected high bit follows from Bits Stored as it stands after the check above: 12 bits
  // stored give 11. With Bits Stored null the expected value stays null as well.
  NumberDataType<int> highBit;
  if (!pixel.BitsStored.IsNull())
    highBit.SetValue(pixel.BitsStored.GetValue() - 1);
  RequireEqual(pixel.HighBit, highBit, false, AttributeId::HighBit, IntText(pixel.HighBit),
               IntText(highBit), pixel.HighBit.GetValue() == highBit.GetValue());

  const NumberDataType<int> one(1);
  RequireEqual(pixel.SamplesPerPixel, one, true, AttributeId::SamplesPerPixel,
               IntText(pixel.SamplesPerPixel), IntText(one), pixel.SamplesPerPixel.GetValue() == 1);

  if (rules.checkRepresentation) {
    const CodedNumberDataType<PixelRepresentation::Enum> unsignedSamples(
        PixelRepresentation::UnsignedInteger);
    RequireEqual(pixel.PixelRepresentation, unsignedSamples, true, AttributeId::PixelRepresentation,
                 pixel.PixelRepresentation.ToString(), unsignedSamples.ToString(),
                 pixel.PixelRepresentation.GetValue() == unsignedSamples.GetValue());
  }

  RescaleDataType& rescale = pixel.ModalityLUT.Rescale;
  // Intercept and slope are replaced as a pair: a slope of 2 without an intercept is not kept but
  // becomes slope 1 with the default intercept. The error is filed under Rescale Intercept
  // whichever half is missing.
  if (rescale.Intercept.IsNull() || rescale.Slope.IsNull()) {
    RescaleDataType fallback;
    fallback.Intercept.SetValue(rules.defaultIntercept);
    fallback.Slope.SetValue(1.0);
    fallback.RescaleType = CodedStringDataType<ModalityLUTType::Enum>(rules.defaultType);
    AddError(DataError::Error, DataError::AttributeMissingDefaultUsed,
             AttributeId::RescaleIntercept, fallback.ToString(" - "));
    rescale = fallback;
    // The flags are set after the assignment, which overwrites the whole rescale. The type already
    // comes from the rules, so the check below is not needed.
    rescale.SetPresent(true);
    rescale.RescaleType.SetPresent(true);
    return;
  }
  // Here intercept and slope are both given and stay; only the type is changed, after the error
  // text has captured the old one.
  if (rules.requireType &&
      (rescale.RescaleType.IsNull() || rescale.RescaleType.GetValue() != rules.defaultType)) {
    AddError(DataError::Error, DataError::WrongValue, AttributeId::RescaleIntercept,
             rescale.ToString(" - "));
    rescale.RescaleType = CodedStringDataType<ModalityLUTType::Enum>(rules.defaultType);
  }
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
