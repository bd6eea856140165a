#pragma once

#include "foundations/core/IDataStream.h"
#include "foundations/dicom/parser/DicomDataStream.h"

#include <memory>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// The parser over an input stream: a file it opens itself, or a stream that the caller keeps
// (the pixel reader runs the element reader over the fragments of an open file).
class DicomFileDataStream : public DicomDataStream
{
public:
  // File-backed: owns a file stream on the UTF-8 path. Otherwise there is no stream at all.
  DicomFileDataStream(std::string path, bool fileBacked);
  // Over a stream that the caller keeps, in the given mode and fragment mode.
  DicomFileDataStream(IDataStream* stream, DicomTransferMode mode, bool fragmentMode);
  ~DicomFileDataStream() override;

  IDataStream* GetStream() override { return stream_; }
  // False without a stream; true over a borrowed stream; else whether the file opens.
  bool Open() override;
  bool ReadHeader(DicomDataStreamCallback* callback) override;
  // Closes and releases an owned stream; always true.
  bool Close() override;
  bool ReadBytes(void* buffer, int32_t length) override;
  bool Write(const void* buffer, int32_t length) override;
  bool SeekRelative(int32_t offset) override;
  bool AtEnd() override;
  int32_t Tell() override;
  bool Seek(int32_t position) override;

  const std::string& GetPath() const { return path_; }

protected:
  // The size of the file behind the stream when there is one, else measured by seeking.
  int64_t MeasureSize() override;

private:
  std::string path_;
  std::unique_ptr<IDataStream> owned_;
  IDataStream* stream_ = nullptr;
  bool fileBacked_ = false;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
