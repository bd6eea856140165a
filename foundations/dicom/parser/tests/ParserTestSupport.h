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
#include <initializer_list>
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
inline constexpr const char* kImplicit = "1.2.840.10008.1.2";
inline constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
inline constexpr const char* kBig = "1.2.840.10008.1.2.2";
inline constexpr const char* kJpeg = "1.2.840.10008.1.2.4.50";

constexpr uint32_t Tag(uint16_t group, uint16_t element)
{
  return (uint32_t{group} << 16) | element;
}

// An explicit VR header with a long length, written by hand so that any length can stand.
inline void LongHeader(testing::DicomByteBuilder& b, uint16_t group, uint16_t element,
                       const char* vr, uint32_t length)
{
  b.U16(group).U16(element);
  b.bytes.push_back(static_cast<uint8_t>(vr[0]));
  b.bytes.push_back(static_cast<uint8_t>(vr[1]));
  b.U16(0).U32(length);
}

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
// Encapsulated Pixel Data (explicit VR little endian): one fragment per size, then the delimiter.
inline void EncapsulatedPixels(testing::DicomByteBuilder& b, std::initializer_list<uint32_t> sizes)
{
  LongHeader(b, 0x7FE0, 0x0010, "OB", kUndefined);
  for (uint32_t size : sizes) {
    ItemStart(b, size);
    b.bytes.insert(b.bytes.end(), size, 0xAB);
  }
  SequenceEnd(b);
}

// A data set whose containers have undefined lengths, with the offsets in it where a cut leaves
// one of them open (the file then ends there, as a copy or transfer that stopped short).
struct OpenContainerFixture
{
  const char* name;
  const char* syntax;
  std::vector<uint8_t> dataSet;
  std::vector<size_t> cuts;
};

// An explicit sequence, an explicit UN sequence of undefined length (its contents implicit VR),
// a private sequence of an implicit-VR file and encapsulated pixel data; each ends with an
// element after its containers, so nothing is lost only when the whole file is read.
inline std::vector<OpenContainerFixture> UndefinedLengthFixtures()
{
  std::vector<OpenContainerFixture> fixtures;
  {
    testing::DicomByteBuilder b(true, false);
    b.Text(0x0008, 0x0060, "CS", "CR");
    SequenceStart(b, true, 0x0008, 0x1140, kUndefined);
    const size_t inSequence = b.bytes.size();
    ItemStart(b, kUndefined);
    b.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.1");
    const size_t inItem = b.bytes.size();
    ItemEnd(b);
    const size_t afterItem = b.bytes.size();
    SequenceEnd(b);
    b.Text(0x0010, 0x0010, "PN", "Doe^Jane");
    fixtures.push_back({"explicit_sq.dcm", kExplicit, b.bytes, {inSequence, inItem, afterItem}});
  }
  {
    // The UN's items and their elements are implicit VR little endian; a nested sequence too.
    testing::DicomByteBuilder in(false, false);
    ItemStart(in, kUndefined);
    in.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.1");
    SequenceStart(in, false, 0x0008, 0x1199, kUndefined);
    ItemStart(in, kUndefined);
    in.Text(0x0008, 0x1155, "UI", "1.2.3.4.5");
    ItemEnd(in);
    const size_t inNested = in.bytes.size();
    SequenceEnd(in);
    in.Text(0x0020, 0x000D, "UI", "1.2.3.4");
    ItemEnd(in);
    const size_t afterItem = in.bytes.size();
    SequenceEnd(in);
    testing::DicomByteBuilder b(true, false);
    b.Text(0x0008, 0x0060, "CS", "CR");
    b.Text(0x0009, 0x0010, "LO", "VELOR TEST");
    LongHeader(b, 0x0009, 0x1010, "UN", kUndefined);
    const size_t start = b.bytes.size();
    b.bytes.insert(b.bytes.end(), in.bytes.begin(), in.bytes.end());
    b.Text(0x0010, 0x0010, "PN", "Doe^Jane");
    fixtures.push_back({"explicit_un.dcm",
                        kExplicit,
                        b.bytes,
                        {start, start + 8, start + inNested, start + afterItem}});
  }
  {
    testing::DicomByteBuilder b(false, false);
    b.Text(0x0008, 0x0060, "CS", "CR");
    b.Text(0x0009, 0x0010, "LO", "VELOR TEST");
    SequenceStart(b, false, 0x0009, 0x1010, kUndefined);
    ItemStart(b, kUndefined);
    b.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.1");
    // A nested private sequence of undefined length holding an item of defined length.
    SequenceStart(b, false, 0x0009, 0x1020, kUndefined);
    testing::DicomByteBuilder item(false, false);
    item.Text(0x0008, 0x1155, "UI", "1.2.3.4.5");
    ItemStart(b, static_cast<uint32_t>(item.bytes.size()));
    b.bytes.insert(b.bytes.end(), item.bytes.begin(), item.bytes.end());
    const size_t inNested = b.bytes.size();
    SequenceEnd(b);
    ItemEnd(b);
    const size_t afterItem = b.bytes.size();
    SequenceEnd(b);
    b.Text(0x0010, 0x0010, "PN", "Doe^Jane");
    fixtures.push_back({"implicit_private_sq.dcm", kImplicit, b.bytes, {inNested, afterItem}});
  }
  {
    testing::DicomByteBuilder b(true, false);
    b.Text(0x0008, 0x0060, "CS", "CR");
    LongHeader(b, 0x7FE0, 0x0010, "OB", kUndefined);
    ItemStart(b, 0); // the empty offset table
    ItemStart(b, 4);
    b.bytes.insert(b.bytes.end(), {0xFF, 0xD8, 0xFF, 0xD9});
    const size_t afterFragment = b.bytes.size();
    SequenceEnd(b);
    b.Element(0xFFFC, 0xFFFC, "OB", {0, 0});
    fixtures.push_back({"encapsulated.dcm", kJpeg, b.bytes, {afterFragment}});
  }
  return fixtures;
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
    if (opened)
      status = stream.Parse(&fill, DicomTransferModeImplicitLittle);
    parsed = opened && status.IsOk();
  }
  DicomFileDataStream stream;
  DicomDataSet root;
  bool opened = false;
  bool parsed = false;
  velor::core::Status status; // why the parse stopped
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
