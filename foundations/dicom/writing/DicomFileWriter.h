// The writing of one instance's rows into the open data set of a DICOM file adapter: the patient,
// study, series, equipment and instance modules, the image or presentation-state part, the pixel
// data through the adapter's encoder and the private blocks of group 0009. Every attribute goes
// through the adapter's put operations.
#pragma once

#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/dicom/reading/DicomFileDataAdapter.h"

#include <cstdint>

namespace VemraDental::DataModule {
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
class InstanceDataRow;
class ImageDataRow;
class ImagePixelDataType;
class LUTDataType;
class PresentationStateDataRow;
class XRay3DCraniofacialImageDataRow;
} // namespace VemraDental::DataModule

namespace velor::dicom::writing {

namespace dm = VemraDental::DataModule;
using Adapter = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFileDataAdapter;
using Element = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDataElement;

class DicomFileWriter
{
public:
  explicit DicomFileWriter(Adapter& adapter) : adapter_(adapter) {}

  // Patient, study, series, equipment, then the instance module; false when a sequence item,
  // a LUT item, the pixel data or a frame cannot be written.
  bool WriteModules(dm::PatientDataRow& patient, dm::StudyDataRow& study, dm::SeriesDataRow& series,
                    dm::EquipmentDataRow& equipment, dm::InstanceDataRow& instance);
  // Whether the last WriteModules put a text that the adapter's character set cannot hold (the
  // file would keep a replacement character in its place).
  bool TextLost() const { return textLost_; }

private:
  bool WritePatient(dm::PatientDataRow& row);
  bool WriteStudy(dm::StudyDataRow& row);
  bool WriteSeries(dm::SeriesDataRow& row);
  bool WriteEquipment(dm::EquipmentDataRow& row);
  bool WriteInstance(dm::InstanceDataRow& row);
  bool WriteImage(dm::ImageDataRow& row);
  bool WriteImageKind(dm::ImageDataRow& row);
  bool WritePresentationState(dm::PresentationStateDataRow& row);
  bool WriteImagePixel(dm::ImagePixelDataType& group, Element* parent, bool main);
  bool WriteFrames(dm::ImagePixelDataType& group, Element* parent, bool main);
  // Lossy Image Compression, its ratio and its method, when the main frames were just stored
  // with loss: the image's earlier compressions first, this one last.
  void WriteLossyCompression(const dm::ImageDataRow& row);
  bool WriteLut(const dm::LUTDataType& lut, Element* item, int32_t descriptorId, int32_t dataId);
  bool WriteXRay3DImage(dm::XRay3DCraniofacialImageDataRow& row);
  // The private creator of block 0x11 of group 0009, before the elements it announces, in the
  // root data set or in an item.
  void WriteCreator(const char* creator, Element* parent = nullptr);

  Adapter& adapter_;
  bool textLost_ = false;
  // What the encoder made of the main image's frames: their bytes before and as stored, and the
  // method of a loss (Unknown when every frame was stored without one).
  struct Compression
  {
    uint64_t original = 0;
    uint64_t stored = 0;
    dm::LossyCompressionMethod::Enum method = dm::LossyCompressionMethod::Unknown;
  };
  Compression compression_;
};

} // namespace velor::dicom::writing
