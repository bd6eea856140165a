// Image rows to write through the TIFF and JPEG file adapters: a patient data set holding one
// image instance whose frame 0 carries known samples, and the samples read back after a fill.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/adapterbase/framework/DataAdapter.h"

#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/TempSystemRoot.h"

namespace velor::dataadapters::testing {
using namespace VemraDental::DataModule;
using VemraDental::DataModule::DataAdapterModule::DataFillOptions;

struct ImageSet
{
  PatientDataSet set;
  ImageDataRow* image = nullptr;
  std::vector<uint8_t> samples;
};

// A one-sample (grey) or three-sample (interleaved RGB) image of width x height with
// bitsAllocated 8 or 16; samples form a smooth ramp below 1 << bitsStored.
inline void MakeImage(ImageSet& out, SOPClass::Enum sopClass, uint32_t width, uint32_t height,
                      uint32_t channels, uint32_t bitsAllocated, uint32_t bitsStored,
                      TransferSyntax::Enum transferSyntax)
{
  PatientDataRow* patient = out.set.NewPatientRow();
  StudyDataRow* study = out.set.NewStudyRow();
  SeriesDataRow* series = out.set.NewSeriesRow(sopClass);
  EquipmentDataRow* equipment = out.set.NewEquipmentRow(sopClass);
  InstanceDataRow* instance = out.set.NewInstanceRow(sopClass);
  out.set.AddPatientRow(patient, false);
  out.set.AddStudyRow(patient, study, false);
  out.set.AddSeriesRow(study, series, false);
  out.set.AddEquipmentRow(series, equipment, false);
  out.set.AddInstanceRow(series, instance, false);
  out.image = static_cast<ImageDataRow*>(instance);
  out.image->FileMetaInformation.TransferSyntaxUID.SetValue(transferSyntax);

  const uint32_t bytes = bitsAllocated / 8;
  const uint32_t count = width * height * channels;
  out.samples.assign(size_t{count} * bytes, 0);
  const uint32_t top = (1u << bitsStored) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t x = (i / channels) % width;
    const uint32_t y = (i / channels) / width;
    const uint32_t value =
        ((x * 5 + y * 3 + (i % channels) * 40) * top / (5 * width + 3 * height + 80)) & top;
    if (bytes == 1) {
      out.samples[i] = static_cast<uint8_t>(value);
    } else {
      const uint16_t word = static_cast<uint16_t>(value);
      std::memcpy(&out.samples[size_t{i} * 2], &word, 2);
    }
  }
  ImagePixelDataType& pixel = out.image->ImagePixel;
  pixel.SamplesPerPixel.SetValue(static_cast<int>(channels));
  pixel.PhotometricInterpretation.SetValue(channels == 1 ? PhotometricInterpretation::MONOCHROME2
                                                         : PhotometricInterpretation::RGB);
  pixel.Rows.SetValue(static_cast<int>(height));
  pixel.Columns.SetValue(static_cast<int>(width));
  pixel.BitsAllocated.SetValue(static_cast<int>(bitsAllocated));
  pixel.BitsStored.SetValue(static_cast<int>(bitsStored));
  pixel.HighBit.SetValue(static_cast<int>(bitsStored) - 1);
  pixel.PixelRepresentation.SetValue(PixelRepresentation::UnsignedInteger);
  pixel.PlanarConfiguration.SetValue(PlanarConfiguration::ColorByPixel);
  FrameContainerDataType& frames = pixel.Frames;
  frames.Height.SetValue(height);
  frames.Width.SetValue(width);
  frames.LineStep.SetValue(static_cast<int32_t>(width * bytes * channels));
  frames.BitsAllocated.SetValue(bitsAllocated);
  frames.BitsStored.SetValue(bitsStored);
  frames.SamplesPerPixel.SetValue(channels);
  frames.Interlacing.SetValue(Interlacing::Interleaved);
  frames.AddFrame(0)->SetPlane(out.samples.data(), static_cast<uint32_t>(out.samples.size()), 0,
                               false);
}

// Two images in one collection, which the file adapters refuse: a file holds exactly one.
struct TwoImages
{
  ImageSet first;
  ImageSet second;
  DataCollection<InstanceDataRow*> rows;
};

// Two secondary-capture images of side x side, 8-bit: the first with firstChannels samples per
// pixel, the second grey.
inline void MakeTwoImages(TwoImages& out, uint32_t side, uint32_t firstChannels)
{
  MakeImage(out.first, SOPClass::SecondaryCaptureImageStorage, side, side, firstChannels, 8, 8,
            TransferSyntax::ExplicitVRLittleEndian);
  MakeImage(out.second, SOPClass::SecondaryCaptureImageStorage, side, side, 1, 8, 8,
            TransferSyntax::ExplicitVRLittleEndian);
  out.rows.Add(out.first.image);
  out.rows.Add(out.second.image);
}

// The decoded plane 0 of frame 0 (interleaved, packed rows), or nothing.
inline std::vector<uint8_t> DecodedSamples(const ImageDataRow& row)
{
  const FrameContainerDataType::Frame* frame = row.ImagePixel.Frames.GetFrame(0);
  if (frame == nullptr || frame->GetPlaneData(0u) == nullptr)
    return {};
  const uint8_t* data = frame->GetPlaneData(0u);
  return std::vector<uint8_t>(data, data + frame->GetPlaneSize(0));
}

// What a fill of a file adapter gave.
struct FillResult
{
  PatientDataSet set;
  DataCollection<InstanceDataRow*> instances;
  bool ok = false;

  ImageDataRow* Image() const
  {
    return instances.Count() == 1 ? dynamic_cast<ImageDataRow*>(instances.Items().front())
                                  : nullptr;
  }
};

// Fill of the adapter of type A on the file, with row alignment 1.
template <typename A>
void FillFromFile(FillResult& result, const std::string& path, DataFillOptions options,
                  int32_t sopClass, int32_t interleave, int32_t optionValue = 0)
{
  A adapter(path);
  int32_t alignment = 1;
  result.ok = adapter.Fill(&result.set, result.instances, &options, optionValue, alignment,
                           interleave, sopClass);
}

// The image written by the adapter of type A; false when WriteInstances fails.
template <typename A>
bool WriteImageFile(const std::string& path, ImageDataRow* image)
{
  A writer(path);
  DataCollection<InstanceDataRow*> rows;
  rows.Add(image);
  return writer.WriteInstances(rows);
}

// The sample layout of a written image, and the name of its file.
struct SampleLayout
{
  const char* file;
  uint32_t channels;
  uint32_t bitsAllocated;
  uint32_t bitsStored;
};

// A ramp image of the layout written by the adapter of type A to folder / layout.file; its rows
// carry an image comment, which none of these file formats may store. The path written, empty
// when the write fails.
template <typename A>
std::string WriteRampImage(ImageSet& source, const velor::testing::TempSystemRoot& folder,
                           const SampleLayout& layout, SOPClass::Enum sopClass, uint32_t width,
                           uint32_t height)
{
  MakeImage(source, sopClass, width, height, layout.channels, layout.bitsAllocated,
            layout.bitsStored, TransferSyntax::ExplicitVRLittleEndian);
  source.image->ImageComments.SetText("must not reach the file");
  const std::string path = folder / layout.file;
  return WriteImageFile<A>(path, source.image) ? path : std::string();
}

} // namespace velor::dataadapters::testing
