// The steps the TIFF and JPEG file adapters share: anonymous rows around a file's image, loading
// the file into an image row, decoding it, and writing one encoded frame as the whole file.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/dataadapters/framework/DataAdapter.h"
#include "foundations/dataadapters/framework/DataFillOptions.h"
#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

class VXDecoder;

namespace VemraDental::DataModule {
class DataSet;
class ImageDataRow;
class InstanceDataRow;
class PatientDataRow;
class PointerDataType;
class SeriesDataRow;
class StudyDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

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
// The update of the file adapters: the instance rows of a patient data set through the
// adapter's WriteInstances, whose result it answers.
bool UpdateThroughWriteInstances(DataAdapter& adapter, DataSet* dataSet);

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
