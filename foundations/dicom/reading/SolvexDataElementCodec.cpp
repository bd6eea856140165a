/*
 * Turns the raw value bytes that the parser kept for one element into the typed values of the data
 * model. The readers generated at the end call Read, which picks a branch by its result type at
 * compile time and leans on TrimmedText for text, FirstInt and FirstDouble for single numbers, and
 * ReadInts and ReadDoubles for lists. Where the VR or multiplicity does not suit the result, the
 * number and list readers give 0 or an empty list, not an error. Pixel Data takes another path:
 * ReadPixelFrame returns to the open stream and fetches the one frame that the element's
 * frameNumber selects.
 */
#include "foundations/dicom/reading/SolvexDataElementCodec.h"

#include "foundations/dicom/reading/SolvexDataElement.h"

#include "foundations/core/ByteOrder.h"
#include "foundations/core/IDataStream.h"
#include "foundations/core/StringUtils.h"
#include "foundations/datamodule/text/Iso2022Text.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/ValueMultiplicity.h"
#include "foundations/dicomwire/wire/DicomTag.h"
#include "foundations/dicomwire/wire/DicomVr.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ios>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
// Inline, so callers reach the class through the enclosing namespace while its symbols still carry
// the name of the form being built.
inline namespace VELOR_DICOM_FORM {
namespace {

namespace tags = velor::dicom::tags;
using VR = ValueRepresentation::Enum;

// Read tests this trait to send a coded string of whatever enumeration through GetText, so a new
// enumeration needs no branch of its own.
template <typename T>
struct IsCodedString : std::false_type
{
};
template <typename E>
struct IsCodedString<CodedStringDataType<E>> : std::true_type
{
};
// The same for coded numbers, which Read builds from FirstInt.
template <typename T>
struct IsCodedNumber : std::false_type
{
};
template <typename E>
struct IsCodedNumber<CodedNumberDataType<E>> : std::true_type
{
};
// The lists of decimals and of integers under every index type.
template <typename T>
struct NumberList
{
  // Both flags are false for other types, so Read moves on to its later branches. A list of
  // unsigned numbers also lands here: it has its own branch, because it calls ReadInts with
  // another argument.
  static constexpr bool doubles = false;
  static constexpr bool ints = false;
};
template <typename I>
struct NumberList<MultiCodedStringDataType<NumberDataType<double>, I>>
{
  static constexpr bool doubles = true;
  static constexpr bool ints = false;
};
template <typename I>
struct NumberList<MultiCodedStringDataType<NumberDataType<int>, I>>
{
  static constexpr bool doubles = false;
  static constexpr bool ints = true;
};

template <typename Number>
Number LoadNumber(const uint8_t* bytes)
{
  // The parser has put the value into machine order already.
  Number number;
  // Copied, not cast, because the value may start at an address that does not suit the alignment
  // of Number. The caller must have checked that sizeof(Number) bytes are there.
  std::memcpy(&number, bytes, sizeof(number));
  return number;
}

// The VRs whose bytes are decoded with the element's character set into wide text. PN is absent
// because person names have their own branches in Read.
bool IsTextFromFile(int32_t vr)
{
  return vr == VR::LO || vr == VR::LT || vr == VR::SH || vr == VR::ST || vr == VR::UT;
}

// The encapsulated fragments of a Pixel Data element: the offset table's entries and each
// fragment's value position and length. Everything is checked against the file's size first.
struct Fragment
{
  // Position of the value itself, past the 8-byte item header; the item's tag therefore lies at
  // position - 8, which FragmentsOfFrame relies on.
  uint64_t position;
  uint32_t length;
};

bool ReadAt(IDataStream& stream, uint64_t position, void* buffer, uint32_t length)
{
  // The stream takes 32-bit signed positions and lengths, so larger ones are refused before the
  // casts below could turn them negative. Data past byte 2147483647 cannot be read this way.
  if (position > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return false;
  return stream.Seek(static_cast<int32_t>(position)) &&
         stream.Read(buffer, static_cast<int32_t>(length));
}

// Walks the items from the given position, which must be that of the first item's header. The
// first item fills offsets and the later ones fill fragments. The result is true only when the
// sequence delimiter is reached; on false the two lists may be partly filled and must not be used.
bool ReadFragments(IDataStream& stream, uint64_t position, uint64_t fileSize,
                   std::vector<uint32_t>& offsets, std::vector<Fragment>& fragments)
{
  bool first = true;
  while (position + 8 <= fileSize) {
    uint8_t header[8];
    if (!ReadAt(stream, position, header, sizeof(header)))
      return false;
    // The header is two bytes of group, two of element and four of length, decoded as little
    // endian whatever the machine's own order.
    const uint16_t group = velor::core::LoadLittle<uint16_t>(header);
    const uint16_t element = velor::core::LoadLittle<uint16_t>(header + 2);
    const uint32_t length = velor::core::LoadLittle<uint32_t>(header + 4);
    const uint32_t tag = velor::dicom::TagKey(group, element);
    if (tag == velor::dicom::tags::SequenceDelimitationItem.Key())
      return true;
    // An item needs a definite length here, since the next header is found by stepping over the
    // value.
    if (tag != velor::dicom::tags::Item.Key() || length == velor::dicom::kUndefinedLength)
      return false;
    position += 8;
    // Checked before the table is allocated, so a wrong length cannot ask for more memory than the
    // file has bytes. The sum is done in 64 bits and does not wrap.
    if (position + length > fileSize)
      return false;
    if (first) {
      // The Basic Offset Table: one 32-bit offset per frame, or empty.
      if (length % 4 != 0)
        return false;
      std::vector<uint8_t> table(length);
      if (length != 0 && !ReadAt(stream, position, table.data(), length))
        return false;
      for (uint32_t i = 0; i < length; i += 4)
        offsets.push_back(velor::core::LoadLittle<uint32_t>(table.data() + i));
      first = false;
    } else {
      // Only the place is noted; the data stays in the file until a frame needs it.
      fragments.push_back({position, length});
    }
    position += length;
  }
  // The bytes ran out before a delimiter, so the list of fragments may be incomplete.
  return false;
}

// Whether a fragment opens a compressed stream (JPEG SOI FFD8, JPEG 2000 SOC FF4F) and whether
// it closes one (EOI and EOC are both FFD9, perhaps followed by a few zero bytes: the pad byte
// that evens the item, or the padding of encoders that round fragments up further).
struct FragmentEnds
{
  bool opens = false;
  bool closes = false;
};

// With the two marker bytes this makes a tail of ten bytes: FF D9 followed by eight zeros is still
// seen as closing, but nine zeros push the marker out of the tail.
constexpr uint32_t kMostPadAfterEnd = 8;

FragmentEnds ReadFragmentEnds(IDataStream& stream, const Fragment& fragment)
{
  FragmentEnds ends;
  uint8_t head[2];
  // Fragments shorter than two bytes, and those that cannot be read, count as neither opening nor
  // closing.
  if (fragment.length >= 2 && ReadAt(stream, fragment.position, head, 2))
    ends.opens = head[0] == 0xFF && (head[1] == 0xD8 || head[1] == 0x4F);
  uint8_t tail[kMostPadAfterEnd + 2] = {};
  const uint32_t count = std::min<uint32_t>(fragment.length, sizeof(tail));
  if (count >= 2 && ReadAt(stream, fragment.position + fragment.length - count, tail, count)) {
    // Steps back over the zeros but stops at 2, so that tail[end - 2] stays inside the buffer. For
    // a tail ending in FF D9 00, end drops by one and the last two bytes looked at are FF D9.
    uint32_t end = count;
    while (end > 2 && tail[end - 1] == 0x00)
      --end;
    ends.closes = tail[end - 2] == 0xFF && tail[end - 1] == 0xD9;
  }
  return ends;
}

// The first fragment of every frame of a table-less element whose frames span several
// fragments: a frame ends with the fragment that closes its stream, and the next fragment must
// open the next stream. Empty when the first fragment opens no stream.
std::vector<size_t> FrameStartsByMarkers(IDataStream& stream,
                                         const std::vector<Fragment>& fragments)
{
  std::vector<size_t> starts;
  // Starts as true so that the first fragment can open a frame. With three fragments of which the
  // first opens, the second closes and the third does both, the result is 0 and 2.
  bool previousCloses = true;
  for (size_t i = 0; i < fragments.size(); ++i) {
    const FragmentEnds ends = ReadFragmentEnds(stream, fragments[i]);
    if (i == 0 && !ends.opens)
      return {};
    // Both conditions are needed: compressed data may be cut so that a middle fragment happens to
    // begin with the marker bytes, and such a fragment must not start a frame.
    if (previousCloses && ends.opens)
      starts.push_back(i);
    previousCloses = ends.closes;
  }
  return starts;
}

// The fragments of frame n: by the offset table when there is one (its entries for the frame and
// the next must fall on items), all of them for the only frame, one fragment per frame when they
// are as many as the frames, else by the streams' start and end markers when those give exactly
// the frames; none otherwise.
std::vector<Fragment> FragmentsOfFrame(IDataStream& stream, const std::vector<uint32_t>& offsets,
                                       const std::vector<Fragment>& fragments, uint32_t frame,
                                       uint32_t frameCount)
{
  if (fragments.empty())
    return {};
  // A table that is present decides alone. When it does not fit the fragments the frame is not
  // found, and the marker search below is not tried instead.
  if (!offsets.empty()) {
    if (frame >= offsets.size())
      return {};
    const uint64_t begin = offsets[frame];
    // The last frame has no next entry, so its end is the largest value and it takes the fragments
    // up to the end of the element.
    const uint64_t end = frame + 1 < offsets.size() ? uint64_t{offsets[frame + 1]}
                                                    : std::numeric_limits<uint64_t>::max();
    if (end <= begin)
      return {};
    // Offsets count from the first fragment's item tag.
    const uint64_t base = fragments.front().position - 8;
    std::vector<Fragment> selected;
    for (const Fragment& fragment : fragments) {
      const uint64_t offset = fragment.position - 8 - base;
      if (offset >= begin && offset < end)
        selected.push_back(fragment);
    }
    // The offsets must fall on items, or the table does not describe these fragments.
    if (selected.empty() || selected.front().position - 8 - base != begin)
      return {};
    // The last chosen fragment must end exactly where the next frame's item begins. In the example
    // above, 1008 + 100 - 1000 is 108, the second entry.
    if (end != std::numeric_limits<uint64_t>::max()) {
      const Fragment& last = selected.back();
      const uint64_t next = last.position + last.length - base;
      if (next != end)
        return {};
    }
    return selected;
  }
  // A frame count of 0 is treated like 1.
  if (frameCount <= 1)
    return frame == 0 ? fragments : std::vector<Fragment>{};
  // A frame needs at least one fragment, so fewer fragments than frames cannot be shared out.
  if (frame >= frameCount || fragments.size() < frameCount)
    return {};
  if (fragments.size() == frameCount)
    return {fragments[frame]};
  // This reads the head and tail of the fragments from the file, so it comes last, after the cases
  // that counting alone can settle.
  const std::vector<size_t> starts = FrameStartsByMarkers(stream, fragments);
  if (starts.size() != frameCount)
    return {};
  // A frame runs up to the start of the next, or to the last fragment. With four fragments and
  // starts 0 and 3, frame 0 gets the first three and frame 1 gets the fourth.
  const size_t last = frame + 1 < starts.size() ? starts[frame + 1] : fragments.size();
  return std::vector<Fragment>(fragments.begin() + static_cast<std::ptrdiff_t>(starts[frame]),
                               fragments.begin() + static_cast<std::ptrdiff_t>(last));
}

// An owned block of the given size, or null.
std::unique_ptr<uint8_t[]> Allocate(uint64_t size)
{
  // Callers cast the size to 32 bits after this check. Size 0 gives null too, so an empty frame
  // ends as an empty value.
  if (size == 0 || size > std::numeric_limits<uint32_t>::max())
    return nullptr;
  // The nothrow form turns a failed allocation into null, which callers test, in place of an
  // exception.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// The block leaves the unique_ptr through release, so from then on the returned value is its only
// holder.
PointerDataType Attach(std::unique_ptr<uint8_t[]> data, uint32_t size, bool words)
{
  PointerDataType value;
  value.SetData(data.release(), size);
  value.SetWordData(words);
  return value;
}

} // namespace

// The cast is unchecked: this codec must be bound to a SolvexDataElement or to nothing. Null stays
// null, and the helpers below test for it.
const SolvexDataElement* SolvexDataElementCodec::Element() const
{
  return static_cast<const SolvexDataElement*>(element_);
}

const uint8_t* SolvexDataElementCodec::Bytes() const
{
  const SolvexDataElement* element = Element();
  if (element == nullptr || element->GetParsed() == nullptr)
    return nullptr;
  return element->GetParsed()->GetValue();
}

// Gives 0 whenever Bytes gives null, so loops and size checks bounded by this count do not touch a
// null pointer.
uint32_t SolvexDataElementCodec::ByteCount() const
{
  const SolvexDataElement* element = Element();
  if (element == nullptr || element->GetParsed() == nullptr ||
      element->GetParsed()->GetValue() == nullptr)
    return 0;
  return static_cast<uint32_t>(element->GetParsed()->GetValueSize());
}

int32_t SolvexDataElementCodec::Vr() const
{
  return Element() == nullptr ? VR::Unknown : Element()->vr;
}

// Decided by the maximum that the multiplicity table allows, not by how many values the file
// holds. An element that may hold several values counts as multi-valued even when it has one.
bool SolvexDataElementCodec::MultiValued() const
{
  return Element() != nullptr && ValueMultiplicityRow(Element()->vm).maximum != 1;
}

std::string SolvexDataElementCodec::TrimmedText(bool leading) const
{
  const uint8_t* bytes = Bytes();
  if (bytes == nullptr)
    return std::string();
  const size_t size = ByteCount();
  const auto* text = reinterpret_cast<const char*>(bytes);
  // The text ends at the first zero byte, or at the value's size when there is none; the kept
  // bytes need no terminator.
  std::string value(text, strnlen(text, size));
  if (!IsPaddedVR(Vr()))
    return value;
  const char pad = GetVRPadChar(Vr());
  // A value made up of pad characters alone becomes empty. Once this search succeeds, the search
  // from the front succeeds as well.
  const size_t end = value.find_last_not_of(pad);
  if (end == std::string::npos)
    return std::string();
  // With a space as pad, the value " AB " gives "AB" when leading is true and " AB" when it is
  // false.
  const size_t begin = leading ? value.find_first_not_of(pad) : 0;
  return value.substr(begin, end + 1 - begin);
}

// Renders text VRs trimmed at both ends and binary numbers in decimal form. Several numbers are
// joined with a backslash, the DICOM value separator, so the US values 1 and 2 become 1\2.
std::string SolvexDataElementCodec::GetText() const
{
  const int32_t vr = Vr();
  if (IsTextVR(vr))
    return TrimmedText(true);
  const bool numbers = vr == VR::FL || vr == VR::FD || vr == VR::SL || vr == VR::SS ||
                       vr == VR::UL || vr == VR::US || vr == VR::XS || vr == VR::SW;
  // An empty numeric element must give empty text here; FirstInt and FirstDouble would turn it
  // into a 0 that the file does not hold.
  if (!numbers || Element() == nullptr || Element()->valueLength == 0)
    return std::string();
  // With no flags set, the format is neither fixed nor scientific.
  const std::ios_base::fmtflags general{};
  std::string text;
  if (vr == VR::FL || vr == VR::FD) {
    if (!MultiValued())
      return velor::core::FormatDouble(FirstDouble(), general);
    const auto values = ReadDoubles<MultiCodedStringDataType<NumberDataType<double>, unsigned>>();
    for (const auto& [index, value] : values.GetElements())
      text += (index == 0 ? "" : "\\") + velor::core::FormatDouble(value.GetValue(), general);
    return text;
  }
  if (!MultiValued())
    return std::to_string(FirstInt());
  const auto values = ReadInts<MultiCodedStringDataType<NumberDataType<int>, unsigned>>(false);
  for (const auto& [index, value] : values.GetElements())
    text += (index == 0 ? "" : "\\") + std::to_string(value.GetValue());
  return text;
}

// Decimal and integer strings are parsed from the trimmed text, while FL and FD are loaded from
// the bytes. A binary value shorter than its type, such as three bytes of FL, gives 0.
double SolvexDataElementCodec::FirstDouble() const
{
  const int32_t vr = Vr();
  if (vr == VR::DS || vr == VR::IS) {
    double value = 0;
    velor::core::StringToDouble(TrimmedText(true), value);
    return value;
  }
  if (vr == VR::FL && ByteCount() >= 4)
    return LoadNumber<float>(Bytes());
  if (vr == VR::FD && ByteCount() >= 8)
    return LoadNumber<double>(Bytes());
  return 0;
}

int32_t SolvexDataElementCodec::FirstInt() const
{
  const int32_t vr = Vr();
  if (vr == VR::IS) {
    int32_t value = 0;
    velor::core::StringToInt(TrimmedText(true), value);
    return value;
  }
  // The size check comes first because LoadNumber copies a full number without looking at the
  // length.
  if ((vr == VR::SL || vr == VR::UL) && ByteCount() >= 4)
    return LoadNumber<int32_t>(Bytes());
  if (vr == VR::SS && ByteCount() >= 2)
    return LoadNumber<int16_t>(Bytes());
  // XS is taken as unsigned: the word FFFF gives 65535 here, while the same word under SS gives
  // -1.
  if ((vr == VR::US || vr == VR::XS) && ByteCount() >= 2)
    return LoadNumber<uint16_t>(Bytes());
  return 0;
}

// Gives an empty list for a single-valued element; such values are read with FirstDouble.
template <typename T>
T SolvexDataElementCodec::ReadDoubles() const
{
  T values;
  const int32_t vr = Vr();
  if (!MultiValued())
    return values;
  using Index = typename T::IndexType;
  if (vr == VR::DS) {
    values.FromString(TrimmedText(true), "\\");
  } else if (vr == VR::FL) {
    // The bound leaves out an incomplete number at the end: ten bytes of FL give the indices 0 and
    // 1, and the last two bytes are ignored.
    for (uint32_t i = 0; i + 4 <= ByteCount(); i += 4)
      values[static_cast<Index>(i / 4)].SetValue(LoadNumber<float>(Bytes() + i));
  } else if (vr == VR::FD) {
    for (uint32_t i = 0; i + 8 <= ByteCount(); i += 8)
      values[static_cast<Index>(i / 8)].SetValue(LoadNumber<double>(Bytes() + i));
  }
  return values;
}

// The list counterpart of FirstInt, with the same rule that a single-valued element gives an empty
// list. Integer strings are split at the backslash, and 16-bit words are taken two bytes at a
// time.
template <typename T>
T SolvexDataElementCodec::ReadInts(bool asUnsigned) const
{
  T values;
  const int32_t vr = Vr();
  if (!MultiValued())
    return values;
  using Index = typename T::IndexType;
  using Number = typename T::ElementType::ValueType;
  if (vr == VR::IS) {
    values.FromString(TrimmedText(true), "\\");
  } else if (vr == VR::SS || vr == VR::US || vr == VR::XS) {
    // With asUnsigned set, an SS word is read by its bit pattern, so FFFF becomes 65535 and not
    // -1.
    const bool signedValues = vr == VR::SS && !asUnsigned;
    for (uint32_t i = 0; i + 2 <= ByteCount(); i += 2) {
      const int32_t value = signedValues ? int32_t{LoadNumber<int16_t>(Bytes() + i)}
                                         : int32_t{LoadNumber<uint16_t>(Bytes() + i)};
      values[static_cast<Index>(i / 2)].SetValue(static_cast<Number>(value));
    }
  }
  return values;
}

// Hands out bytes for Pixel Data, the lookup tables and, in the full form, the custom data value;
// other elements give an empty pointer.
PointerDataType SolvexDataElementCodec::ReadPointer() const
{
  const SolvexDataElement* element = Element();
  if (element == nullptr)
    return PointerDataType();
  const uint32_t tag = element->Tag();
  if (tag == tags::PixelData.Key())
    return ReadPixelFrame();
  const bool lut = tag == tags::RedPaletteColorLookupTableData.Key() ||
                   tag == tags::GreenPaletteColorLookupTableData.Key() ||
                   tag == tags::BluePaletteColorLookupTableData.Key() || tag == tags::LUTData.Key();
#if defined(VELOR_DICOM_FULL_FORM)
  const bool custom = element->id == AttributeId::Solvex_CustomDataValue;
#else
  const bool custom = false;
#endif
  if (!lut && !custom)
    return PointerDataType();
  PointerDataType value;
  // The string is built with an explicit length, so zero bytes inside the data are kept.
  if (Bytes() != nullptr)
    value.AssignBytes(std::string(reinterpret_cast<const char*>(Bytes()), ByteCount()));
  // The flag marks 16-bit data and is set for lookup tables in OW alone; the custom value is
  // marked as bytes.
  value.SetWordData(lut && element->vr == VR::OW);
  return value;
}

// A definite length means native frames laid end to end, found by multiplication. An undefined
// length means encapsulated fragments, which are listed and then chosen for the frame. Both ways
// return an empty pointer on failure. The caller must have checked that an element is bound.
PointerDataType SolvexDataElementCodec::ReadPixelFrame() const
{
  const SolvexDataElement* element = Element();
  DicomDataSetElement* parsed = element->GetParsed();
  IDataStream* stream = element->GetPixelStream();
  // Negative numbers are turned away here because the casts below would make them huge unsigned
  // ones.
  if (parsed == nullptr || stream == nullptr || element->frameNumber < 0 ||
      parsed->valuePosition < 0)
    return PointerDataType();
  const uint64_t position = static_cast<uint64_t>(parsed->valuePosition);
  const uint64_t fileSize = element->GetFileSize();
  const auto frame = static_cast<uint32_t>(element->frameNumber);

  if (parsed->length != velor::dicom::kUndefinedLength) {
    if (element->frameLength <= 0)
      return PointerDataType();
    const auto frameLength = static_cast<uint64_t>(element->frameLength);
    // With the value at 1000 and frames of 512 bytes, frame 2 starts at 2024.
    const uint64_t start = position + frameLength * frame;
    // The frame must lie inside the element, not merely inside the file.
    if (start + frameLength > position + parsed->length || start + frameLength > fileSize)
      return PointerDataType();
    // The VR held by the parsed element decides whether words must be swapped; the word flag of
    // the result follows the VR of the data model's element.
    if (!element->IsBigEndian() || parsed->vr != VR::OW) {
      std::unique_ptr<uint8_t[]> data = Allocate(frameLength);
      if (!data || !ReadAt(*stream, start, data.get(), static_cast<uint32_t>(frameLength)))
        return PointerDataType();
      return Attach(std::move(data), static_cast<uint32_t>(frameLength), element->vr == VR::OW);
    }
    // Words of a big-endian file come back in machine order. A frame of an odd byte count (8-bit
    // samples in OW) begins or ends inside a word, so the whole words around it are read and
    // swapped: the last sample of an odd count sits after the pad byte in the file.
    const uint64_t offset = frameLength * frame;
    const uint64_t wordsBegin = offset & ~uint64_t{1};
    // For frames of 3 bytes, frame 1 has offset 3, so the words run from 2 to 6: four bytes are
    // read and swapped, and the frame is the three bytes from the second on.
    uint64_t wordsEnd = (offset + frameLength + 1) & ~uint64_t{1};
    if (wordsEnd > parsed->length || position + wordsEnd > fileSize)
      wordsEnd -= 2; // no pad word in the file: the last byte stays as it is
    // When the last word was dropped, the span still covers the frame's final byte. An element of
    // 3 bytes has wordsEnd lowered from 4 to 2, yet 3 bytes are read.
    const uint64_t span = std::max(offset + frameLength, wordsEnd) - wordsBegin;
    std::unique_ptr<uint8_t[]> raw = Allocate(span);
    std::unique_ptr<uint8_t[]> swapped = Allocate(span);
    std::unique_ptr<uint8_t[]> data = Allocate(frameLength);
    if (!raw || !swapped || !data ||
        !ReadAt(*stream, position + wordsBegin, raw.get(), static_cast<uint32_t>(span)))
      return PointerDataType();
    // Copied whole first, because the swap below writes whole words alone and a single last byte
    // would otherwise stay unset.
    std::memcpy(swapped.get(), raw.get(), span);
    velor::core::LoadRow16(raw.get(), reinterpret_cast<uint16_t*>(swapped.get()),
                           (wordsEnd - wordsBegin) / 2, velor::core::Endian::Big);
    std::memcpy(data.get(), swapped.get() + (offset - wordsBegin), frameLength);
    return Attach(std::move(data), static_cast<uint32_t>(frameLength), element->vr == VR::OW);
  }

  std::vector<uint32_t> offsets;
  std::vector<Fragment> fragments;
  if (!ReadFragments(*stream, position, fileSize, offsets, fragments))
    return PointerDataType();
  const std::vector<Fragment> selected =
      FragmentsOfFrame(*stream, offsets, fragments, frame, element->GetFrameCount());
  // Tells a frame that could not be matched to the fragments from an element that has none. It is
  // assigned again on each read that gets this far, so it describes the latest one.
  element->frameNotLocated = selected.empty() && !fragments.empty();
  // Summed in 64 bits so that many fragments cannot wrap it; Allocate refuses a total above 32
  // bits, and a total of 0 when nothing was selected.
  uint64_t total = 0;
  for (const Fragment& fragment : selected)
    total += fragment.length;
  std::unique_ptr<uint8_t[]> data = Allocate(total);
  if (!data)
    return PointerDataType();
  uint64_t filled = 0;
  // The fragments are joined without their item headers, which gives one continuous compressed
  // stream.
  for (const Fragment& fragment : selected) {
    if (fragment.length != 0 &&
        !ReadAt(*stream, fragment.position, data.get() + filled, fragment.length))
      return PointerDataType();
    filled += fragment.length;
  }
  return Attach(std::move(data), static_cast<uint32_t>(total), element->vr == VR::OW);
}

// The branches not taken are discarded at compile time, so each needs to compile for its own
// result type alone. An unbound codec has VR Unknown and tag 0, so the tests on VR and tag also
// keep element from being used while null.
template <typename T>
T SolvexDataElementCodec::Read() const
{
  const SolvexDataElement* element = Element();
  const uint32_t tag = element == nullptr ? 0 : element->Tag();
  if constexpr (IsCodedString<T>::value || std::is_same_v<T, BooleanDataType> ||
                std::is_same_v<T, StringDataType> || std::is_same_v<T, UIDDataType>) {
    return T(GetText());
  } else if constexpr (IsCodedNumber<T>::value) {
    return T(FirstInt());
  } else if constexpr (std::is_same_v<T, NumberDataType<double>>) {
    return T(FirstDouble());
  } else if constexpr (std::is_same_v<T, NumberDataType<int>>) {
    return T(FirstInt());
  } else if constexpr (std::is_same_v<T, PersonNameDataType>) {
    T name;
    // Leading spaces of a name are kept; trailing padding is dropped.
    if (Vr() == VR::PN && !MultiValued())
      name.SetEncodedValue(element->charSet, TrimmedText(false));
    return name;
  } else if constexpr (std::is_same_v<T, WStringDataType>) {
    T text;
    // SH and LO are trimmed at both ends. In LT, ST and UT leading spaces can belong to the text,
    // so they stay.
    if (IsTextFromFile(Vr()))
      text.SetEncodedValue(element->charSet, TrimmedText(Vr() == VR::SH || Vr() == VR::LO));
    return text;
  } else if constexpr (std::is_same_v<T, MultiCodedWStringDataType<unsigned>>) {
    T texts;
    if (MultiValued() && IsTextFromFile(Vr()))
      texts.FromEncodedString(element->charSet, TrimmedText(Vr() == VR::SH || Vr() == VR::LO),
                              "\\");
    return texts;
  } else if constexpr (std::is_same_v<T, CoreMultiDataType<PersonNameDataType, unsigned>>) {
    T names;
    if (Vr() != VR::PN)
      return names;
    // The split needs the character sets, because in some multi-byte sets a byte equal to the
    // backslash can be the second half of a character.
    const std::vector<std::string> pieces =
        velor::datamodule::SplitEncoded(element->charSet.ToList(), TrimmedText(false), "\\");
    // An empty piece sets no entry but still uses up its index: with an empty second name, the
    // first and third get the indices 0 and 2.
    for (size_t i = 0; i < pieces.size(); ++i)
      if (!pieces[i].empty())
        names[static_cast<unsigned>(i)].SetEncodedValue(element->charSet, pieces[i]);
    return names;
  } else if constexpr (NumberList<T>::doubles) {
    return ReadDoubles<T>();
  } else if constexpr (NumberList<T>::ints) {
    return ReadInts<T>(false);
  } else if constexpr (std::is_same_v<
                           T, MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>>) {
    return ReadInts<T>(true);
  } else if constexpr (std::is_same_v<T,
                                      CoreMultiDataType<NumberDataType<unsigned char>, unsigned>>) {
    T bytes;
    if (Vr() == VR::OB)
      for (uint32_t i = 0; i < ByteCount(); ++i)
        bytes[i].SetValue(Bytes()[i]);
    return bytes;
  } else if constexpr (std::is_same_v<T, CoreMultiDataType<ImageZoneDataType, unsigned>>) {
    T zones;
    // A zone takes four bytes: a signed 16-bit position, then a signed 16-bit width. Bytes left
    // over at the end are ignored.
    for (uint32_t i = 0; i + 4 <= ByteCount(); i += 4) {
      ImageZoneDataType& zone = zones[i / 4];
      zone.Position.SetValue(LoadNumber<int16_t>(Bytes() + i));
      zone.Width.SetValue(LoadNumber<int16_t>(Bytes() + i + 2));
    }
    return zones;
  } else if constexpr (std::is_same_v<T, MultiCharSetDataType>) {
    T sets;
    if (tag == tags::SpecificCharacterSet.Key())
      sets.FromString(TrimmedText(true), "\\");
    return sets;
  } else if constexpr (std::is_same_v<T,
                                      MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>,
                                                               ImageTypeCharacteristics::Enum>>) {
    // The first two values belong together, so a list with fewer than two is emptied, not returned
    // in part.
    T types;
    // Frame Type, the Image Type of each frame of an enhanced image, has the same form.
    if ((tag == tags::ImageType.Key() || tag == tags::FrameType.Key()) &&
        types.FromString(TrimmedText(true), "\\") < 2)
      types.Clear();
    return types;
  } else if constexpr (std::is_same_v<
                           T, MultiCodedStringDataType<CodedStringDataType<CollimatorShape::Enum>,
                                                       unsigned>>) {
    T shapes;
    if (tag == tags::CollimatorShape.Key())
      shapes.FromString(TrimmedText(true), "\\");
    return shapes;
  } else if constexpr (std::is_same_v<
                           T, MultiCodedStringDataType<
                                  CodedStringDataType<LossyCompressionMethod::Enum>, unsigned>>) {
    T methods;
    if (tag == tags::LossyImageCompressionMethod.Key())
      methods.FromString(TrimmedText(true), "\\");
    return methods;
  } else if constexpr (std::is_same_v<T, MultiCodedStringDataType<PatientOrientationSetDataType,
                                                                  DirectionAxes::Enum>>) {
    // An orientation needs both its row and its column direction; a result other than two values
    // is emptied.
    T orientation;
    if (tag == tags::PatientOrientation.Key() &&
        orientation.FromString(TrimmedText(true), "\\") != 2)
      orientation.Clear();
    return orientation;
  } else if constexpr (std::is_same_v<T, PointerDataType>) {
    return ReadPointer();
  } else {
    // Dates and times are read as text by the adapter.
    return T();
  }
}

// Defines one override for each row of the included list, the same list from which the header
// declares them. These calls also instantiate Read. A new row whose type has no branch in Read
// compiles if it can be built from nothing, and gives that empty value.
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  DICOM_CODEC_ROW_TYPE(type) SolvexDataElementCodec::reader() const                                \
  {                                                                                                \
    return Read<DICOM_CODEC_ROW_TYPE(type)>();                                                     \
  }
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
