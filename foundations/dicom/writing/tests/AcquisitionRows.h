// The rows of one acquisition for the writing tests: a patient, a study and images of several
// kinds, with the pixels they hold.
#pragma once

#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velor::dicom::writing::testing {
using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

// One acquisition: a patient and a study, and images of several kinds beside each other.
class Acquisition
{
public:
  // Builds the patient and the study and links them in the set at once, so that AddImage can hang
  // its series under study_ from the first call on. The values are fixed, because the attribute
  // tests compare whole files byte by byte.
  Acquisition()
  {
    patient_ = set_.NewPatientRow();
    patient_->PatientsName.SetEncodedValue(MultiCharSetDataType(CharSet::Default), "Doe^Jane");
    patient_->PatientID.SetText("P-0042");
    patient_->PatientsBirthDate.ParseDateTime("19800101");
    patient_->PatientsSex.FromString("F");
    study_ = set_.NewStudyRow();
    study_->StudyInstanceUID.SetValue("2.25.4719306.4.1.2.3");
    study_->StudyDate.ParseDateTime("20261216101500");
    study_->StudyID.SetText("S1");
    // The patient goes in first, since the study is added with the patient as its parent.
    set_.AddPatientRow(patient_, false);
    set_.AddStudyRow(patient_, study_, false);
  }

  // An image of `bitsStored` stored bits (in bytes up to 8, else in 16-bit samples) with
  // `frames` frames; its pixels are kept here.
  ImageDataRow* AddImage(SOPClass::Enum sopClass, const char* modality, uint32_t frames = 1,
                         uint32_t rowPadding = 0, uint32_t bitsStored = 12)
  {
    // Each call makes a series and an equipment row of its own, so two images of one acquisition
    // share the study but not the series.
    SeriesDataRow* series = set_.NewSeriesRow(sopClass);
    series->Modality.FromString(modality);
    // The counter is raised here and only read further down. The first image thus gets 1 as the
    // end of its series UID, as its series number and as the end of its instance UID.
    series->SeriesInstanceUID.SetValue("2.25.4719306.3.1." + std::to_string(++counter_));
    series->SeriesNumber.SetValue(counter_);
    EquipmentDataRow* equipment = set_.NewEquipmentRow(sopClass);
    equipment->Manufacturer.SetText("Solvex");
    equipment->ManufacturersModelName.SetText("Scanner");
    // The casts here and below ask for the row's class, so a value is given just where the row has
    // a member for it, and a new SOP class needs no change here if its rows are of a known class.
    if (auto* dx = dynamic_cast<DxEquipmentDataRow*>(equipment))
      dx->ImagerPixelSpacing.FromString("0.1\\0.1");
    // The SOP class must be one whose instance row is an ImageDataRow. The presentation state test
    // therefore builds its rows by hand.
    auto* image = dynamic_cast<ImageDataRow*>(set_.NewInstanceRow(sopClass));
    image->SOPClass = CodedStringDataType<SOPClass::Enum>(sopClass);
    image->SOPInstanceUID.SetValue("2.25.4719306.2.1." + std::to_string(counter_));
    image->InstanceNumber.SetValue(1);
    image->ContentDateTime.ParseDateTime("20261216101600");
    if (auto* ct = dynamic_cast<CtImageDataRow*>(image)) {
      ct->PixelSpacing.FromString("0.2\\0.2");
      ct->ImageOrientationPatient.FromString("1\\0\\0\\0\\1\\0");
      ct->ImagePositionPatient.FromString("0\\0\\0");
      ct->SliceThickness.SetValue(0.2);
      if (auto* ctSeries = dynamic_cast<CtSeriesDataRow*>(series))
        ctSeries->FrameOfReferenceUID.SetValue("2.25.4719306.9.1");
    }
    if (auto* dxSeries = dynamic_cast<DxSeriesDataRow*>(series)) {
      // Two SOP classes give FOR PROCESSING; any other class with a DX series row gives FOR
      // PRESENTATION.
      const bool processing = sopClass == SOPClass::DigitalXRayImageStorage_ForProcessing ||
                              sopClass == SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing;
      dxSeries->PresentationIntentType.FromString(processing ? "FOR PROCESSING"
                                                             : "FOR PRESENTATION");
    }
    // What a device knows of its images: orientation, body part, view and display window.
    image->PatientOrientation.FromString("A\\R");
    series->BodyPartExamined.FromString("JAW");
    series->PatientPosition.FromString("HFS");
    if (auto* crSeries = dynamic_cast<CrSeriesDataRow*>(series))
      crSeries->ViewPosition.FromString("PA");
    // Centre 2048 and width 4096 span the 12-bit range of 0 to 4095. The window stays the same
    // when bitsStored asks for other sample sizes.
    image->ImagePixel.VOILUT.Windows[0].Center.SetValue(2048.0);
    image->ImagePixel.VOILUT.Windows[0].Width.SetValue(4096.0);
    if (auto* dx = dynamic_cast<DxImageDataRow*>(image))
      dx->AnatomicRegionSequence.SetFromValue(AnatomicRegion::JawRegion);
    // An intra-oral image of the jaw names its teeth (here the upper right central incisor).
    if (auto* io = dynamic_cast<IoImageDataRow*>(image))
      io->PrimaryAnatomicStructureSequence[0].SetFromValue(8u);
    if (auto* dx = dynamic_cast<DxImageDataRow*>(image)) {
      dx->PixelIntensityRelationship.FromString("LIN");
      dx->PixelIntensityRelationshipSign.SetValue(PixelIntensityRelationshipSign::Normal);
      dx->PresentationLUTShape.FromString("IDENTITY");
      dx->ImageLaterality.FromString("R");
    }
    // 48 rows of 64 columns make 3072 samples a frame, which is 6144 bytes at the default of 12
    // stored bits.
    SetPixels(*image, 48, 64, frames, rowPadding, bitsStored);
    // The series must hang under the study before the equipment and the image are added with it as
    // their parent.
    set_.AddSeriesRow(study_, series, false);
    set_.AddEquipmentRow(series, equipment, false);
    set_.AddInstanceRow(series, image, false);
    return image;
  }

  // The samples written: a ramp of 12 bits, different in every frame, scaled to the stored bits.
  // With rowPadding, every row of the frame's buffer is followed by that many unused bytes (the
  // samples kept here have none).
  void SetPixels(ImageDataRow& image, uint32_t rows, uint32_t columns, uint32_t frames,
                 uint32_t rowPadding = 0, uint32_t bitsStored = 12)
  {
    // 8 stored bits give one byte a sample, 12 give two. Samples have at most two bytes, so
    // bitsStored goes up to 16.
    const uint32_t bitsAllocated = bitsStored <= 8 ? 8 : 16;
    const uint32_t sampleBytes = bitsAllocated / 8;
    ImagePixelDataType& pixel = image.ImagePixel;
    pixel.SamplesPerPixel.SetValue(1);
    pixel.PhotometricInterpretation.FromString("MONOCHROME2");
    pixel.Rows.SetValue(static_cast<int>(rows));
    pixel.Columns.SetValue(static_cast<int>(columns));
    pixel.BitsAllocated.SetValue(static_cast<int>(bitsAllocated));
    pixel.BitsStored.SetValue(static_cast<int>(bitsStored));
    pixel.HighBit.SetValue(static_cast<int>(bitsStored) - 1);
    pixel.PixelRepresentation.SetValue(PixelRepresentation::UnsignedInteger);
    FrameContainerDataType& container = pixel.Frames;
    const uint32_t rowBytes = columns * sampleBytes;
    container.Height.SetValue(rows);
    container.Width.SetValue(columns);
    // The line step counts the padding: 64 columns of two bytes with a padding of 4 give 128 + 4 =
    // 132 bytes from one row to the next.
    container.LineStep.SetValue(static_cast<int>(rowBytes + rowPadding));
    container.BitsAllocated.SetValue(bitsAllocated);
    container.BitsStored.SetValue(bitsStored);
    container.SamplesPerPixel.SetValue(1);
    container.Interlacing = CoreDataType<Interlacing::Enum>(Interlacing::Planar);
    container.Compressed = CoreDataType<bool>(false);
    container.Signed = CoreDataType<bool>(false);
    for (uint32_t frame = 0; frame < frames; ++frame) {
      // When the outer vector grows it moves the inner ones, whose buffers stay where they are, so
      // the data pointers handed to earlier frames remain valid. The reference itself holds only
      // until the next emplace_back.
      std::vector<uint8_t>& bytes = pixels_.emplace_back(rows * rowBytes);
      for (size_t i = 0; i < bytes.size() / sampleBytes; ++i) {
        // Sample 600 of frame 0 is 4200 % 4096 = 104, and frame 1 starts at 100 where frame 0
        // starts at 0, so frames in the wrong order show up.
        const uint32_t ramp = static_cast<uint32_t>((i * 7 + frame * 100) % 4096);
        // The ramp's top value 4095 becomes 65520 at 16 stored bits, stays 4095 at 12 and becomes
        // 255 at 8.
        const uint32_t sample =
            bitsStored >= 12 ? ramp << (bitsStored - 12) : ramp >> (12 - bitsStored);
        // The low byte goes first whatever the host's byte order is: 0x0ABC is kept as BC 0A.
        bytes[sampleBytes * i] = static_cast<uint8_t>(sample);
        if (sampleBytes == 2)
          bytes[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
      }
      std::vector<uint8_t>* buffer = &bytes;
      if (rowPadding != 0) {
        // The filler goes only into this second copy. PixelBytes reads the unpadded one, so
        // padding carried into a file makes its pixels differ from the expected bytes.
        buffer = &padded_.emplace_back(rows * (rowBytes + rowPadding), uint8_t{0xEE});
        for (uint32_t row = 0; row < rows; ++row)
          std::copy_n(bytes.begin() + row * rowBytes, rowBytes,
                      buffer->begin() + row * (rowBytes + rowPadding));
      }
      container.AddFrame(frame)->SetPlane(buffer->data(), static_cast<uint32_t>(buffer->size()), 0,
                                          false);
    }
    container.SetLoaded(true);
  }

  // The source bytes of every frame of the last images, one after the other.
  std::string PixelBytes(size_t first, size_t count) const
  {
    // The index counts frames over all images of the acquisition: after a first image of two
    // frames, the second image starts at 2. The range must lie within the frames made so far.
    std::string all;
    for (size_t i = first; i < first + count; ++i)
      all.append(reinterpret_cast<const char*>(pixels_[i].data()), pixels_[i].size());
    return all;
  }

  PatientDataSet set_;
  PatientDataRow* patient_ = nullptr;
  StudyDataRow* study_ = nullptr;

private:
  int counter_ = 0;
  std::vector<std::vector<uint8_t>> pixels_;
  // Gets an entry only for frames with row padding, so its indices need not match those of
  // pixels_.
  std::vector<std::vector<uint8_t>> padded_;
};

inline bool WriteThroughType0(InstanceDataRow* instance, const std::string& path,
                              TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian)
{
  // A missing adapter and a failed write both come back as false. The syntax is passed as the
  // address of the parameter, which lives for this call only.
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(DataAdapterType::EtiamFile, path));
  if (!adapter)
    return false;
  return adapter->WriteInstance(instance, path, &syntax);
}

// Reads a file back through an adapter type with every frame; the first instance, or null.
inline InstanceDataRow* ReadThrough(int32_t type, const std::string& path, PatientDataSet& target)
{
  // The adapter is gone when the row is returned, while the rows were filled into the caller's
  // data set. Callers keep that set alive for as long as they use the row.
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(type, path));
  if (!adapter)
    return nullptr;
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions flags = 0x200;
  int32_t firstFrame = 0, alignment = 1, interleave = 0, sopClass = 0;
  if (!adapter->Fill(&target, instances, &flags, firstFrame, alignment, interleave, sopClass))
    return nullptr;
  return instances.GetFirst();
}

} // namespace velor::dicom::writing::testing
