#include "foundations/dicom/parser/DicomDataStream.h"

#include "foundations/dicom/dataset/DicomDataSetElement.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "foundations/dicomwire/wire/DicomTag.h"
#include "foundations/dicomwire/wire/DicomVr.h"

#include <algorithm>
#include <limits>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace tags = velor::dicom::tags;
using velor::core::Endian;
using velor::core::Status;
using velor::core::StatusCode;

namespace {

constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();
constexpr uint32_t kUndefinedLength = velor::dicom::kUndefinedLength;
// Overlay data repeats over the groups 6000 to 60FF: the group's low byte is the overlay number.
constexpr uint32_t kRepeatingGroupMask = 0xFF00FFFFu;

constexpr Status kEndsInLength{StatusCode::Truncated, "the file ends inside an element's length"};
constexpr Status kEndsInValue{StatusCode::Truncated, "the file ends inside an element's value"};

// Pixel and overlay data stay in the file; the pixel reader reads them frame by frame.
bool IsSkippedData(uint32_t tag)
{
  return tag == tags::PixelData.Key() || (tag & kRepeatingGroupMask) == tags::OverlayData.Key();
}

template <typename T>
void ItemsToMachineOrder(uint8_t* data, size_t count)
{
  for (size_t i = 0; i < count; ++i) {
    uint8_t* item = data + i * sizeof(T);
    velor::core::Store<T>(item, velor::core::LoadBig<T>(item), velor::core::kHostEndian);
  }
}

} // namespace

DicomDataStream::~DicomDataStream() = default;

Status DicomDataStream::Parse(DicomDataStreamCallback* callback, DicomTransferMode mode)
{
  pendingEnds_.clear();
  sequenceDepth_ = 0;
  implicitFromDepth_ = 0;
  refusal_ = Status::Ok();
  SetMode(mode);
  if (ReadHeader(callback) && ReadDataSet(callback) &&
      (pendingEnds_.empty() ||
       Refuse({StatusCode::Truncated, "the file ends inside a defined-length sequence or item"})))
    return Status::Ok();
  // Every check that fails gives its reason; a parse stopped without one is our own fault.
  if (refusal_.IsOk())
    refusal_ = {StatusCode::Internal, "the parse stopped without a reason"};
  return refusal_;
}

bool DicomDataStream::Read(DicomDataStreamCallback* callback, DicomTransferMode mode)
{
  return Parse(callback, mode).IsOk();
}

bool DicomDataStream::Refuse(Status reason)
{
  if (refusal_.IsOk())
    refusal_ = reason;
  return false;
}

bool DicomDataStream::ReadDataSet(DicomDataStreamCallback* callback)
{
  if (callback == nullptr)
    return Refuse({StatusCode::Internal, "no receiver for the parsed elements"});
  DicomDataSetElement record;
  bool accepted = true;
  int32_t result = ElementRead;
  // Between the elements of one parse only the parser moves the stream, so the position is
  // asked once and then followed.
  position_ = Tell();
  while (true) {
    // Containers that end here, innermost first.
    while (accepted && !pendingEnds_.empty()) {
      const int64_t here = position_;
      const auto [end, kind] = pendingEnds_.back();
      if (here > end)
        return Refuse(
            {StatusCode::Malformed, "an element runs past the end of its sequence or item"});
      if (here != end)
        break;
      record.Clear();
      record.kind = kind;
      if (kind == DicomElementKindEndOfSequence)
        LeaveSequence();
      accepted = callback->OnElement(record, *this);
      pendingEnds_.pop_back();
    }
    if (!accepted)
      break;
    // The contents of an undefined-length UN sequence are implicit VR whatever the file's mode.
    const bool implicitVr = mode_ == DicomTransferModeImplicitLittle || implicitFromDepth_ > 0;
    result = ReadNextElement(implicitVr, record);
    if (result == ElementRead)
      accepted = callback->OnElement(record, *this);
    if (!accepted || result != ElementRead)
      break;
  }
  if (!accepted)
    return Refuse({StatusCode::Malformed, "the data set refused an element"});
  if (result != ElementEndOfStream)
    return false; // the element's own check gave the reason
  // A stream that ends inside an undefined-length sequence or encapsulated pixel data was cut:
  // whatever followed is missing, so the parse fails instead of giving a data set without it.
  if (sequenceDepth_ != 0)
    return Refuse({StatusCode::Truncated, "the file ends inside a sequence"});
  if (fragmentMode_)
    return Refuse({StatusCode::Truncated, "the file ends inside encapsulated pixel data"});
  return true;
}

int32_t DicomDataStream::ReadElement(bool implicitVr, DicomDataSetElement& record)
{
  // The caller may have moved the stream since the last element.
  position_ = Tell();
  return ReadNextElement(implicitVr, record);
}

int32_t DicomDataStream::ReadNextElement(bool implicitVr, DicomDataSetElement& record)
{
  record.Clear();
  if (AtEnd())
    return ElementEndOfStream;
  record.offset = static_cast<int32_t>(position_);
  bool longLength = false;
  if (ReadTag(record) && ReadVR(implicitVr, record, longLength) &&
      ReadLength(implicitVr, longLength, record) && ReadValue(record))
    return ElementRead;
  record.Clear();
  return ElementFailed;
}

bool DicomDataStream::ReadTag(DicomDataSetElement& record)
{
  if (!ReadNumber16(record.group) || !ReadNumber16(record.element))
    return Refuse({StatusCode::Truncated, "the file ends inside an element's tag"});
  const uint32_t tag = record.Tag();
  if (tag == tags::Item.Key())
    record.kind = DicomElementKindItem;
  else if (tag == tags::ItemDelimitationItem.Key())
    record.kind = DicomElementKindEndOfItem;
  else if (tag == tags::SequenceDelimitationItem.Key())
    record.kind = DicomElementKindEndOfSequence;
  else
    record.kind = DicomElementKindElement;
  return true;
}

bool DicomDataStream::ReadVR(bool implicitVr, DicomDataSetElement& record, bool& longLength)
{
  longLength = false;
  if (record.kind != DicomElementKindElement)
    return true;
  if (implicitVr) {
    record.vr = DicomDictionary::GetAttributeByTag(record.Tag()).vr;
  } else {
    char letters[2];
    if (!Take(letters, 2))
      return Refuse({StatusCode::Truncated, "the file ends inside an element's VR"});
    record.vr = VRFromString(std::string(letters, 2));
    // Every long-form VR of the standard has the reserved field and a 32-bit length, also those
    // that the dictionary's codes do not name (they read as code 0).
    const auto wire = velor::dicom::FindVr(letters[0], letters[1]);
    longLength = wire.has_value() && velor::dicom::HasLongLength(*wire);
  }
  if (record.vr == ValueRepresentation::SQ)
    record.kind = DicomElementKindSequence;
  return true;
}

bool DicomDataStream::ReadLength(bool implicitVr, bool longLength, DicomDataSetElement& record)
{
  switch (record.kind) {
  case DicomElementKindItem:
    if (!ReadNumber32(record.length))
      return Refuse(kEndsInLength);
    break;
  case DicomElementKindEndOfItem:
  case DicomElementKindEndOfSequence: {
    uint32_t ignored = 0;
    if (!ReadNumber32(ignored))
      return Refuse(kEndsInLength);
    record.length = 0;
    if (record.kind == DicomElementKindEndOfSequence && !fragmentMode_)
      LeaveSequence();
    break;
  }
  default:
    if (implicitVr || longLength) {
      uint16_t reserved = 0;
      if (!implicitVr && !ReadNumber16(reserved))
        return Refuse(kEndsInLength);
      if (!ReadNumber32(record.length))
        return Refuse(kEndsInLength);
    } else {
      uint16_t shortLength = 0;
      if (!ReadNumber16(shortLength))
        return Refuse(kEndsInLength);
      record.length = shortLength;
    }
    break;
  }

  // Only a sequence (or encapsulated pixel data) has an undefined length. An element whose VR
  // is not known, the private ones of an implicit-VR file or an explicit UN, is a sequence
  // then; the UN's contents are implicit VR little endian (PS3.5 6.2.2).
  bool implicitContents = false;
  if (record.kind == DicomElementKindElement && record.length == kUndefinedLength &&
      record.Tag() != tags::PixelData.Key() &&
      (implicitVr || record.vr == ValueRepresentation::UN)) {
    implicitContents = !implicitVr;
    record.kind = DicomElementKindSequence;
    record.vr = ValueRepresentation::SQ;
  }
  if (record.kind == DicomElementKindSequence && ++sequenceDepth_ > MaxSequenceDepth)
    return Refuse({StatusCode::TooLarge, "sequences nest deeper than the parser follows"});
  if (implicitContents && implicitFromDepth_ == 0)
    implicitFromDepth_ = sequenceDepth_;
  const bool container =
      record.kind == DicomElementKindSequence || record.kind == DicomElementKindItem;
  if (container && record.length != kUndefinedLength) {
    const int64_t end = position_ + record.length;
    if (end > Limit())
      return Refuse(PastLimit());
    pendingEnds_.emplace_back(static_cast<int32_t>(end), record.kind == DicomElementKindSequence
                                                             ? DicomElementKindEndOfSequence
                                                             : DicomElementKindEndOfItem);
  }
  if (record.kind == DicomElementKindElement && record.Tag() == tags::PixelData.Key() &&
      record.length == kUndefinedLength)
    fragmentMode_ = true;
  return true;
}

void DicomDataStream::LeaveSequence()
{
  if (sequenceDepth_ > 0)
    --sequenceDepth_;
  if (implicitFromDepth_ > sequenceDepth_)
    implicitFromDepth_ = 0;
}

bool DicomDataStream::ReadValue(DicomDataSetElement& record)
{
  if (record.length == 0) {
    if (fragmentMode_ && record.kind == DicomElementKindEndOfSequence) {
      fragmentMode_ = false;
      record.fragment = true;
    } else if (fragmentMode_ && record.kind == DicomElementKindItem) {
      record.fragment = true;
    }
    return true;
  }
  record.valuePosition = static_cast<int32_t>(position_);
  if (record.length == kUndefinedLength)
    return true;
  switch (record.kind) {
  case DicomElementKindSequence:
    return true;
  case DicomElementKindItem:
    if (!fragmentMode_)
      return true;
    record.fragment = true;
    return SkipValue(record.length);
  case DicomElementKindElement:
    break;
  default:
    return true;
  }
  if (IsSkippedData(record.Tag()))
    return SkipValue(record.length);
  // Nothing is allocated for bytes the stream does not hold.
  if (int64_t{record.length} > Limit() - position_)
    return Refuse(PastLimit());
  uint8_t* data = record.value.Resize(record.length);
  if (data == nullptr)
    return Refuse({StatusCode::OutOfMemory, "no memory for an element's value"});
  return ReadItems(data, record.length, GetVRElementSize(record.vr));
}

bool DicomDataStream::ReadItems(uint8_t* data, uint32_t length, uint32_t elementSize)
{
  if (data == nullptr)
    return Refuse({StatusCode::Internal, "no buffer for an element's value"});
  // The whole length is consumed; only whole items change their byte order.
  if (!Take(data, length))
    return Refuse(kEndsInValue);
  if (ByteOrder() == velor::core::kHostEndian || elementSize <= 1)
    return true;
  const size_t count = length / elementSize;
  switch (elementSize) {
  case 2:
    ItemsToMachineOrder<uint16_t>(data, count);
    break;
  case 4:
    ItemsToMachineOrder<uint32_t>(data, count);
    break;
  case 8:
    ItemsToMachineOrder<uint64_t>(data, count);
    break;
  default:
    break;
  }
  return true;
}

bool DicomDataStream::SkipValue(uint32_t length)
{
  // 64-bit arithmetic: a length of 2^31 or more moves forward like any other, and a move past
  // the container or the stream fails instead of reading beyond it.
  const int64_t target = position_ + length;
  if (target > Limit())
    return Refuse(PastLimit());
  if (!Seek(static_cast<int32_t>(target)))
    return Refuse({StatusCode::Io, "the file cannot be positioned past a value"});
  position_ = target;
  return true;
}

bool DicomDataStream::ReadNumber16(uint16_t& number)
{
  uint8_t bytes[2];
  if (!Take(bytes, 2))
    return false;
  number = velor::core::Load<uint16_t>(bytes, ByteOrder());
  return true;
}

bool DicomDataStream::ReadNumber32(uint32_t& number)
{
  uint8_t bytes[4];
  if (!Take(bytes, 4))
    return false;
  number = velor::core::Load<uint32_t>(bytes, ByteOrder());
  return true;
}

bool DicomDataStream::Take(void* buffer, uint32_t length)
{
  if (!ReadBytes(buffer, static_cast<int32_t>(length)))
    return false;
  position_ += length;
  return true;
}

int64_t DicomDataStream::StreamSize()
{
  if (size_ < 0)
    size_ = std::clamp<int64_t>(MeasureSize(), 0, kMaxPosition);
  return size_;
}

Status DicomDataStream::PastLimit()
{
  if (!pendingEnds_.empty() && pendingEnds_.back().first < StreamSize())
    return {StatusCode::Malformed, "an element runs past the end of its sequence or item"};
  return {StatusCode::Truncated, "an element runs past the end of the file"};
}

int64_t DicomDataStream::Limit()
{
  const int64_t size = StreamSize();
  if (pendingEnds_.empty())
    return size;
  return std::min<int64_t>(size, pendingEnds_.back().first);
}

int64_t DicomDataStream::MeasureSize()
{
  const int32_t here = Tell();
  if (here < 0)
    return 0;
  // The first position that holds no byte, found by halving.
  int64_t low = here;
  int64_t high = kMaxPosition;
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (Seek(static_cast<int32_t>(middle)) && !AtEnd())
      low = middle + 1;
    else
      high = middle;
  }
  Seek(here);
  return low;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
