/*
 * Carries one image file into the rows of a patient data set and back out to a file. On the way
 * in, NewAnonymousRowChain makes the five rows, FillNewInstance identifies the instance,
 * LoadFileIntoImagePixel describes the image and can attach the file's bytes still encoded, and
 * DecodeRowPixels decodes them afterwards. On the way out, WriteSingleImage checks the collection,
 * EncodeAndWriteRow encodes a frame in memory and WriteEncodedFile stores it. Failures come back
 * as false, and rows changed before the failure are not restored.
 */
#include "foundations/dataadapters/tiff/ImageFileAdapterSteps.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"
#include "foundations/adapterbase/transformers/DataTransformerFactory.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/text/UIDGenerator.h"
#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/VXDecoder.h"

using namespace velor::vxcodec;

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

namespace {

constexpr const char* kAnonymous = "Anonymous";

bool AsksForPixelData(DataFillOptions options)
{
  // One of the two flags is enough; with neither, the callers leave the frames alone and still
  // succeed.
  return (options & (FillOption::LoadPixelData | FillOption::LoadPixelDataAlternate)) != 0;
}

// The whole file in a block the frame will own; false when it cannot be read or is too large for
// one plane.
bool ReadWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>& bytes, uint32_t& size)
{
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
    return false;
  const long length = std::ftell(file.get());
  // ftell gives -1 on failure, so the sign is tested before the cast to unsigned; an empty file
  // fails here as well. The upper limit is 4294967295 bytes because the size is handed on as a
  // uint32_t.
  if (length <= 0 || static_cast<unsigned long>(length) > std::numeric_limits<uint32_t>::max() ||
      std::fseek(file.get(), 0, SEEK_SET) != 0)
    return false;
  size = static_cast<uint32_t>(length);
  // The nothrow form turns a failed allocation into a false result instead of an exception. The
  // block starts uninitialized, so a short read must fail too.
  bytes.reset(new (std::nothrow) uint8_t[size]);
  return bytes && std::fread(bytes.get(), 1, size, file.get()) == size;
}

} // namespace

bool NewAnonymousRowChain(PatientDataSet* target, SOPClass::Enum sopClass, NewRowChain& rows)
{
  if (target == nullptr)
    return false;
  rows.patient = target->NewPatientRow();
  rows.study = target->NewStudyRow();
  rows.series = target->NewSeriesRow(sopClass);
  rows.equipment = target->NewEquipmentRow(sopClass);
  rows.instance = target->NewInstanceRow(sopClass);
  // The fill functions test the patient, study and series for null, so just the other two need a
  // test here. The instance's own UID is left to FillNewInstance, which also needs the transfer
  // syntax and the path.
  return rows.equipment != nullptr && rows.instance != nullptr &&
         FillAnonymousPatient(rows.patient) && FillNewStudy(rows.study) &&
         FillNewSeries(rows.series);
}

bool MergeNewRowChain(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                      const NewRowChain& rows, DataFillOptions options)
{
  return MergeRowChainIntoDataSet(target, instances, rows.patient, rows.study, rows.series,
                                  rows.equipment, rows.instance, options);
}

bool FillAnonymousPatient(PatientDataRow* row)
{
  if (row == nullptr)
    return false;
  row->PatientID.SetText(kAnonymous);
  row->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText(kAnonymous);
  row->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText(kAnonymous);
  return true;
}

bool FillNewStudy(StudyDataRow* row)
{
  if (row == nullptr)
    return false;
  row->StudyInstanceUID.SetValue(GenerateUID(UIDKind::Study, std::string()));
  return true;
}

bool FillNewSeries(SeriesDataRow* row)
{
  if (row == nullptr)
    return false;
  row->SeriesInstanceUID.SetValue(GenerateUID(UIDKind::Series, std::string()));
  return true;
}

bool FillNewInstance(InstanceDataRow* row, TransferSyntax::Enum transferSyntax,
                     const std::string& path)
{
  if (row == nullptr)
    return false;
  // The UID has to be set before the meta information copies it below. The SOP class is copied
  // from the row as well, so the row must already carry the class it was made for.
  row->SOPInstanceUID.SetValue(GenerateUID(UIDKind::Instance, std::string()));
  DicomFileMetaInformationDataType& meta = row->FileMetaInformation;
  meta.MediaStorageSOPClassUID = row->SOPClass;
  meta.MediaStorageSOPInstanceUID = row->SOPInstanceUID;
  meta.TransferSyntaxUID.SetValue(transferSyntax);
  row->SourceFile.SetValue(path);
  return true;
}

bool LoadFileIntoImagePixel(ImageDataRow& row, const VXDecoder& header, const std::string& path,
                            DataFillOptions options)
{
  const int32_t channels = header.GetChannels();
  const int32_t bits = header.GetBits();
  const int32_t containerBits = header.GetContainerBits();
  ImagePixelDataType& pixel = row.ImagePixel;
  pixel.SamplesPerPixel.SetValue(channels);
  pixel.PhotometricInterpretation.SetValue(channels == 1 ? PhotometricInterpretation::MONOCHROME2
                                                         : PhotometricInterpretation::RGB);
  pixel.Rows.SetValue(header.GetHeight());
  pixel.Columns.SetValue(header.GetWidth());
  pixel.BitsAllocated.SetValue(containerBits);
  pixel.BitsStored.SetValue(bits);
  // Bits count from 0: 12 stored bits in a 16-bit container give BitsAllocated 16, BitsStored 12
  // and HighBit 11.
  pixel.HighBit.SetValue(bits - 1);
  pixel.PixelRepresentation.SetValue(PixelRepresentation::UnsignedInteger);
  pixel.PlanarConfiguration.SetValue(PlanarConfiguration::ColorByPixel);
  if (!AsksForPixelData(options))
    return true;

  FrameContainerDataType& frames = pixel.Frames;
  const uint32_t width = static_cast<uint32_t>(header.GetWidth());
  // The line step describes the decoded image, although the plane will hold encoded bytes: 1000
  // columns of 16 bits give 2000 bytes, and 1000 columns of three 8-bit channels give 3000 after
  // the multiplication below.
  int32_t lineStep = static_cast<int32_t>(width * static_cast<uint32_t>(containerBits / 8));
  frames.Height.SetValue(static_cast<uint32_t>(header.GetHeight()));
  frames.Width.SetValue(width);
  frames.BitsAllocated.SetValue(static_cast<uint32_t>(containerBits));
  frames.BitsStored.SetValue(static_cast<uint32_t>(bits));
  frames.SamplesPerPixel.SetValue(static_cast<uint32_t>(channels));
  frames.Interlacing.SetValue(Interlacing::Planar);
  if (channels > 1) {
    lineStep *= channels;
    frames.Interlacing.SetValue(Interlacing::Interleaved);
  }
  frames.LineStep.SetValue(lineStep);

  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  if (!ReadWholeFile(path, bytes, size))
    return false;
  FrameContainerDataType::Frame* frame = frames.AddFrame(0);
  // The unique_ptr keeps the block until SetPlane has succeeded, so a failure here still frees it.
  if (frame == nullptr || !frame->SetPlane(bytes.get(), size, 0, true))
    return false;
  // The frame owns the block from here on; without the release it would be freed twice.
  bytes.release();
  return true;
}

bool DecodeRowPixels(InstanceDataRow* row, DataFillOptions options, int32_t rowAlignment,
                     int32_t interleave)
{
  // Rows without encoded pixels to decode count as success, so a caller can pass any row with any
  // options.
  if (row == nullptr || !row->IsKind(DataRowKindImage) || !AsksForPixelData(options))
    return true;
  auto* image = static_cast<ImageDataRow*>(row);
  return Guarded([&] {
    // A null decoder, a failed decode and an exception from either call all end as false.
    std::unique_ptr<DataTransformerModule::DataTransformerDecoder> decoder =
        DataTransformerModule::CreateDataTransformerDecoder(image, rowAlignment, interleave);
    return decoder && decoder->DecodeImage(image);
  });
}

bool WriteEncodedFile(const std::string& path, const PointerDataType& value)
{
  // Opening with "wb" empties an existing file at once, so a later failure leaves it empty or
  // partly written. An empty value gives an empty file and success.
  UniqueFile file(FileOpenUtf8(path, "wb"));
  if (!file)
    return false;
  const size_t size = value.GetSize();
  // A null pointer with a nonzero size is a failure. The handle is released into fclose below so
  // that its result can be checked and UniqueFile does not close it a second time.
  bool written = size == 0 || (value.GetData() != nullptr &&
                               std::fwrite(value.GetData(), 1, size, file.get()) == size);
  // A failed flush loses bytes as surely as a short write.
  written = std::fclose(file.release()) == 0 && written;
  return written;
}

bool EncodeAndWriteRow(const std::string& path, InstanceDataRow* row, int32_t transferSyntax,
                       uint32_t frameNumber)
{
  if (row == nullptr || !row->IsKind(DataRowKindImage))
    return true;
  auto* image = static_cast<ImageDataRow*>(row);
  // The encoder is created for the row's image, which must state the syntax its pixels are in now;
  // the `transferSyntax` argument is the one to write.
  if (image->FileMetaInformation.TransferSyntaxUID.IsNull())
    return false;
  PointerDataType encoded;
  const bool encodedFrame = Guarded([&] {
    std::unique_ptr<DataTransformerModule::DataTransformerEncoder> encoder =
        DataTransformerModule::CreateDataTransformerEncoder(image, transferSyntax);
    return encoder && encoder->EncodeRowFrame(image, encoded, frameNumber);
  });
  // The file is opened after the encoding has succeeded, so a failed encode leaves an existing
  // file as it was.
  return encodedFrame && WriteEncodedFile(path, encoded);
}

bool WriteSingleImage(const std::string& path, DataCollection<InstanceDataRow*>& instances,
                      int32_t transferSyntax)
{
  if (instances.Count() != 1)
    return false;
  // EncodeAndWriteRow passes a null or non-image row without writing anything; refusing such rows
  // here makes success mean that a file was written.
  InstanceDataRow* row = instances.Items().front();
  if (row == nullptr || !row->IsKind(DataRowKindImage) ||
      static_cast<ImageDataRow*>(row)->ImagePixel.Frames.IsNull())
    return false;
  return EncodeAndWriteRow(path, row, transferSyntax, 0);
}

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
