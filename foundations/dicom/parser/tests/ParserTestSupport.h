// Shared by the parser, data-set and oracle tests: byte fixtures for sequences and items, a
// callback that records every event, and parsing of a file or of bytes through a file.
#pragma once

#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetElement.h"
#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"
#include "foundations/dicom/parser/DicomFileDataStream.h"
#include "testing/ByteFiles.h"
#include "testing/DicomByteBuilder.h"
#include "testing/TempSystemRoot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velor::dicomtest {

namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using codec::DicomDataElementKind;
using codec::DicomDataSet;
using codec::DicomDataSetElement;
using codec::DicomDataSetFillCallback;
using codec::DicomDataStream;
using codec::DicomDataStreamCallback;
using codec::DicomFileDataStream;
using codec::DicomTransferModeImplicitLittle;

inline constexpr uint32_t kUndefined = 0xFFFFFFFFu;

// Headers of containers and delimiters in the builder's encoding (the builder's own byte order).
inline void SequenceStart(testing::DicomByteBuilder& b, bool explicitVr, uint16_t group,
                          uint16_t element, uint32_t length)
{
  b.U16(group).U16(element);
  if (explicitVr) {
    b.bytes.push_back('S');
    b.bytes.push_back('Q');
    b.U16(0);
  }
  b.U32(length);
}
inline void ItemStart(testing::DicomByteBuilder& b, uint32_t length)
{
  b.U16(0xFFFE).U16(0xE000).U32(length);
}
inline void ItemEnd(testing::DicomByteBuilder& b)
{
  b.U16(0xFFFE).U16(0xE00D).U32(0);
}
inline void SequenceEnd(testing::DicomByteBuilder& b)
{
  b.U16(0xFFFE).U16(0xE0DD).U32(0);
}

struct Event
{
  DicomDataElementKind kind;
  uint32_t tag;
  int32_t vr;
  uint32_t length;
  bool fragment;
  std::vector<uint8_t> value;
};

// Records every event; refuses from the given event on (never when negative).
class RecordingCallback : public DicomDataStreamCallback
{
public:
  explicit RecordingCallback(int refuseAt = -1) : refuseAt_(refuseAt) {}
  bool OnElement(DicomDataSetElement& record, DicomDataStream&) override
  {
    if (refuseAt_ >= 0 && static_cast<int>(events.size()) >= refuseAt_)
      return false;
    events.push_back(
        {record.kind, record.Tag(), record.vr, record.length, record.fragment,
         std::vector<uint8_t>(record.GetValue(), record.GetValue() + record.GetValueSize())});
    return true;
  }
  std::vector<Event> events;

private:
  int refuseAt_;
};

// Parses a file into a tree; the stream stays open for the caller while `stream` lives.
struct ParsedFile
{
  explicit ParsedFile(const std::string& path) : stream(path, true)
  {
    opened = stream.Open();
    DicomDataSetFillCallback fill(&root);
    parsed = opened && stream.Read(&fill, DicomTransferModeImplicitLittle);
  }
  DicomFileDataStream stream;
  DicomDataSet root;
  bool opened = false;
  bool parsed = false;
};

// Writes bytes to a file of the folder and gives its path.
inline std::string WriteBytes(const testing::TempSystemRoot& folder, const std::string& name,
                              const std::vector<uint8_t>& bytes)
{
  const std::string path = folder.File(name);
  testing::WriteFileBytes(path, bytes);
  return path;
}

} // namespace velor::dicomtest
