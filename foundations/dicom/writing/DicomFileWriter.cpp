#include "foundations/dicom/writing/DicomFileWriter.h"

#include "foundations/dataadapters/transformers/DataTransformerEncoderFlat.h"
#include "foundations/dataadapters/transformers/PixelFrameLayout.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/dicom/dictionary/DicomAttributeId.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace velor::dicomwriting {
namespace {

namespace Id = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::AttributeId;
using namespace VemraDental::DataModule;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDataElementPtr;
using AnatomicRegionItem = AnatomicElementDataType<AnatomicRegion>;
using ToothItem = AnatomicElementDataType<ToothNumber>;
using ModifierItem = CodeSequenceEnumeratedDataType<AnatomicModifier>;
using IntList = MultiCodedStringDataType<NumberDataType<int>, unsigned>;
using DoubleList = MultiCodedStringDataType<NumberDataType<double>, unsigned>;

constexpr const char* kSolvexCreator = "SOLVEX";
constexpr const char* kIlmoCreator = "IlmoDentalPrivate";

// Code value, scheme and meaning; the version is not written. A null code leaves the item empty.
bool WriteCode(Adapter& adapter, Element* item, const CodeSequenceDataType& code)
{
  adapter.PutText(Id::CodeValue, code.CodeValue, item);
  adapter.PutText(Id::CodingSchemeDesignator, code.CodingSchemeDesignator, item);
  adapter.PutText(Id::CodeMeaning, code.CodeMeaning, item);
  return true;
}

template <typename T>
bool WriteAnatomicElement(Adapter& adapter, Element* item, const AnatomicElementDataType<T>& code)
{
  WriteCode(adapter, item, code);
  return adapter.PutSequence(Id::AnatomicRegionModifierSequence, code.Modifiers, item,
                             [](Adapter& a, Element* modifier, const ModifierItem& entry) {
                               return WriteCode(a, modifier, entry);
                             });
}

// An empty sequence element.
bool WriteEmptySequence(Adapter& adapter, int32_t attributeId, Element* parent)
{
  return adapter.GetOrCreateElement(attributeId, parent, true) != nullptr;
}

// A list of items; a list without entries that is to be written anyway (a type-2 sequence) is
// an empty sequence, not an item without values.
template <typename T, typename PutItem>
bool PutList(Adapter& adapter, int32_t attributeId, const CoreMultiDataType<T, unsigned>& list,
             Element* parent, PutItem putItem)
{
  if (list.GetCount() == 0)
    return !list.IsPresent() || WriteEmptySequence(adapter, attributeId, parent);
  return adapter.PutSequence(attributeId, list, parent, putItem);
}

// Anatomic Region Sequence: one item holding the code and its modifiers; empty when the region
// is to be written without a code.
bool WriteAnatomicRegion(Adapter& adapter, const AnatomicRegionItem& region, Element* parent)
{
  if (region.IsNull() && region.Modifiers.IsNull())
    return !region.IsPresent() || WriteEmptySequence(adapter, Id::AnatomicRegionSequence, parent);
  DicomDataElementPtr item = adapter.GetOrCreateElement(Id::AnatomicRegionSequence, parent, false);
  return item && WriteAnatomicElement(adapter, item.get(), region);
}

bool WritePrimaryAnatomicStructures(Adapter& adapter,
                                    const CoreMultiCodedStringDataType<ToothItem, unsigned>& list,
                                    Element* parent)
{
  return PutList(adapter, Id::PrimaryAnatomicStructureSequence, list, parent,
                 [](Adapter& a, Element* item, const ToothItem& tooth) {
                   return WriteAnatomicElement(a, item, tooth);
                 });
}

bool WriteReferencedImage(Adapter& adapter, Element* item,
                          const InstanceReferenceDataType& reference)
{
  adapter.PutValue(Id::ReferencedSOPClassUID, reference.ReferencedSOPClassUID, item);
  adapter.PutValue(Id::ReferencedSOPInstanceUID, reference.ReferencedSOPInstanceUID, item);
  adapter.PutValue(Id::ReferencedFrameNumber, reference.ReferencedFrameNumber, item);
  return true;
}

// X-Ray Tube Current in mA from the value in uA, cut to an integer.
void WriteTubeCurrent(Adapter& adapter, const NumberDataType<double>& microAmperes)
{
  if (microAmperes.IsNull())
    return;
  const NumberDataType<int> milliAmperes(static_cast<int>(microAmperes.GetValue()) / 1000);
  adapter.PutValue(Id::XRayTubeCurrent, milliAmperes);
}

template <typename T>
bool AnySet(const T& value)
{
  return !value.IsNull();
}

// A single-sample frame whose rows lie packed is, for the flat encoder, its own buffer: that
// buffer is shared instead of copied. The back ends take frames in machine order (they swap the
// words themselves when they save big endian), so nothing else is done to them.
bool SharePackedFrame(const DataTransformerModule::DataTransformerEncoder& encoder,
                      const FrameContainerDataType::Frame& frame, PointerDataType& encoded)
{
  if (dynamic_cast<const DataTransformerModule::DataTransformerEncoderFlat*>(&encoder) == nullptr)
    return false;
  velor::dataadapters::PixelFrameLayout layout;
  if (!velor::dataadapters::ReadPixelFrameLayout(frame, layout) || layout.samples != 1 ||
      (layout.lineStep != 0 && layout.lineStep != static_cast<int64_t>(layout.PixelRowBytes())))
    return false;
  const PointerDataType* plane = frame.GetPlane(0);
  if (plane == nullptr || plane->IsNull())
    return false;
  encoded = *plane;
  return true;
}

} // namespace

void DicomFileWriter::WriteCreator(const char* creator)
{
  WStringDataType text;
  text.SetText(creator);
  adapter_.PutText(Id::Solvex_PrivateCreatorID, text);
}

bool DicomFileWriter::WriteModules(PatientDataRow& patient, StudyDataRow& study,
                                   SeriesDataRow& series, EquipmentDataRow& equipment,
                                   InstanceDataRow& instance)
{
  return WritePatient(patient) && WriteStudy(study) && WriteSeries(series) &&
         WriteEquipment(equipment) && WriteInstance(instance);
}

bool DicomFileWriter::WritePatient(PatientDataRow& row)
{
  adapter_.PutText(Id::PatientsName, row.PatientsName);
  adapter_.PutText(Id::PatientID, row.PatientID);
  adapter_.PutValue(Id::PatientsBirthDate, row.PatientsBirthDate);
  adapter_.PutValue(Id::PatientsSex, row.PatientsSex);
  adapter_.PutValue(Id::OtherPatientIDs, row.OtherPatientIDs);
  adapter_.PutValue(Id::OtherPatientNames, row.OtherPatientNames);
  adapter_.PutText(Id::EthnicGroup, row.EthnicGroup);
  adapter_.PutText(Id::PatientComments, row.PatientComments);
  adapter_.PutText(Id::PatientsBirthName, row.PatientsBirthName);
  adapter_.PutText(Id::Occupation, row.Occupation);
  adapter_.PutValue(Id::PatientsSize, row.PatientsSize);
  adapter_.PutValue(Id::PatientsWeight, row.PatientsWeight);
  adapter_.PutValue(Id::PatientsAddress, row.PatientsAddress);
  adapter_.PutValue(Id::PatientsTelephoneNumbers, row.PatientsTelephoneNumbers);
  adapter_.PutValue(Id::MedicalAlerts, row.MedicalAlerts);
  adapter_.PutText(Id::AdditionalPatientHistory, row.AdditionalPatientHistory);
  adapter_.PutValue(Id::PregnancyStatus, row.PregnancyStatus);
  return true;
}

bool DicomFileWriter::WriteStudy(StudyDataRow& row)
{
  adapter_.PutValue(Id::StudyInstanceUID, row.StudyInstanceUID);
  adapter_.PutValue(Id::StudyDate, row.StudyDate);
  adapter_.PutValue(Id::StudyTime, row.StudyDate);
  adapter_.PutText(Id::ReferringPhysiciansName, row.ReferringPhysiciansName);
  adapter_.PutText(Id::StudyID, row.StudyID);
  adapter_.PutText(Id::AccessionNumber, row.AccessionNumber);
  adapter_.PutText(Id::StudyDescription, row.StudyDescription);
  adapter_.PutValue(Id::PhysiciansOfRecord, row.PhysiciansOfRecord);
  adapter_.PutValue(Id::NameOfPhysiciansReadingStudy, row.NameOfPhysiciansReadingStudy);
  return PutList(adapter_, Id::ProcedureCodeSequence, row.ProcedureCodeSequence, nullptr,
                 WriteCode);
}

bool DicomFileWriter::WriteSeries(SeriesDataRow& row)
{
  adapter_.PutValue(Id::Modality, row.Modality);
  adapter_.PutValue(Id::SeriesInstanceUID, row.SeriesInstanceUID);
  adapter_.PutValue(Id::SeriesNumber, row.SeriesNumber);
  adapter_.PutValue(Id::Laterality, row.Laterality);
  adapter_.PutValue(Id::SeriesDate, row.SeriesDateTime);
  adapter_.PutValue(Id::SeriesTime, row.SeriesDateTime);
  adapter_.PutValue(Id::PerformingPhysiciansName, row.PerformingPhysiciansName);
  adapter_.PutText(Id::ProtocolName, row.ProtocolName);
  adapter_.PutText(Id::SeriesDescription, row.SeriesDescription);
  adapter_.PutValue(Id::OperatorsName, row.OperatorsName);
  adapter_.PutValue(Id::BodyPartExamined, row.BodyPartExamined);
  adapter_.PutValue(Id::PatientPosition, row.PatientPosition);
  switch (row.GetRowType()) {
  case DataRowTypeDxSeries:
  case DataRowTypeIoSeries: {
    auto& dx = static_cast<DxSeriesDataRow&>(row);
    adapter_.PutValue(Id::PresentationIntentType, dx.PresentationIntentType);
    adapter_.PutValue(Id::FrameOfReferenceUID, dx.FrameOfReferenceUID);
    adapter_.PutText(Id::PositionReferenceIndicator, dx.PositionReferenceIndicator);
    break;
  }
  case DataRowTypeCtSeries: {
    auto& ct = static_cast<CtSeriesDataRow&>(row);
    adapter_.PutValue(Id::FrameOfReferenceUID, ct.FrameOfReferenceUID);
    adapter_.PutText(Id::PositionReferenceIndicator, ct.PositionReferenceIndicator);
    break;
  }
  case DataRowTypeXRay3DCraniofacialSeries: {
    auto& xray = static_cast<XRay3DCraniofacialSeriesDataRow&>(row);
    adapter_.PutValue(Id::FrameOfReferenceUID, xray.FrameOfReferenceUID);
    adapter_.PutText(Id::PositionReferenceIndicator, xray.PositionReferenceIndicator);
    break;
  }
  case DataRowTypeCrSeries: {
    auto& cr = static_cast<CrSeriesDataRow&>(row);
    adapter_.PutValue(Id::ViewPosition, cr.ViewPosition);
    adapter_.PutText(Id::FilterType, cr.FilterType);
    adapter_.PutText(Id::PlateType, cr.PlateType);
    break;
  }
  default:
    break;
  }
  return true;
}

bool DicomFileWriter::WriteEquipment(EquipmentDataRow& row)
{
  adapter_.PutText(Id::Manufacturer, row.Manufacturer);
  adapter_.PutText(Id::InstitutionName, row.InstitutionName);
  adapter_.PutText(Id::InstitutionAddress, row.InstitutionAddress);
  adapter_.PutText(Id::StationName, row.StationName);
  adapter_.PutText(Id::InstitutionalDepartmentName, row.InstitutionalDepartmentName);
  adapter_.PutText(Id::ManufacturersModelName, row.ManufacturersModelName);
  adapter_.PutText(Id::DeviceSerialNumber, row.DeviceSerialNumber);
  adapter_.PutValue(Id::SoftwareVersions, row.SoftwareVersions);
  adapter_.PutValue(Id::PixelPaddingValue, row.PixelPaddingValue);
  if (row.GetRowType() == DataRowTypeDxEquipment) {
    auto& dx = static_cast<DxEquipmentDataRow&>(row);
    adapter_.PutValue(Id::ImagerPixelSpacing, dx.ImagerPixelSpacing);
    adapter_.PutValue(Id::FieldOfViewOrigin, dx.FieldOfViewOrigin);
    adapter_.PutValue(Id::FieldOfViewRotation, dx.FieldOfViewRotation);
    adapter_.PutValue(Id::FieldOfViewHorizontalFlip, dx.FieldOfViewHorizontalFlip);
    adapter_.PutValue(Id::DetectorType, dx.DetectorType);
    adapter_.PutText(Id::DetectorID, dx.DetectorID);
    adapter_.PutText(Id::DetectorManufacturerName, dx.DetectorManufacturerName);
    adapter_.PutText(Id::DetectorManufacturersModelName, dx.DetectorManufacturersModelName);
    adapter_.PutValue(Id::DateOfLastDetectorCalibration, dx.DateTimeOfLastDetectorCalibration);
    adapter_.PutValue(Id::DetectorBinning, dx.DetectorBinning);
    adapter_.PutValue(Id::DetectorActiveShape, dx.DetectorActiveShape);
    adapter_.PutValue(Id::DetectorActiveDimensions, dx.DetectorActiveDimensions);
    adapter_.PutText(Id::DetectorMode, dx.DetectorMode);
    adapter_.PutValue(Id::PixelSpacing, dx.PixelSpacing);
    adapter_.PutValue(Id::PixelSpacingCalibrationType, dx.PixelSpacingCalibrationType);
    adapter_.PutText(Id::PixelSpacingCalibrationDescription, dx.PixelSpacingCalibrationDescription);
  } else if (row.GetRowType() == DataRowTypeScEquipment) {
    auto& sc = static_cast<ScEquipmentDataRow&>(row);
    adapter_.PutValue(Id::ConversionType, sc.ConversionType);
    adapter_.PutText(Id::SecondaryCaptureDeviceID, sc.SecondaryCaptureDeviceID);
    adapter_.PutText(Id::SecondaryCaptureDeviceManufacturer, sc.SecondaryCaptureDeviceManufacturer);
    adapter_.PutText(Id::SecondaryCaptureDeviceManufacturersModelName,
                     sc.SecondaryCaptureDeviceManufacturersModelName);
    adapter_.PutValue(Id::SecondaryCaptureDeviceSoftwareVersions,
                      sc.SecondaryCaptureDeviceSoftwareVersions);
  }
  return true;
}

bool DicomFileWriter::WriteInstance(InstanceDataRow& row)
{
  adapter_.PutValue(Id::SOPClassUID, row.SOPClass);
  adapter_.PutValue(Id::SOPInstanceUID, row.SOPInstanceUID);
  adapter_.PutValue(Id::InstanceCreationDate, row.InstanceCreationDateTime);
  adapter_.PutValue(Id::InstanceCreationTime, row.InstanceCreationDateTime);
  adapter_.PutValue(Id::InstanceNumber, row.InstanceNumber);
  if (NeedsSpecificCharacterSet(row.SpecificCharacterSet, true))
    adapter_.PutValue(Id::SpecificCharacterSet, row.SpecificCharacterSet);

  const DicomFileMetaInformationDataType& meta = row.FileMetaInformation;
  adapter_.PutValue(Id::FileMetaInformationVersion, meta.FileMetaInformationVersion);
  adapter_.PutValue(Id::MediaStorageSOPClassUID, meta.MediaStorageSOPClassUID);
  adapter_.PutValue(Id::MediaStorageSOPInstanceUID, meta.MediaStorageSOPInstanceUID);
  adapter_.PutValue(Id::TransferSyntaxUID, meta.TransferSyntaxUID);
  adapter_.PutValue(Id::ImplementationClassUID, meta.ImplementationClassUID);
  adapter_.PutText(Id::ImplementationVersionName, meta.ImplementationVersionName);
  adapter_.PutValue(Id::SourceApplicationEntityTitle, meta.SourceApplicationEntityTitle);
  if (!meta.PrivateInformationCreatorUID.IsNull() && !meta.PrivateInformation.IsNull()) {
    adapter_.PutValue(Id::PrivateInformationCreatorUID, meta.PrivateInformationCreatorUID);
    adapter_.PutValue(Id::PrivateInformation, meta.PrivateInformation);
  }

  if (row.IsKind(DataRowKindImage))
    return WriteImage(static_cast<ImageDataRow&>(row));
  if (row.IsKind(DataRowKindPresentationState))
    return WritePresentationState(static_cast<PresentationStateDataRow&>(row));
  return true;
}

bool DicomFileWriter::WriteImage(ImageDataRow& row)
{
  adapter_.PutValue(Id::PatientOrientation, row.PatientOrientation);
  adapter_.PutValue(Id::ContentDate, row.ContentDateTime);
  adapter_.PutValue(Id::ContentTime, row.ContentDateTime);
  adapter_.PutValue(Id::ImageType, row.ImageType);
  adapter_.PutValue(Id::AcquisitionNumber, row.AcquisitionNumber);
  adapter_.PutValue(Id::AcquisitionDate, row.AcquisitionDateTime);
  adapter_.PutValue(Id::AcquisitionTime, row.AcquisitionDateTime);
  if (!PutList(adapter_, Id::SourceImageSequence, row.SourceImageSequence, nullptr,
               WriteReferencedImage))
    return false;
  adapter_.PutValue(Id::ImagesInAcquisition, row.ImagesInAcquisition);
  adapter_.PutText(Id::ImageComments, row.ImageComments);
  adapter_.PutValue(Id::QualityControlImage, row.QualityControlImage);
  adapter_.PutValue(Id::BurnedInAnnotation, row.BurnedInAnnotation);
  adapter_.PutValue(Id::LossyImageCompression_0028, row.LossyImageCompression);
  adapter_.PutValue(Id::LossyImageCompressionRatio, row.LossyImageCompressionRatio);
  adapter_.PutValue(Id::LossyImageCompressionMethod, row.LossyImageCompressionMethod);
  adapter_.PutValue(Id::PresentationLUTShape, row.PresentationLUTShape);

  const FrameContainerDataType& frames = row.ImagePixel.Frames;
  if (!frames.IsNull() && frames.GetFrameCount() > 1)
    adapter_.PutValue(Id::NumberOfFrames,
                      NumberDataType<int>(static_cast<int>(frames.GetFrameCount())));

  if (!row.IconImage.IsNull()) {
    DicomDataElementPtr icon = adapter_.GetOrCreateElement(Id::IconImageSequence, nullptr, false);
    if (!icon || !WriteImagePixel(row.IconImage, icon.get(), false))
      return false;
  }
  return WriteImagePixel(row.ImagePixel, nullptr, true) && WriteImageKind(row);
}

bool DicomFileWriter::WriteImagePixel(ImagePixelDataType& group, Element* parent, bool main)
{
  adapter_.PutValue(Id::SamplesPerPixel, group.SamplesPerPixel, parent);
  adapter_.PutValue(Id::PhotometricInterpretation, group.PhotometricInterpretation, parent);
  adapter_.PutValue(Id::Rows, group.Rows, parent);
  adapter_.PutValue(Id::Columns, group.Columns, parent);
  adapter_.PutValue(Id::BitsAllocated, group.BitsAllocated, parent);
  adapter_.PutValue(Id::BitsStored, group.BitsStored, parent);
  adapter_.PutValue(Id::HighBit, group.HighBit, parent);
  adapter_.PutValue(Id::PixelRepresentation, group.PixelRepresentation, parent);
  adapter_.PutValue(Id::PlanarConfiguration, group.PlanarConfiguration, parent);
  adapter_.PutValue(Id::PixelAspectRatio, group.PixelAspectRatio, parent);
  adapter_.PutValue(Id::SmallestImagePixelValue, group.SmallestImagePixelValue, parent);
  adapter_.PutValue(Id::LargestImagePixelValue, group.LargestImagePixelValue, parent);
  if (group.Frames.IsNull()) {
    if (!group.PixelData.IsNull()) {
      DicomDataElementPtr pixels = adapter_.GetOrCreateElement(Id::PixelData, parent, false);
      if (!pixels)
        return false;
      pixels->GetCodec()->Set(group.PixelData);
    }
  } else if (!WriteFrames(group, parent)) {
    return false;
  }

  if (main) {
    const LUTDataType& modality = group.ModalityLUT.LUT;
    if (!modality.IsNull() || modality.IsPresent()) {
      DicomDataElementPtr item =
          adapter_.GetOrCreateElement(Id::ModalityLUTSequence, parent, false);
      if (!item || !WriteLut(modality, item.get(), Id::LUTDescriptor, Id::LUTData))
        return false;
    }
    const RescaleDataType& rescale = group.ModalityLUT.Rescale;
    adapter_.PutValue(Id::RescaleIntercept, rescale.Intercept, parent);
    adapter_.PutValue(Id::RescaleSlope, rescale.Slope, parent);
    adapter_.PutValue(Id::RescaleType, rescale.RescaleType, parent);
    if (!adapter_.PutSequence(Id::VOILUTSequence, group.VOILUT.LUTs, parent,
                              [this](Adapter&, Element* item, const LUTDataType& lut) {
                                return WriteLut(lut, item, Id::LUTDescriptor, Id::LUTData);
                              }))
      return false;
    DoubleList centers;
    DoubleList widths;
    for (const auto& [index, window] : group.VOILUT.Windows.GetElements()) {
      if (!window.Center.IsNull())
        centers[index] = window.Center;
      if (!window.Width.IsNull())
        widths[index] = window.Width;
    }
    adapter_.PutValue(Id::WindowCenter, centers, parent);
    adapter_.PutValue(Id::WindowWidth, widths, parent);
    adapter_.PutValue(Id::VOILUTFunction, group.VOILUT.VOILUTFunction, parent);
  }

  static constexpr int32_t kPalette[3][2] = {
      {Id::RedPaletteColorLookupTableDescriptor, Id::RedPaletteColorLookupTableData},
      {Id::GreenPaletteColorLookupTableDescriptor, Id::GreenPaletteColorLookupTableData},
      {Id::BluePaletteColorLookupTableDescriptor, Id::BluePaletteColorLookupTableData}};
  for (uint32_t color = 0; color < 3; ++color) {
    const LUTDataType& lut =
        group.PaletteColorLUTs.GetValueAt(static_cast<PaletteColor::Enum>(color));
    if (!lut.IsNull() && !WriteLut(lut, parent, kPalette[color][0], kPalette[color][1]))
      return false;
  }
  return true;
}

bool DicomFileWriter::WriteLut(const LUTDataType& lut, Element* item, int32_t descriptorId,
                               int32_t dataId)
{
  if (lut.IsNull())
    return true;
  uint16_t entries = 0;
  IntList descriptor;
  if (LUTDataType::EntryCountToDescriptor(lut.NumberOfEntries.GetValue(), entries))
    descriptor[0].SetValue(entries);
  descriptor[1] = lut.FirstMappedValue;
  descriptor[2] = lut.BitsAllocated;
  adapter_.PutValue(descriptorId, descriptor, item);
  if (dataId == Id::LUTData) {
    adapter_.PutText(Id::LUTExplanation, lut.Explanation, item);
    adapter_.PutValue(Id::LUTData, lut.LUTData, item);
    adapter_.PutValue(Id::ModalityLUTType, lut.LUTType, item);
    return true;
  }
  adapter_.PutValue(dataId, lut.LUTData, item);
  return true;
}

bool DicomFileWriter::WriteFrames(ImagePixelDataType& group, Element* parent)
{
  const FrameContainerDataType& frames = group.Frames;
  auto* encoder = adapter_.GetEncoder();
  if (encoder == nullptr)
    return false;
  const uint32_t count = frames.GetFrameCount();
  if (encoder->IsEncapsulated()) {
    DicomDataElementPtr pixels = adapter_.CreateEncapsulatedPixelData(Id::PixelData, parent, count);
    if (!pixels)
      return false;
    for (uint32_t number = 0; number < count; ++number) {
      const FrameContainerDataType::Frame* frame = frames.GetFrame(number);
      PointerDataType encoded;
      if (frame == nullptr || frame->IsNull() || !encoder->EncodeFrame(frame, encoded) ||
          encoded.IsNull())
        return false;
      FrameContainerDataType fragment;
      fragment.Compressed = CoreDataType<bool>(true);
      fragment.AddFrame(0)->SetPlane(encoded.GetData(), encoded.GetSize(), 0, false);
      pixels->frameNumber = static_cast<int32_t>(number);
      pixels->GetCodec()->Set(*fragment.GetFrame(0));
    }
    return true;
  }
  DicomDataElementPtr pixels = adapter_.GetOrCreateElement(Id::PixelData, parent, false);
  if (!pixels)
    return false;
  // The frames one after the other, each as long as the first (a shorter one is padded with
  // zeros). A single frame is handed over as the encoder made it, never copied here.
  const auto encode = [&](uint32_t number, PointerDataType& encoded) {
    const FrameContainerDataType::Frame* frame = frames.GetFrame(number);
    if (frame == nullptr || frame->IsNull())
      return false;
    if (SharePackedFrame(*encoder, *frame, encoded))
      return true;
    return encoder->EncodeFrame(frame, encoded) && !encoded.IsNull();
  };
  PointerDataType all;
  if (count != 0 && !encode(0, all))
    return false;
  if (count > 1) {
    const uint32_t frameSize = all.GetSize();
    const uint64_t total = static_cast<uint64_t>(frameSize) * count;
    // Every byte is written below: the buffer is not cleared first.
    std::unique_ptr<uint8_t[]> joined(total > UINT32_MAX ? nullptr
                                                         : new (std::nothrow) uint8_t[total]);
    if (!joined)
      return false;
    PointerDataType encoded = all;
    for (uint32_t number = 0; number < count; ++number) {
      if (number != 0 && !encode(number, encoded))
        return false;
      uint8_t* target = joined.get() + static_cast<size_t>(frameSize) * number;
      const uint32_t size = std::min(frameSize, encoded.GetSize());
      std::memcpy(target, encoded.GetData(), size);
      std::memset(target + size, 0, frameSize - size);
    }
    all.SetData(joined.release(), static_cast<uint32_t>(total));
  }
  FrameContainerDataType whole;
  whole.BitsAllocated = frames.BitsAllocated;
  whole.AddFrame(0)->SetPlane(all.GetData(), all.GetSize(), 0, false);
  pixels->GetCodec()->Set(*whole.GetFrame(0));
  return true;
}

bool DicomFileWriter::WriteImageKind(ImageDataRow& row)
{
  switch (row.GetRowType()) {
  case DataRowTypeDxImage:
  case DataRowTypeIoImage: {
    auto& dx = static_cast<DxImageDataRow&>(row);
    adapter_.PutValue(Id::ImageLaterality, dx.ImageLaterality);
    if (!WriteAnatomicRegion(adapter_, dx.AnatomicRegionSequence, nullptr))
      return false;
    adapter_.PutValue(Id::PixelIntensityRelationship, dx.PixelIntensityRelationship);
    adapter_.PutValue(Id::PixelIntensityRelationshipSign, dx.PixelIntensityRelationshipSign);
    adapter_.PutValue(Id::CalibrationImage, dx.CalibrationImage);
    adapter_.PutText(Id::AcquisitionDeviceProcessingCode, dx.AcquisitionDeviceProcessingCode);
    adapter_.PutValue(Id::PositionerType, dx.PositionerType);
    adapter_.PutValue(Id::PositionerPrimaryAngle, dx.PositionerPrimaryAngle);
    adapter_.PutValue(Id::PositionerSecondaryAngle, dx.PositionerSecondaryAngle);
    adapter_.PutValue(Id::KVP, dx.KVP);
    adapter_.PutValue(Id::ExposureTime, dx.ExposureTime);
    adapter_.PutValue(Id::ImageAreaDoseProduct, dx.ImageAreaDoseProduct);
    adapter_.PutValue(Id::XRayTubeCurrentInuA, dx.XRayTubeCurrentInuA);
    adapter_.PutValue(Id::RelativeXRayExposure, dx.RelativeXRayExposure);
    adapter_.PutValue(Id::CollimatorShape, dx.CollimatorShape);
    adapter_.PutValue(Id::CollimatorLeftVerticalEdge, dx.CollimatorLeftVerticalEdge);
    adapter_.PutValue(Id::CollimatorRightVerticalEdge, dx.CollimatorRightVerticalEdge);
    adapter_.PutValue(Id::CollimatorUpperHorizontalEdge, dx.CollimatorUpperHorizontalEdge);
    adapter_.PutValue(Id::CollimatorLowerHorizontalEdge, dx.CollimatorLowerHorizontalEdge);
    adapter_.PutValue(Id::CenterOfCircularCollimator, dx.CenterOfCircularCollimator);
    adapter_.PutValue(Id::RadiusOfCircularCollimator, dx.RadiusOfCircularCollimator);
    adapter_.PutValue(Id::VerticesOfThePolygonalCollimator, dx.VerticesOfThePolygonalCollimator);

    if (!dx.Solvex_ProgramNumber.IsNull()) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_ProgramNumber, dx.Solvex_ProgramNumber);
#if defined(VELOR_DICOM_FULL_FORM)
      adapter_.PutValue(Id::Solvex_ProgramUID, dx.Solvex_ProgramUID);
#endif
      const auto zoneCount = static_cast<int>(dx.Solvex_ImageZones.GetCount());
      if (zoneCount != 0) {
        adapter_.PutValue(Id::Solvex_NumberOfImageZones, NumberDataType<int>(zoneCount));
        adapter_.PutValue(Id::Solvex_ImageZones, dx.Solvex_ImageZones);
      }
      adapter_.PutValue(Id::Solvex_PanoramicImageType, dx.Solvex_PanoramicImageType);
      adapter_.PutValue(Id::Solvex_PanoramicAcquisitionMode, dx.Solvex_PanoramicAcquisitionMode);
      adapter_.PutValue(Id::Solvex_DentalArchType, dx.Solvex_DentalArchType);
      adapter_.PutValue(Id::Solvex_DentalArchSize, dx.Solvex_DentalArchSize);
      adapter_.PutValue(Id::Solvex_DentalArchShape, dx.Solvex_DentalArchShape);
      adapter_.PutValue(Id::Solvex_ImageLayerPosition, dx.Solvex_ImageLayerPosition);
      adapter_.PutText(Id::Solvex_TrajectoryVersion, dx.Solvex_TrajectoryVersion);
    }
    if (AnySet(dx.Solvex_DarkValue) || AnySet(dx.Solvex_SaturationValue) ||
        AnySet(dx.Solvex_PositionOfSourceProjection) ||
        AnySet(dx.Solvex_SourceDetectorTiltMatrix)) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_DarkValue, dx.Solvex_DarkValue);
      adapter_.PutValue(Id::Solvex_SaturationValue, dx.Solvex_SaturationValue);
      adapter_.PutValue(Id::Solvex_PositionOfSourceProjection,
                        dx.Solvex_PositionOfSourceProjection);
#if defined(VELOR_DICOM_FULL_FORM)
      adapter_.PutValue(Id::Solvex_SourceDetectorTiltMatrix, dx.Solvex_SourceDetectorTiltMatrix);
#endif
    }
    adapter_.PutValue(Id::DistanceSourceToIsocenter, dx.DistanceSourceToIsocenter);
    adapter_.PutValue(Id::DistanceSourceToDetector, dx.DistanceSourceToDetector);
    if (AnySet(dx.Solvex_HeadClampRingPosition)) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_HeadClampRingPosition, dx.Solvex_HeadClampRingPosition);
    }
    adapter_.PutValue(Id::ImageToEquipmentMappingMatrix, dx.ImageToEquipmentMappingMatrix);
    if (AnySet(dx.Solvex_PositionOfIsocenterProjection)) {
#if defined(VELOR_DICOM_FULL_FORM)
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_PositionOfIsocenterProjection,
                        dx.Solvex_PositionOfIsocenterProjection);
#endif
      IntList standard;
      for (unsigned index = 0; index < 2; ++index) {
        const auto& value = dx.Solvex_PositionOfIsocenterProjection.GetValueAt(index);
        if (!value.IsNull())
          standard[index].SetValue(static_cast<int>(value.GetValue()));
      }
      adapter_.PutValue(Id::PositionOfIsocenterProjection, standard);
    }
    adapter_.PutValue(Id::PositionerIsocenterDetectorRotationAngle,
                      dx.PositionerIsocenterDetectorRotationAngle);
    if (!WriteEmptySequence(adapter_, Id::AcquisitionContextSequence, nullptr))
      return false;
    if (row.GetRowType() == DataRowTypeIoImage) {
      auto& io = static_cast<IoImageDataRow&>(row);
      if (!WritePrimaryAnatomicStructures(adapter_, io.PrimaryAnatomicStructureSequence, nullptr))
        return false;
#if defined(VELOR_DICOM_FULL_FORM)
      if (io.Solvex_ZepEasyPosInformation.GetCount() == 6) {
        WriteCreator(kSolvexCreator);
        adapter_.PutValue(Id::Solvex_ZepEasyPosInformation, io.Solvex_ZepEasyPosInformation);
      }
#endif
    }
    return true;
  }
  case DataRowTypeCtImage: {
    auto& ct = static_cast<CtImageDataRow&>(row);
    adapter_.PutValue(Id::PixelSpacing, ct.PixelSpacing);
    adapter_.PutValue(Id::ImageOrientationPatient, ct.ImageOrientationPatient);
    adapter_.PutValue(Id::ImagePositionPatient, ct.ImagePositionPatient);
    adapter_.PutValue(Id::SliceThickness, ct.SliceThickness);
    adapter_.PutValue(Id::SliceLocation, ct.SliceLocation);
    adapter_.PutValue(Id::KVP, ct.KVP);
    adapter_.PutValue(Id::ExposureTime, ct.ExposureTime);
    adapter_.PutValue(Id::ImageAreaDoseProduct, ct.ImageAreaDoseProduct);
    if (!ct.XRayTubeCurrentInuA.IsNull()) {
      WriteTubeCurrent(adapter_, ct.XRayTubeCurrentInuA);
      adapter_.PutValue(Id::XRayTubeCurrentInuA, ct.XRayTubeCurrentInuA);
    }
    if (!WriteAnatomicRegion(adapter_, ct.AnatomicRegionSequence, nullptr) ||
        !WritePrimaryAnatomicStructures(adapter_, ct.PrimaryAnatomicStructureSequence, nullptr))
      return false;
    adapter_.PutValue(Id::ImageToEquipmentMappingMatrix, ct.ImageToEquipmentMappingMatrix);
    if (!ct.Solvex_ProgramNumber.IsNull()) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_ProgramNumber, ct.Solvex_ProgramNumber);
#if defined(VELOR_DICOM_FULL_FORM)
      adapter_.PutValue(Id::Solvex_ProgramUID, ct.Solvex_ProgramUID);
#endif
    }
    adapter_.PutValue(Id::DetectorType, ct.DetectorType);
    adapter_.PutText(Id::DetectorID, ct.DetectorID);
    adapter_.PutText(Id::DetectorManufacturerName, ct.DetectorManufacturerName);
    adapter_.PutText(Id::DetectorManufacturersModelName, ct.DetectorManufacturersModelName);
    adapter_.PutValue(Id::DateOfLastDetectorCalibration, ct.DateOfLastDetectorCalibration);
    return true;
  }
  case DataRowTypeScImage: {
    auto& sc = static_cast<ScImageDataRow&>(row);
    adapter_.PutValue(Id::DateOfSecondaryCapture, sc.DateTimeOfSecondaryCapture);
    adapter_.PutValue(Id::TimeOfSecondaryCapture, sc.DateTimeOfSecondaryCapture);
    return true;
  }
  case DataRowTypeVlImage: {
    auto& vl = static_cast<VlImageDataRow&>(row);
    return WriteAnatomicRegion(adapter_, vl.AnatomicRegionSequence, nullptr) &&
           WritePrimaryAnatomicStructures(adapter_, vl.PrimaryAnatomicStructureSequence, nullptr) &&
           WriteEmptySequence(adapter_, Id::AcquisitionContextSequence, nullptr);
  }
  case DataRowTypeCrImage: {
    auto& cr = static_cast<CrImageDataRow&>(row);
    adapter_.PutValue(Id::ImagerPixelSpacing, cr.ImagerPixelSpacing);
    adapter_.PutValue(Id::KVP, cr.KVP);
    adapter_.PutValue(Id::ExposureTime, cr.ExposureTime);
    WriteTubeCurrent(adapter_, cr.XRayTubeCurrentInuA);
    if (!WriteAnatomicRegion(adapter_, cr.AnatomicRegionSequence, nullptr) ||
        !WritePrimaryAnatomicStructures(adapter_, cr.PrimaryAnatomicStructureSequence, nullptr))
      return false;
    adapter_.PutValue(Id::PixelSpacing, cr.PixelSpacing);
    adapter_.PutValue(Id::PixelSpacingCalibrationType, cr.PixelSpacingCalibrationType);
    adapter_.PutText(Id::PixelSpacingCalibrationDescription, cr.PixelSpacingCalibrationDescription);
    WriteCreator(kIlmoCreator);
    adapter_.PutText(Id::Ilmo_HolderType, cr.Ilmo_HolderType);
    adapter_.PutValue(Id::Ilmo_HolderPosition, cr.Ilmo_HolderPosition);
    return true;
  }
  default:
    // The enhanced 3-D image part is not written by this writer.
    return row.GetRowType() != DataRowTypeXRay3DCraniofacialImage;
  }
}

bool DicomFileWriter::WritePresentationState(PresentationStateDataRow& row)
{
  adapter_.PutValue(Id::PresentationCreationDate, row.PresentationCreationDateTime);
  adapter_.PutValue(Id::PresentationCreationTime, row.PresentationCreationDateTime);
  adapter_.PutValue(Id::ContentLabel, row.ContentLabel);
  adapter_.PutText(Id::ContentDescription, row.ContentDescription);
  adapter_.PutText(Id::ContentCreatorsName, row.ContentCreatorsName);
  if (row.GetRowType() != DataRowTypeGrayscalePresentationState)
    return true;
  auto& grayscale = static_cast<GrayscalePresentationStateDataRow&>(row);
  if (!adapter_.PutSequence(
          Id::ReferencedSeriesSequence, grayscale.ReferencedSeriesSequence, nullptr,
          [](Adapter& a, Element* item, const SeriesReferenceDataType& reference) {
            a.PutValue(Id::SeriesInstanceUID, reference.SeriesInstanceUID, item);
            return a.PutSequence(Id::ReferencedImageSequence, reference.ReferencedImageSequence,
                                 item, WriteReferencedImage);
          }))
    return false;
#if defined(VELOR_DICOM_FULL_FORM)
  CustomDataMap& custom = grayscale.Solvex_CustomDataSequence;
  if (custom.GetCount() == 0)
    return true;
  WriteCreator(kSolvexCreator);
  for (const auto& [key, value] : custom.GetElements()) {
    DicomDataElementPtr item =
        adapter_.GetOrCreateElement(Id::Solvex_CustomDataSequence, nullptr, false);
    if (!item)
      return false;
    adapter_.PutValue(Id::Solvex_CustomDataKey, StringDataType(key), item.get());
    adapter_.PutValue(Id::Solvex_CustomDataLength,
                      NumberDataType<int>(static_cast<int>(value.GetSize())), item.get());
    adapter_.PutValue(Id::Solvex_CustomDataValue, value, item.get());
  }
#endif
  return true;
}

} // namespace velor::dicomwriting
