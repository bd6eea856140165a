// The byte stream the data model and the DICOM parser read through.
#pragma once

#include <cstdint>

namespace VemraDental::DataModule {
class IDataStream
{
public:
  virtual ~IDataStream() = default;

  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Moves the position by a signed offset from the current position.
  virtual bool Skip(const int32_t& offset) = 0;
  virtual int32_t Tell() = 0;
  // Moves to an absolute position.
  virtual bool Seek(const int32_t& position) = 0;
  // True when no byte is left.
  virtual bool AtEnd() = 0;
  // Reads exactly length bytes; false when fewer were there.
  virtual bool Read(void* buffer, const int32_t& length);
  virtual bool Write(const void* buffer, const int32_t& length);
  // The DICOM parser's name for Skip.
  virtual bool SeekRelative(const int32_t& offset) { return Skip(offset); }
};
} // namespace VemraDental::DataModule
