// The reading of one DICOM file into a chain of rows (the file adapter's Fill): the SOP class, the
// character set, then the patient, study, series, equipment and instance groups, the image or
// presentation-state part, the pixel data as one block or as frames, the decode, and the merge
// into the target data set. Every attribute goes through the adapter's get operations.
#pragma once

#include "foundations/core/Status.h"
#include "foundations/dicom/reading/DicomFileDataAdapter.h"

#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"

#include <cstdint>

namespace VemraDental::DataModule {
class PatientDataSet;
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
class InstanceDataRow;
class ImageDataRow;
class ImagePixelDataType;
class LUTDataType;
class VOILUTDataType;
class WindowDataType;
class PresentationStateDataRow;
class XRay3DCraniofacialImageDataRow;
} // namespace VemraDental::DataModule

namespace velor::dicom::reading {

namespace dm = VemraDental::DataModule;
using Adapter = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataAdapter;
using Element = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDataElement;
using DicomDataElementPtr =
    VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDataElementPtr;

// The fill flags.
namespace FillFlag {
constexpr uint32_t IconAsBlock = 0x1;
constexpr uint32_t PixelsAsBlock = 0x2;
constexpr uint32_t IconAndFrame = 0x10;
constexpr uint32_t Frame = 0x100;
constexpr uint32_t AllFrames = 0x200;
constexpr uint32_t Decode = IconAndFrame | Frame | AllFrames;
} // namespace FillFlag

class DicomFileReader
{
public:
  explicit DicomFileReader(Adapter& adapter) : adapter_(adapter) {}

  // Ok, or the first reason the file was refused for.
  velor::core::Status Fill(dm::PatientDataSet* target,
                           dm::DataCollection<dm::InstanceDataRow*>& instances, uint32_t flags,
                           uint32_t firstFrame, int32_t rowAlignment, int32_t interleave,
                           dm::SOPClass::Enum sopClassOverride);

private:
  dm::SOPClass::Enum ReadSOPClass();
  void ReadPatient(dm::PatientDataRow& row);
  bool ReadStudy(dm::StudyDataRow& row);
  void ReadSeries(dm::SeriesDataRow& row);
  void ReadEquipment(dm::EquipmentDataRow& row);
  // Whether the data set is in implicit VR (its values' VRs come from the dictionary).
  bool ImplicitVr();
  bool ReadInstance(dm::InstanceDataRow& row);
  bool ReadImage(dm::ImageDataRow& row);
  bool ReadImageKind(dm::ImageDataRow& row);
  bool ReadPresentationState(dm::PresentationStateDataRow& row);
  bool ReadXRay3DImage(dm::XRay3DCraniofacialImageDataRow& row);

  // The Image Pixel group in the parent (the icon's item) or the root.
  bool ReadImagePixel(dm::ImagePixelDataType& group, Element* parent, bool icon,
                      uint32_t firstFrame, uint32_t frameCount);
  bool ReadFrames(dm::ImagePixelDataType& group, Element* parent, uint32_t firstFrame,
                  uint32_t frameCount, uint32_t frameSize);
  bool ReadLuts(dm::ImagePixelDataType& group, Element* parent, bool main);
  bool ReadLut(dm::LUTDataType& lut, Element* item, int32_t descriptorId, int32_t dataId,
               int32_t pixelRepresentation);
  bool Decode(dm::InstanceDataRow& row);

  // Records why the read stops (the first reason is kept) and answers false.
  bool Refuse(velor::core::Status reason);
  velor::core::Status Run(dm::PatientDataSet* target,
                          dm::DataCollection<dm::InstanceDataRow*>& instances,
                          dm::SOPClass::Enum sopClassOverride);

  Adapter& adapter_;
  velor::core::Status refusal_;
  uint32_t flags_ = 0;
  uint32_t firstFrame_ = 0;
  int32_t rowAlignment_ = 1;
  int32_t interleave_ = 0;
  // Whether the file's transfer syntax keeps pixels uncompressed.
  bool nativePixels_ = false;
};

} // namespace velor::dicom::reading
