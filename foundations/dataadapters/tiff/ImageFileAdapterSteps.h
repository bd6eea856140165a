// The steps the TIFF and JPEG file adapters share: anonymous rows around a file's image, loading
// the file into an image row, decoding it, and writing one encoded frame as the whole file.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/adapterbase/framework/DataFillOptions.h"
#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

class VXDecoder;

namespace VemraDental::DataModule {
class EquipmentDataRow;
class ImageDataRow;
class PatientDataSet;
class InstanceDataRow;
class PatientDataRow;
class PointerDataType;
class SeriesDataRow;
class StudyDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

// Runs a step that calls into libtiff or a JPEG library: an exception thrown out of it (an
// allocation, a library's own C++ error path) is the step's failure and goes no further.
template <typename Step>
bool Guarded(Step step) noexcept
{
  try {
    return step();
  } catch (...) {
    return false;
  }
}

// The five new rows a file adapter reads a file into.
struct NewRowChain
{
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  InstanceDataRow* instance = nullptr;
};

// New rows of the target for the SOP class: an anonymous patient, a study and a series with new
// UIDs, an empty equipment and an instance; false when a row cannot be made.
bool NewAnonymousRowChain(PatientDataSet* target, SOPClass::Enum sopClass, NewRowChain& rows);
// The rows into the target (MergeRowChainIntoDataSet), the instance into `instances`.
bool MergeNewRowChain(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                      const NewRowChain& rows, DataFillOptions options);

// PatientID and the family and given names "Anonymous".
bool FillAnonymousPatient(PatientDataRow* row);
// A new study instance UID.
bool FillNewStudy(StudyDataRow* row);
// A new series instance UID.
bool FillNewSeries(SeriesDataRow* row);
// A new SOP instance UID, the file meta information of the instance with the transfer syntax,
// and the source file.
bool FillNewInstance(InstanceDataRow* row, TransferSyntax::Enum transferSyntax,
                     const std::string& path);
// The Image Pixel attributes from a decoder that has read the file's header; with the pixel
// options (0x100 or 0x200), frame 0 receives the whole file as its one plane, still encoded.
bool LoadFileIntoImagePixel(ImageDataRow& row, const VXDecoder& header, const std::string& path,
                            DataFillOptions options);
// Decodes an image row loaded with the pixel options through the decoder of its transfer
// syntax; other rows pass.
bool DecodeRowPixels(InstanceDataRow* row, DataFillOptions options, int32_t rowAlignment,
                     int32_t interleave);
// Creates or truncates the file and writes every byte of the value.
bool WriteEncodedFile(const std::string& path, const PointerDataType& value);
// Encodes one frame of an image row with the transformer of the code and writes the bytes as the
// file; a row that is not an image passes.
bool EncodeAndWriteRow(const std::string& path, InstanceDataRow* row, int32_t transferSyntax,
                       uint32_t frameNumber);
// The write of the file adapters: exactly one image row with frames, encoded with the code.
bool WriteSingleImage(const std::string& path, DataCollection<InstanceDataRow*>& instances,
                      int32_t transferSyntax);
} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
