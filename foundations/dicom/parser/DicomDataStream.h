#pragma once

#include "foundations/core/ByteOrder.h"
#include "foundations/core/IDataStream.h"
#include "foundations/core/Status.h"
#include "foundations/dicom/codec/DicomDataElementKind.h"
#include "foundations/dicom/parser/DicomDataStreamCallback.h"
#include "foundations/dicom/parser/DicomTransferMode.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>
#include <deque>
#include <utility>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDataSetElement;

// The Part-10 parser: reads a data set element by element and reports each element, sequence,
// item and end to a callback. It keeps no tree; pixel and overlay data are skipped, with only
// their position and length reported. Every length comes from the file and is checked against
// the bytes that are really there (and against the container it stands in) before anything is
// allocated or skipped.
class DicomDataStream
{
public:
  // Results of ReadElement.
  static constexpr int32_t ElementRead = 0;
  static constexpr int32_t ElementFailed = 1;
  static constexpr int32_t ElementEndOfStream = 2;
  // Sequences nest no deeper than this; a deeper one fails the parse.
  static constexpr int32_t MaxSequenceDepth = 128;

  DicomDataStream() = default;
  DicomDataStream(const DicomDataStream&) = delete;
  DicomDataStream& operator=(const DicomDataStream&) = delete;
  virtual ~DicomDataStream();

  virtual IDataStream* GetStream() = 0;
  // True when the stream can be read.
  virtual bool Open() = 0;
  // The preamble and the file meta group; leaves the stream at the data set's first element in
  // the mode its transfer syntax selects.
  virtual bool ReadHeader(DicomDataStreamCallback* callback) = 0;
  virtual bool Close() = 0;
  virtual bool ReadBytes(void* buffer, int32_t length) = 0;
  virtual bool Write(const void* buffer, int32_t length) = 0;
  virtual bool SeekRelative(int32_t offset) = 0;
  virtual bool AtEnd() = 0;
  virtual int32_t Tell() = 0;
  virtual bool Seek(int32_t position) = 0;
  // Reports every element up to the end of the stream; true only when the stream ended there,
  // outside every undefined-length sequence and encapsulated pixel data.
  virtual bool ReadDataSet(DicomDataStreamCallback* callback);

  void SetMode(DicomTransferMode mode) { mode_ = mode; }
  DicomTransferMode GetMode() const { return mode_; }
  bool IsFragmentMode() const { return fragmentMode_; }

  // The header, then the data set; Ok only when both succeed and every sequence, item and
  // encapsulated pixel data element has ended, else the first reason the parse stopped for.
  velor::core::Status Parse(DicomDataStreamCallback* callback, DicomTransferMode mode);
  // Parse, answering only whether it succeeded.
  bool Read(DicomDataStreamCallback* callback, DicomTransferMode mode);
  // Records why the parse stops (the first reason given is kept) and answers false, so a check
  // can end with `return Refuse(...)`. Callbacks give theirs through it too.
  bool Refuse(velor::core::Status reason);
  // The reason recorded since the last Parse began; Ok when none.
  velor::core::Status Refusal() const { return refusal_; }
  // One element into the record: ElementRead, ElementFailed (the record is cleared) or
  // ElementEndOfStream.
  int32_t ReadElement(bool implicitVr, DicomDataSetElement& record);

protected:
  // The bytes of the stream (positions are 32-bit, so at most INT32_MAX). The base measures by
  // seeking and testing for the end, and puts the position back.
  virtual int64_t MeasureSize();
  // Forgets a measured size (the stream was opened anew).
  void ForgetSize() { size_ = -1; }
  void SetFragmentMode(bool on) { fragmentMode_ = on; }
  velor::core::Endian ByteOrder() const
  {
    return mode_ == DicomTransferModeExplicitBig && implicitFromDepth_ == 0
               ? velor::core::Endian::Big
               : velor::core::Endian::Little;
  }

private:
  // ReadElement from the followed position (the stream has not moved since it was known).
  int32_t ReadNextElement(bool implicitVr, DicomDataSetElement& record);
  // Reads bytes and follows the position.
  bool Take(void* buffer, uint32_t length);
  bool ReadTag(DicomDataSetElement& record);
  bool ReadVR(bool implicitVr, DicomDataSetElement& record, bool& longLength);
  bool ReadLength(bool implicitVr, bool longLength, DicomDataSetElement& record);
  bool ReadValue(DicomDataSetElement& record);
  // An end of sequence: one level up, and out of implicit VR when its UN sequence ends.
  void LeaveSequence();
  // Reads the value's bytes and puts every whole item of the element size in machine order.
  bool ReadItems(uint8_t* data, uint32_t length, uint32_t elementSize);
  // Moves past a value that is not kept; false when it runs past its container or the stream.
  bool SkipValue(uint32_t length);
  bool ReadNumber16(uint16_t& number);
  bool ReadNumber32(uint32_t& number);
  int64_t StreamSize();
  // Where the innermost defined-length container ends, or the end of the stream.
  int64_t Limit();
  // Why an element does not fit before the Limit: its container or the file ends first.
  velor::core::Status PastLimit();

  DicomTransferMode mode_ = DicomTransferModeImplicitLittle;
  // Where defined-length sequences (3) and items (4) end; the innermost at the back.
  std::deque<std::pair<int32_t, DicomDataElementKind>> pendingEnds_;
  bool fragmentMode_ = false;
  int32_t sequenceDepth_ = 0;
  // The depth of the undefined-length UN sequence whose contents are read as implicit VR little
  // endian; 0 outside one.
  int32_t implicitFromDepth_ = 0;
  int64_t size_ = -1;
  // The stream position as the parser follows it between its own reads and skips.
  int64_t position_ = 0;
  velor::core::Status refusal_;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
