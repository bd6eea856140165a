/*
 * Converts between typed DICOM values and the bytes of a library node. The macro at the end stamps
 * out the public readers and Set overloads; each picks a Read or Write overload by a Tag of the
 * value type, and these work through ReadText, ReadInt and ReadDouble or on the raw bytes. Writes,
 * except those of compressed frames, end in WriteValueBytesAs, which also records a refusal by the
 * library in the element's failure flag. Bind has to come first, because the bound element
 * supplies the VR, the character set and the node.
 */
#include "foundations/dicom/access/EtiamDataElementCodec.h"

#include "foundations/core/ByteOrder.h"
#include "foundations/core/StringUtils.h"
#include "foundations/dicom/access/EtiamDataElement.h"
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/ValueMultiplicity.h"
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"
#include "foundations/dicomwire/wire/DicomVr.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <vector>

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
// Callers need not mention an inline namespace, but its name becomes part of the symbols, so
// builds with different values of this macro do not clash when linked together.
inline namespace VELOR_DICOM_FORM {
namespace {

// A decimal string (DS) for a number: the shortest text that reads back as the same double
// ("0.04", not "4.00000000E-02"), or, when that passes the 16 characters DS allows, the most
// significant digits that fit.
std::string DecimalString(double value)
{
  // to_chars writes no terminator, so the pointer differences below are plain character counts to
  // compare with this limit.
  constexpr ptrdiff_t kLongest = velor::dicom::Traits(velor::dicom::Vr::DS).maxLength;
  char text[32];
  const auto shortest = std::to_chars(text, text + sizeof text, value);
  // 0.1 takes 3 characters and is returned here. 1.0 / 3 gives 0.3333333333333333, 18 characters,
  // and goes on to the loop.
  if (shortest.ec == std::errc() && shortest.ptr - text <= kLongest)
    return std::string(text, shortest.ptr);
  // Drops one digit at a time: 1.0 / 3 with 15 digits still takes 17 characters, with 14 digits it
  // takes 16 and fits. The sign of -1.0 / 3 costs one digit more.
  for (int digits = 15; digits > 0; --digits) {
    const auto cut =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    if (cut.ec == std::errc() && cut.ptr - text <= kLongest)
      return std::string(text, cut.ptr);
  }
  return "0";
}

// Decimal strings of a list, by index: a missing or null entry stays empty between separators.
template <typename I>
std::string DecimalStrings(const MultiCodedStringDataType<NumberDataType<double>, I>& value)
{
  std::string text;
  const auto& elements = value.GetElements();
  // rbegin() below needs at least one entry; an empty list is written as an empty text.
  if (elements.empty())
    return text;
  // The map is ordered by key, so its last key gives the number of positions: entries at 0 and 2
  // produce three positions and two separators.
  const auto highest = static_cast<unsigned>(elements.rbegin()->first);
  for (unsigned index = 0; index <= highest; ++index) {
    if (index != 0)
      text += DicomValueSeparator;
    const auto found = elements.find(static_cast<I>(index));
    if (found != elements.end() && !found->second.IsNull())
      text += DecimalString(found->second.GetValue());
  }
  return text;
}

using velor::core::LoadLittle;
using velor::core::StoreLittle;
namespace Vr = ValueRepresentation;

// The library's VR code of each system VR code 0-30 (29, UN, where the library has none).
constexpr int32_t kLibraryVr[] = {
    29, // none
    4,  // AE
    17, // AS
    5,  // AT
    2,  // CS
    11, // DA
    16, // DS
    25, // DT
    23, // FL
    19, // FD
    8,  // IS
    6,  // LO
    13, // LT
    9,  // OB
    29, // OF
    22, // OW
    15, // PN
    7,  // SH
    18, // SL
    10, // SQ
    21, // SS
    14, // ST
    12, // TM
    1,  // UI
    0,  // UL
    29, // UN
    3,  // US
    24, // UT
    28, // XS (US or SS)
    20, // OX (OB or OW)
    28, // SW (US or SS or OW)
};
// There are 31 rows, so system codes run from 0 to 30. Both conversion functions take their bounds
// from this count.
constexpr int32_t kVrCount = static_cast<int32_t>(sizeof kLibraryVr / sizeof kLibraryVr[0]);
constexpr int32_t kLibraryUN = 29;
constexpr int32_t kLibraryOB = 9;
constexpr int32_t kLibraryOW = 22;

// An empty type that only carries T. C++ cannot overload on the return type, so the tag argument
// selects the Read that produces a T.
template <typename T>
struct Tag
{
};

// Decided by the dictionary's multiplicity, not by the stored value: an element that may hold
// several numbers counts as multi-valued even when it holds one.
bool IsMultiValued(const DicomAttribute& element)
{
  return ValueMultiplicityRow(element.vm).maximum != 1;
}

// VRs read as wide strings with the element's character set. PN is left out because person names
// have readers of their own.
bool IsWideTextVr(int32_t vr)
{
  return vr == Vr::LO || vr == Vr::LT || vr == Vr::SH || vr == Vr::ST || vr == Vr::UT;
}

// The value bytes up to the first zero byte.
std::string RawText(const EtiamDataElementCodec& codec)
{
  std::string bytes;
  // A missing value and a failed read look alike to the callers: both give an empty text.
  if (!codec.ReadValueBytes(bytes))
    return std::string();
  return std::string(bytes.c_str());
}

// Wide text loses its trailing pad characters, SH and LO also their leading ones.
std::string TrimWideText(const std::string& text, int32_t vr)
{
  // Leading spaces are significant in LT, ST and UT, so these are cut at the end only. " ab "
  // becomes "ab" under SH and " ab" under LT.
  if (vr == Vr::SH || vr == Vr::LO)
    return StringTrimChar(text, ' ');
  return StringTrimRightChar(text, ' ');
}

// Numbers of an element's value, each of `size` bytes.
template <typename T>
std::vector<T> BinaryValues(const EtiamDataElementCodec& codec)
{
  std::string bytes;
  std::vector<T> values;
  if (!codec.ReadValueBytes(bytes))
    return values;
  // A tail shorter than T is dropped: 7 bytes read as uint16_t give three numbers, and the load
  // never passes the end of the buffer.
  for (size_t offset = 0; offset + sizeof(T) <= bytes.size(); offset += sizeof(T))
    values.push_back(LoadLittle<T>(bytes.data() + offset));
  return values;
}

// The numbers of a multi-valued DS, FL or FD element. A single-valued element gives an empty list
// here, so its callers have to use ReadDouble.
std::vector<double> DoubleValues(const EtiamDataElementCodec& codec, const DicomAttribute& element)
{
  std::vector<double> values;
  if (!IsNumericVR(element.vr) || !IsMultiValued(element))
    return values;
  switch (element.vr) {
  case Vr::DS: {
    MultiCodedStringDataType<NumberDataType<double>, unsigned> parsed;
    parsed.FromString(StringTrimChar(RawText(codec), ' '), DicomValueSeparator);
    // The size below is taken from the last key, so an empty parse must leave first.
    if (parsed.GetCount() == 0)
      return values;
    // Sized by the highest index, not by the number of entries: entries at 0 and 2 give three
    // numbers with 0.0 in the middle, and the last one keeps its position.
    values.resize(parsed.GetElements().rbegin()->first + 1, 0.0);
    for (const auto& [index, value] : parsed.GetElements())
      values[index] = value.GetValue();
    return values;
  }
  case Vr::FL:
    for (float value : BinaryValues<float>(codec))
      values.push_back(value);
    return values;
  case Vr::FD:
    return BinaryValues<double>(codec);
  default:
    return values;
  }
}

// The integers of a multi-valued numeric element; 16-bit values sign-extended or not.
std::vector<int32_t> IntValues(const EtiamDataElementCodec& codec, const DicomAttribute& element,
                               bool signedShorts)
{
  std::vector<int32_t> values;
  if (!IsNumericVR(element.vr) || !IsMultiValued(element))
    return values;
  switch (element.vr) {
  case Vr::IS: {
    MultiCodedStringDataType<NumberDataType<int>, unsigned> parsed;
    parsed.FromString(StringTrimChar(RawText(codec), ' '), DicomValueSeparator);
    if (parsed.GetCount() == 0)
      return values;
    // Sized by the highest index as in DoubleValues, with 0 in positions that have no entry.
    values.resize(parsed.GetElements().rbegin()->first + 1, 0);
    for (const auto& [index, value] : parsed.GetElements())
      values[index] = value.GetValue();
    return values;
  }
  case Vr::SS:
    // The bytes FF FF give -1 with signedShorts and 65535 without it.
    for (uint16_t value : BinaryValues<uint16_t>(codec))
      values.push_back(signedShorts ? static_cast<int16_t>(value) : value);
    return values;
  // US and XS are zero-extended whatever signedShorts says, so FF FF is 65535 here.
  case Vr::US:
  case Vr::XS:
    for (uint16_t value : BinaryValues<uint16_t>(codec))
      values.push_back(value);
    return values;
  default:
    return values;
  }
}

// Turns a plain list into an indexed value, with number i under key i. The key may be an enum that
// names the positions, hence the cast, and each number is converted to the value type of the
// target's elements.
template <typename T, typename I, typename V>
T IndexedValues(const std::vector<V>& values)
{
  T result;
  for (size_t i = 0; i < values.size(); ++i)
    result[static_cast<I>(i)].SetValue(static_cast<typename T::ElementType::ValueType>(values[i]));
  return result;
}

// Readers, one overload per value type.

template <typename E>
CodedStringDataType<E> Read(const EtiamDataElementCodec& codec, Tag<CodedStringDataType<E>>)
{
  const std::string text = codec.ReadText();
  // An empty text takes the default constructor, so a missing element is not passed on as if it
  // were a code.
  return text.empty() ? CodedStringDataType<E>() : CodedStringDataType<E>(text);
}

// Shared by the value types that can be constructed from a text; an empty text gives the default
// value of T.
template <typename T>
T ReadFromText(const EtiamDataElementCodec& codec)
{
  const std::string text = codec.ReadText();
  return text.empty() ? T() : T(text);
}

BooleanDataType Read(const EtiamDataElementCodec& codec, Tag<BooleanDataType>)
{
  return ReadFromText<BooleanDataType>(codec);
}

DateTimeDataType Read(const EtiamDataElementCodec& codec, Tag<DateTimeDataType>)
{
  return ReadFromText<DateTimeDataType>(codec);
}

StringDataType Read(const EtiamDataElementCodec& codec, Tag<StringDataType>)
{
  return ReadFromText<StringDataType>(codec);
}

UIDDataType Read(const EtiamDataElementCodec& codec, Tag<UIDDataType>)
{
  const std::string text = codec.ReadText();
  // An absent UID leaves before SetValue, so the result stays as its constructor made it.
  if (text.empty())
    return UIDDataType();
  UIDDataType value;
  value.SetValue(text);
  return value;
}

template <typename E>
CodedNumberDataType<E> Read(const EtiamDataElementCodec& codec, Tag<CodedNumberDataType<E>>)
{
  std::string bytes;
  // The bytes are fetched only to learn whether a value exists. ReadInt returns 0 for a stored 0
  // and for no value alike, and without this test an absent code would turn into code 0.
  if (!codec.ReadValueBytes(bytes))
    return CodedNumberDataType<E>();
  return CodedNumberDataType<E>(static_cast<E>(codec.ReadInt()));
}

NumberDataType<int> Read(const EtiamDataElementCodec& codec, Tag<NumberDataType<int>>)
{
  // An absent value becomes the number 0 here, since ReadInt does not tell the two apart.
  return NumberDataType<int>(codec.ReadInt());
}

NumberDataType<double> Read(const EtiamDataElementCodec& codec, Tag<NumberDataType<double>>)
{
  return NumberDataType<double>(codec.ReadDouble());
}

template <typename I>
MultiCodedStringDataType<NumberDataType<double>, I>
Read(const EtiamDataElementCodec& codec, Tag<MultiCodedStringDataType<NumberDataType<double>, I>>)
{
  const EtiamDataElement* element = codec.GetEtiamElement();
  // The VR and multiplicity come from the element, so an unbound codec can only give an empty
  // list.
  if (element == nullptr)
    return {};
  return IndexedValues<MultiCodedStringDataType<NumberDataType<double>, I>, I>(
      DoubleValues(codec, *element));
}

template <typename I>
MultiCodedStringDataType<NumberDataType<int>, I>
Read(const EtiamDataElementCodec& codec, Tag<MultiCodedStringDataType<NumberDataType<int>, I>>)
{
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr)
    return {};
  // The last argument keeps the sign of SS values, to suit the int result.
  return IndexedValues<MultiCodedStringDataType<NumberDataType<int>, I>, I>(
      IntValues(codec, *element, true));
}

MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>
Read(const EtiamDataElementCodec& codec,
     Tag<MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>>)
{
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr)
    return {};
  // The false zero-extends SS values: FE FF becomes 65534, where the int reader above gives -2.
  return IndexedValues<MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>, unsigned>(
      IntValues(codec, *element, false));
}

// Multi-valued codes of one attribute: its trimmed text split at the separator; a value with
// fewer than minCount (or, with exact, other than minCount) pieces stays cleared.
template <typename T>
T ReadCodes(const EtiamDataElementCodec& codec, int32_t attributeId, int32_t minCount, bool exact)
{
  T value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  // Each caller's value type suits one attribute, so a codec bound to another one gives a cleared
  // value instead of misread codes.
  if (element == nullptr || element->id != attributeId)
    return value;
  const std::string text = codec.ReadText();
  if (text.empty())
    return value;
  const int32_t count = value.FromString(text, DicomValueSeparator);
  // Image Type asks for at least 2 pieces and Patient Orientation for exactly 2, so a third
  // orientation piece clears the whole value. A minimum of 0 without exact accepts whatever count
  // was parsed.
  if (exact ? count != minCount : count < minCount)
    value.Clear();
  return value;
}

using ImageTypeValue =
    MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>;
using OrientationValue =
    MultiCodedStringDataType<PatientOrientationSetDataType, DirectionAxes::Enum>;
using CollimatorValue =
    MultiCodedStringDataType<CodedStringDataType<CollimatorShape::Enum>, unsigned>;
using LossyMethodValue =
    MultiCodedStringDataType<CodedStringDataType<LossyCompressionMethod::Enum>, unsigned>;

ImageTypeValue Read(const EtiamDataElementCodec& codec, Tag<ImageTypeValue>)
{
  // Frame Type, the Image Type of each frame of an enhanced image, has the same form.
  const EtiamDataElement* element = codec.GetEtiamElement();
  // The chosen id is compared with the element's own in ReadCodes. Frame Type thus matches itself,
  // and an attribute that is neither of the two fails against Image Type.
  const int32_t id = element != nullptr && element->id == AttributeId::FrameType
                         ? AttributeId::FrameType
                         : AttributeId::ImageType;
  return ReadCodes<ImageTypeValue>(codec, id, 2, false);
}

OrientationValue Read(const EtiamDataElementCodec& codec, Tag<OrientationValue>)
{
  return ReadCodes<OrientationValue>(codec, AttributeId::PatientOrientation, 2, true);
}

CollimatorValue Read(const EtiamDataElementCodec& codec, Tag<CollimatorValue>)
{
  return ReadCodes<CollimatorValue>(codec, AttributeId::CollimatorShape, 0, false);
}

LossyMethodValue Read(const EtiamDataElementCodec& codec, Tag<LossyMethodValue>)
{
  return ReadCodes<LossyMethodValue>(codec, AttributeId::LossyImageCompressionMethod, 0, false);
}

MultiCharSetDataType Read(const EtiamDataElementCodec& codec, Tag<MultiCharSetDataType>)
{
  MultiCharSetDataType value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  // For another attribute FromString is not called, so the default terms are not filled in either.
  if (element == nullptr || element->id != AttributeId::SpecificCharacterSet)
    return value;
  // An empty value or an empty first value get the default repertoire's terms.
  value.FromString(codec.ReadText(), DicomValueSeparator);
  return value;
}

CoreMultiDataType<NumberDataType<unsigned char>, unsigned>
Read(const EtiamDataElementCodec& codec,
     Tag<CoreMultiDataType<NumberDataType<unsigned char>, unsigned>>)
{
  CoreMultiDataType<NumberDataType<unsigned char>, unsigned> value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  std::string bytes;
  if (element == nullptr || element->vr != Vr::OB || !codec.ReadValueBytes(bytes))
    return value;
  // Each byte becomes an entry, a trailing pad byte included. The cast to unsigned char keeps
  // bytes from 0x80 upward in the range 128 to 255.
  for (size_t i = 0; i < bytes.size(); ++i)
    value[static_cast<unsigned>(i)].SetValue(static_cast<unsigned char>(bytes[i]));
  return value;
}

CoreMultiDataType<ImageZoneDataType, unsigned>
Read(const EtiamDataElementCodec& codec, Tag<CoreMultiDataType<ImageZoneDataType, unsigned>>)
{
  CoreMultiDataType<ImageZoneDataType, unsigned> value;
  std::string bytes;
  if (!codec.ReadValueBytes(bytes))
    return value;
  // A zone takes 4 bytes, the position before the width, both little-endian: 0A 00 05 00 is
  // position 10, width 5. A tail of fewer than 4 bytes is ignored.
  for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
    ImageZoneDataType& zone = value[static_cast<unsigned>(offset / 4)];
    zone.Position.SetValue(LoadLittle<int16_t>(bytes.data() + offset));
    zone.Width.SetValue(LoadLittle<int16_t>(bytes.data() + offset + 2));
  }
  return value;
}

PersonNameDataType Read(const EtiamDataElementCodec& codec, Tag<PersonNameDataType>)
{
  PersonNameDataType value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr || element->vr != Vr::PN || IsMultiValued(*element))
    return value;
  // SetEncodedValue gets the undecoded bytes together with the element's character set, so nothing
  // may convert them before that call.
  std::string bytes;
  if (codec.ReadValueBytes(bytes))
    value.SetEncodedValue(element->charSet, std::string(bytes.c_str()));
  return value;
}

CoreMultiDataType<PersonNameDataType, unsigned>
Read(const EtiamDataElementCodec& codec, Tag<CoreMultiDataType<PersonNameDataType, unsigned>>)
{
  CoreMultiDataType<PersonNameDataType, unsigned> value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  // Unlike the reader of a single name, this one does not test the multiplicity; an element
  // limited to one name simply gives one entry.
  if (element == nullptr || element->vr != Vr::PN)
    return value;
  std::vector<std::string> pieces;
  StringSplit(RawText(codec), DicomValueSeparator, pieces);
  // An empty piece gets no entry but still uses up its index, so with the second of three names
  // missing the keys are 0 and 2.
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].empty())
      value[static_cast<unsigned>(i)].SetEncodedValue(element->charSet, pieces[i]);
  return value;
}

WStringDataType Read(const EtiamDataElementCodec& codec, Tag<WStringDataType>)
{
  WStringDataType value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr || !IsWideTextVr(element->vr))
    return value;
  std::string bytes;
  if (codec.ReadValueBytes(bytes))
    value.SetEncodedValue(element->charSet, TrimWideText(std::string(bytes.c_str()), element->vr));
  return value;
}

MultiCodedWStringDataType<unsigned> Read(const EtiamDataElementCodec& codec,
                                         Tag<MultiCodedWStringDataType<unsigned>>)
{
  MultiCodedWStringDataType<unsigned> value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr || !IsWideTextVr(element->vr) || !IsMultiValued(*element))
    return value;
  // Trimming is applied to the whole text before the split, so spaces beside an inner separator
  // are still there when FromEncodedString gets it.
  std::string bytes;
  if (codec.ReadValueBytes(bytes))
    value.FromEncodedString(element->charSet, TrimWideText(std::string(bytes.c_str()), element->vr),
                            DicomValueSeparator);
  return value;
}

// A byte block the value owns from now on.
void AttachBytes(PointerDataType& value, std::unique_ptr<uint8_t[]> bytes, uint32_t size)
{
  // release() gives the block up without freeing it. With get() the block would be freed at the
  // end of this function while the value still pointed to it.
  value.AttachBuffer(bytes.release());
  value.SetSize(size);
}

// Attributes whose node value is copied as one block. The pointer reader and writer both consult
// this list, so an addition takes effect in both directions.
bool IsLookUpTableData(int32_t id)
{
  return id == AttributeId::RedPaletteColorLookupTableData ||
         id == AttributeId::GreenPaletteColorLookupTableData ||
         id == AttributeId::BluePaletteColorLookupTableData || id == AttributeId::LUTData;
}

#if defined(VELOR_DICOM_FULL_FORM)
// Code that compares an id with this constant first checks that it is not 0, or in the other form
// the elements of entry 0 would pass for custom data.
constexpr int32_t kCustomDataValue = AttributeId::Solvex_CustomDataValue;
#else
constexpr int32_t kCustomDataValue = 0; // the plug-in form has no custom data
#endif

// The bytes of the node's value, with their count; false without a value.
bool CopyNodeValue(DCT_Node* node, std::unique_ptr<uint8_t[]>& bytes, uint32_t& length)
{
  length = DcmAcc32::dcAccGetLength(node);
  if (length == 0)
    return false;
  bytes = std::make_unique<uint8_t[]>(length);
  // The library is not told the size of the block, so the block must have the length that
  // dcAccGetLength reported.
  return DcmAcc32::dcAccGetValue(node, bytes.get()) == 1;
}

// One frame of Pixel Data: encapsulated frames of one fragment straight from the file, native
// ones and those of several fragments from the library.
bool ReadFrame(const EtiamDataElement& element, std::unique_ptr<uint8_t[]>& bytes, uint32_t& length)
{
  DCT_Node* node = element.GetNode();
  const int32_t frame = element.frameNumber;
  // For native frames this length stays in force, while for encapsulated ones the library call
  // below replaces it. A negative length becomes 0 and is refused further down.
  length = element.frameLength > 0 ? static_cast<uint32_t>(element.frameLength) : 0;
  int64_t offset = 0;
  const bool encapsulated = DcmAcc32::dcAccIsEncodedPixelData(node) == 1;
  if (encapsulated && DcmAcc32::dcAccGetEncodedPixelInfo(node, frame, &length, &offset) != 1) {
    // The library has the fragments; their offset table or markers give no such frame.
    element.frameNotLocated = true;
    return false;
  }
  // A negative index must not reach the cast below, which would make it a huge one. The size test
  // that follows works in 64 bits: frame 2 at 1000 bytes needs (2 + 1) * 1000 = 3000 bytes of
  // value.
  if (length == 0 || frame < 0)
    return false;
  // A native frame lies whole inside the element's value; one the value cannot hold (Rows and
  // Columns far beyond the bytes stored) is refused before its block is allocated.
  if (!encapsulated &&
      (uint64_t{static_cast<uint32_t>(frame)} + 1) * length > DcmAcc32::dcAccGetLength(node))
    return false;
  // Every byte of the block is written below.
  bytes = std::make_unique_for_overwrite<uint8_t[]>(length);
  // A frame spread over several fragments has no file offset: the library joins them.
  if (!encapsulated || offset < 0)
    return DcmAcc32::dcAccGetPixelData(node, frame, length, bytes.get()) != 0;
  // A file that cannot be opened makes seekg fail, and one that ends before length bytes makes
  // read fail. Either way the result is false, and the caller drops the partly filled block.
  std::ifstream file(element.filePath, std::ios::binary);
  return file.seekg(offset) && file.read(reinterpret_cast<char*>(bytes.get()), length);
}

PointerDataType Read(const EtiamDataElementCodec& codec, Tag<PointerDataType>)
{
  PointerDataType value;
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr || element->GetNode() == nullptr)
    return value;
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0;
  if (IsLookUpTableData(element->id) ||
      (kCustomDataValue != 0 && element->id == kCustomDataValue)) {
    if (!CopyNodeValue(element->GetNode(), bytes, length))
      return value;
    AttachBytes(value, std::move(bytes), length);
    // Custom data counts as bytes whatever its VR, while table data counts as words under OW.
    const bool custom = element->id == kCustomDataValue;
    value.SetWordData(!custom && element->vr == Vr::OW);
    return value;
  }
  // The remaining attributes end here with an empty pointer, as does a frame that ReadFrame cannot
  // deliver.
  if (element->id != AttributeId::PixelData || !ReadFrame(*element, bytes, length))
    return value;
  AttachBytes(value, std::move(bytes), length);
  value.SetWordData(element->vr == Vr::OW);
  return value;
}

// Writers, one overload per value type.

template <typename E>
void Write(EtiamDataElementCodec& codec, const CodedStringDataType<E>& value,
           Tag<CodedStringDataType<E>>)
{
  codec.WriteText(value.ToString());
}

void Write(EtiamDataElementCodec& codec, const BooleanDataType& value, Tag<BooleanDataType>)
{
  codec.WriteText(value.ToString());
}

void Write(EtiamDataElementCodec& codec, const StringDataType& value, Tag<StringDataType>)
{
  codec.WriteText(value.GetValue());
}

void Write(EtiamDataElementCodec& codec, const UIDDataType& value, Tag<UIDDataType>)
{
  codec.WriteText(value.GetValue());
}

template <typename E>
void Write(EtiamDataElementCodec& codec, const CodedNumberDataType<E>& value,
           Tag<CodedNumberDataType<E>>)
{
  // The enum is passed on as a number; WriteInt picks digits, 2 bytes or 4 bytes by the element's
  // VR.
  codec.WriteInt(static_cast<int32_t>(value.GetValue()));
}

void Write(EtiamDataElementCodec& codec, const NumberDataType<int>& value, Tag<NumberDataType<int>>)
{
  codec.WriteInt(value.GetValue());
}

void Write(EtiamDataElementCodec& codec, const NumberDataType<double>& value,
           Tag<NumberDataType<double>>)
{
  codec.WriteDouble(value.GetValue());
}

void Write(EtiamDataElementCodec& codec, const DateTimeDataType& value, Tag<DateTimeDataType>)
{
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr)
    return;
  // The VR selects which part of the date and time is formatted: DA passes 0, TM passes 1, and the
  // others, DT among them, pass 2.
  const int kind = element->vr == Vr::DA ? 0 : element->vr == Vr::TM ? 1 : 2;
  codec.WriteText(value.Format(kind));
}

void Write(EtiamDataElementCodec& codec, const PersonNameDataType& value, Tag<PersonNameDataType>)
{
  // The character set is the one Bind gave to the codec, so the codec has to be bound again after
  // the element's set has changed.
  codec.WriteText(value.GetEncodedValue(codec.GetCharSet()));
}

void Write(EtiamDataElementCodec& codec, const WStringDataType& value, Tag<WStringDataType>)
{
  codec.WriteText(value.GetEncodedValue(codec.GetCharSet()));
}

void Write(EtiamDataElementCodec& codec, const MultiCodedWStringDataType<unsigned>& value,
           Tag<MultiCodedWStringDataType<unsigned>>)
{
  codec.WriteText(value.GetEncodedValue(codec.GetCharSet(), DicomValueSeparator));
}

// The multi-valued types written as their text form.
template <typename T>
void WriteTextForm(EtiamDataElementCodec& codec, const T& value)
{
  codec.WriteText(value.ToString(DicomValueSeparator));
}

template <typename I>
void Write(EtiamDataElementCodec& codec,
           const MultiCodedStringDataType<NumberDataType<double>, I>& value,
           Tag<MultiCodedStringDataType<NumberDataType<double>, I>>)
{
  // Lists keyed by an enum are written as text whatever the VR. Those keyed by unsigned can also
  // take the binary FL and FD forms below.
  if constexpr (!std::is_same_v<I, unsigned>) {
    const EtiamDataElement* element = codec.GetEtiamElement();
    if (element != nullptr && element->vr == Vr::DS)
      codec.WriteText(DecimalStrings(value));
    else
      WriteTextForm(codec, value);
  } else {
    const EtiamDataElement* element = codec.GetEtiamElement();
    // An element that is not numeric or not multi-valued keeps its old value, and no failure is
    // recorded.
    if (element == nullptr || !IsNumericVR(element->vr) || !IsMultiValued(*element))
      return;
    if (element->vr == Vr::DS) {
      codec.WriteText(DecimalStrings(value));
      return;
    }
    std::string bytes;
    for (const auto& [index, number] : value.GetElements()) {
      // Room for the wider of the two forms. FL narrows the number to a 4-byte float, so 1.0 is
      // stored as 00 00 80 3F, while FD keeps all 8 bytes.
      char buffer[8];
      if (element->vr == Vr::FL) {
        StoreLittle(reinterpret_cast<uint8_t*>(buffer), static_cast<float>(number.GetValue()));
        bytes.append(buffer, 4);
      } else if (element->vr == Vr::FD) {
        StoreLittle(reinterpret_cast<uint8_t*>(buffer), number.GetValue());
        bytes.append(buffer, 8);
      }
    }
    // For another numeric VR the loop has gathered no bytes, and without this test the element's
    // value would be replaced by an empty one.
    if (element->vr == Vr::FL || element->vr == Vr::FD)
      codec.WriteValueBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
}

template <typename N>
void WriteIntList(EtiamDataElementCodec& codec, const MultiCodedStringDataType<N, unsigned>& value)
{
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr || !IsNumericVR(element->vr) || !IsMultiValued(*element))
    return;
  // IS is a text VR, so its list goes out as digits between separators and gets its padding from
  // WriteText.
  if (element->vr == Vr::IS) {
    WriteTextForm(codec, value);
    return;
  }
  // The loop below emits 2 bytes per number, which fits these three VRs only.
  if (element->vr != Vr::SS && element->vr != Vr::US && element->vr != Vr::XS)
    return;
  std::string bytes;
  for (const auto& [index, number] : value.GetElements()) {
    uint8_t buffer[2];
    // Keeps the low 16 bits, which suits signed and unsigned sources alike: -2 is stored as FE FF,
    // and IntValues reads that back from SS as -2 when signedShorts is set.
    StoreLittle(buffer, static_cast<uint16_t>(number.GetValue()));
    bytes.append(reinterpret_cast<const char*>(buffer), 2);
  }
  codec.WriteValueBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

template <typename I>
void Write(EtiamDataElementCodec& codec,
           const MultiCodedStringDataType<NumberDataType<int>, I>& value,
           Tag<MultiCodedStringDataType<NumberDataType<int>, I>>)
{
  // Has to be decided at compile time: WriteIntList accepts only unsigned keys, so the call would
  // not compile for an enum.
  if constexpr (!std::is_same_v<I, unsigned>)
    WriteTextForm(codec, value);
  else
    WriteIntList(codec, value);
}

void Write(EtiamDataElementCodec& codec,
           const MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>& value,
           Tag<MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>>)
{
  WriteIntList(codec, value);
}

void Write(EtiamDataElementCodec& codec, const ImageTypeValue& value, Tag<ImageTypeValue>)
{
  WriteTextForm(codec, value);
}

void Write(EtiamDataElementCodec& codec, const OrientationValue& value, Tag<OrientationValue>)
{
  WriteTextForm(codec, value);
}

void Write(EtiamDataElementCodec& codec, const CollimatorValue& value, Tag<CollimatorValue>)
{
  WriteTextForm(codec, value);
}

void Write(EtiamDataElementCodec& codec, const LossyMethodValue& value, Tag<LossyMethodValue>)
{
  WriteTextForm(codec, value);
}

void Write(EtiamDataElementCodec& codec, const MultiCharSetDataType& value,
           Tag<MultiCharSetDataType>)
{
  WriteTextForm(codec, value);
}

void Write(EtiamDataElementCodec& codec,
           const CoreMultiDataType<PersonNameDataType, unsigned>& value,
           Tag<CoreMultiDataType<PersonNameDataType, unsigned>>)
{
  std::string text;
  if (!value.GetElements().empty()) {
    const unsigned highest = value.GetElements().rbegin()->first;
    // Visits each position up to the highest key, not just the stored ones, so that a gap still
    // contributes its separator and the third name stays third.
    for (unsigned position = 0; position <= highest; ++position)
      text += value.GetValueAt(position).GetEncodedValue(codec.GetCharSet()) + DicomValueSeparator;
  }
  // The loop above ends each name with a separator, so the last one is surplus. Separators left by
  // empty names at the end go with it.
  while (!text.empty() && text.back() == DicomValueSeparator[0])
    text.pop_back();
  codec.WriteText(text);
}

void Write(EtiamDataElementCodec& codec,
           const CoreMultiDataType<NumberDataType<unsigned char>, unsigned>& value,
           Tag<CoreMultiDataType<NumberDataType<unsigned char>, unsigned>>)
{
  std::string bytes;
  for (const auto& [index, byte] : value.GetElements())
    if (!byte.IsNull())
      bytes.push_back(static_cast<char>(byte.GetValue()));
  // Passes through WriteText, which adds a pad character to an odd count if the VR is a padded
  // one. Null entries have been left out by then.
  codec.WriteText(bytes);
}

void Write(EtiamDataElementCodec& codec,
           const CoreMultiDataType<ImageZoneDataType, unsigned>& value,
           Tag<CoreMultiDataType<ImageZoneDataType, unsigned>>)
{
  std::string bytes;
  for (const auto& [index, zone] : value.GetElements()) {
    uint8_t buffer[4];
    // The cast keeps the bit pattern of a negative position: -1 is stored as FF FF, and the
    // reader's int16_t load gives -1 again.
    StoreLittle(buffer, static_cast<uint16_t>(zone.Position.GetValue()));
    StoreLittle(buffer + 2, static_cast<uint16_t>(zone.Width.GetValue()));
    bytes.append(reinterpret_cast<const char*>(buffer), 4);
  }
  codec.WriteValueBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void Write(EtiamDataElementCodec& codec, const PointerDataType& value, Tag<PointerDataType>)
{
  const EtiamDataElement* element = codec.GetEtiamElement();
  if (element == nullptr || value.GetData() == nullptr)
    return;
  // Table and pixel data take their VR from the value's word flag, because an entry's own VR can
  // be an open choice such as OX. Custom data is stored as UN, and other attributes are left
  // alone.
  if (IsLookUpTableData(element->id) || element->id == AttributeId::PixelData)
    codec.WriteValueBytesAs(value.GetData(), value.GetSize(),
                            value.IsWordData() ? kLibraryOW : kLibraryOB);
  else if (kCustomDataValue != 0 && element->id == kCustomDataValue)
    codec.WriteValueBytesAs(value.GetData(), value.GetSize(), kLibraryUN);
}
} // namespace

int32_t DicomVrToLibraryVr(int32_t dicomVr)
{
  // Code 0 and those past the table become UN, so a write has a library VR to set in every case.
  if (dicomVr < 1 || dicomVr >= kVrCount)
    return kLibraryUN;
  return kLibraryVr[dicomVr];
}

int32_t LibraryVrToDicomVr(int32_t libraryVr)
{
  // 28 stands for both XS and SW in the table. The way back is fixed to XS here and does not hang
  // on the order of the rows.
  if (libraryVr == 28)
    return Vr::XS;
  if (libraryVr == 20)
    return Vr::OX;
  // 26 and 27 lie within the library's range but appear in no row of the table.
  if (libraryVr < 0 || libraryVr > 29 || libraryVr == 26 || libraryVr == 27)
    return Vr::Unknown;
  // Starts at 1 to pass over the row for no VR. OF and UN share code 29 and are skipped, so that
  // 29 falls through to the return below and gives UN. Library code 0 is a real one and finds UL.
  for (int32_t vr = 1; vr < kVrCount; ++vr)
    if (kLibraryVr[vr] == libraryVr && vr != Vr::OF && vr != Vr::UN)
      return vr;
  return libraryVr == kLibraryUN ? Vr::UN : Vr::Unknown;
}

EtiamDataElementCodec::~EtiamDataElementCodec() = default;

void EtiamDataElementCodec::Bind(EtiamDataElement* element)
{
  // The character set is handed over at bind time, which is why the non-const GetCodec binds again
  // on each call. A null element detaches the codec and leaves the earlier set in place.
  if (element != nullptr)
    SetCharSet(element->charSet);
  SetElement(element);
  // The base class gets the element through SetElement, while this pointer keeps the derived type,
  // which has the node and the failure flag. The two must name the same element.
  etiamElement_ = element;
}

void EtiamDataElementCodec::RecordWriteFailure()
{
  // The flag is raised here but not lowered, so one failure among many writes stays visible to
  // whoever owns the flag.
  if (etiamElement_ != nullptr && etiamElement_->writeFailure != nullptr)
    *etiamElement_->writeFailure = true;
}

bool EtiamDataElementCodec::ReadValueBytes(std::string& buffer) const
{
  // Cleared first, so that a false result comes with an empty buffer and no leftovers from an
  // earlier read.
  buffer.clear();
  if (etiamElement_ == nullptr || etiamElement_->GetNode() == nullptr)
    return false;
  DCT_Node* node = etiamElement_->GetNode();
  const uint32_t length = DcmAcc32::dcAccGetLength(node);
  // A value of length zero counts as absent, so callers cannot tell an empty element from one
  // without a node.
  if (length == 0)
    return false;
  buffer.resize(length);
  if (DcmAcc32::dcAccGetValue(node, buffer.data()) != 1) {
    buffer.clear();
    return false;
  }
  return true;
}

bool EtiamDataElementCodec::WriteValueBytes(const void* bytes, uint32_t length)
{
  if (etiamElement_ == nullptr)
    return false;
  // The VR comes from the dictionary entry here. Writers that choose it by the data, such as those
  // of pixel data, call WriteValueBytesAs directly.
  return WriteValueBytesAs(bytes, length, DicomVrToLibraryVr(etiamElement_->vr));
}

bool EtiamDataElementCodec::WriteValueBytesAs(const void* bytes, uint32_t length, int32_t libraryVr)
{
  // Having no node is not a refused write: the result is false, but the failure flag stays
  // untouched.
  if (etiamElement_ == nullptr || etiamElement_->GetNode() == nullptr)
    return false;
  DCT_Node* node = etiamElement_->GetNode();
  if (DcmAcc32::dcAccSetValue(node, bytes, length) != 1) {
    RecordWriteFailure();
    return false;
  }
  // Set only after the value has been accepted, so this function does not relabel a node whose
  // write was refused.
  DcmAcc32::dcAccSetValueRep(node, libraryVr);
  return true;
}

DicomDataElementCodec& EtiamDataElementCodec::Set(const FrameContainerDataType::Frame& frame)
{
  if (etiamElement_ == nullptr || etiamElement_->GetNode() == nullptr ||
      etiamElement_->id != AttributeId::PixelData)
    return *this;
  DCT_Node* node = etiamElement_->GetNode();
  const uint64_t total = frame.GetTotalSize();
  // The library calls take 32-bit lengths. Without this test the casts below would wrap, and a
  // frame of 4 GiB plus 10 bytes would be passed as 10 bytes.
  if (total > UINT32_MAX) {
    RecordWriteFailure();
    return *this;
  }
  const CoreDataType<bool>& compressed = frame.GetCompressed();
  // A null flag counts as uncompressed, so the frame is then stored as a native value.
  if (!compressed.IsNull() && compressed.GetValue()) {
    // One fragment per frame; the writer gives the frame's number through the element.
    if (DcmAcc32::dcAccSetEncodedPixelData(node, etiamElement_->frameNumber,
                                           static_cast<uint32_t>(total),
                                           frame.GetPlaneData(0u)) != 1)
      RecordWriteFailure();
    return *this;
  }
  // A frame held as one buffer per plane is joined into the plane-by-plane layout.
  std::string joined;
  // A frame with a single plane is written straight from its own buffer, without a copy.
  const uint8_t* data = frame.GetPlaneData(0u);
  if (frame.GetPlanes().size() > 1) {
    joined.reserve(static_cast<size_t>(total));
    for (const auto& [key, plane] : frame.GetPlanes())
      if (plane != nullptr && plane->GetData() != nullptr)
        joined.append(reinterpret_cast<const char*>(plane->GetData()), plane->GetSize());
    // data now points into joined, which is declared outside this block so that it lives until the
    // write.
    data = reinterpret_cast<const uint8_t*>(joined.data());
  }
  const NumberDataType<unsigned>& bits = frame.GetBitsAllocated();
  // More than 8 bits allocated selects OW: 16 gives OW and 8 gives OB. A null bit count also gives
  // OB.
  const bool words = !bits.IsNull() && bits.GetValue() > 8;
  // total bytes are taken from data, so the sizes of the joined planes have to add up to
  // GetTotalSize().
  WriteValueBytesAs(data, static_cast<uint32_t>(total), words ? kLibraryOW : kLibraryOB);
  return *this;
}

std::string EtiamDataElementCodec::ReadText() const
{
  if (etiamElement_ == nullptr)
    return std::string();
  const int32_t vr = etiamElement_->vr;
  if (IsTextVR(vr)) {
    const std::string text = RawText(*this);
    return IsPaddedVR(vr) ? StringTrimChar(text, GetVRPadChar(vr)) : text;
  }
  // ReadInt and ReadDouble return 0 for an absent value, so without the length test an empty
  // element would read as the text of a zero.
  if (!IsNumericVR(vr) || etiamElement_->valueLength == 0)
    return std::string();
  const bool multi = IsMultiValued(*etiamElement_);
  std::string text;
  if (etiamElement_->vr == Vr::FL || etiamElement_->vr == Vr::FD) {
    if (!multi)
      return FormatDouble(ReadDouble(), std::ios_base::fmtflags{});
    for (double value : DoubleValues(*this, *etiamElement_))
      text += (text.empty() ? "" : DicomValueSeparator) +
              FormatDouble(value, std::ios_base::fmtflags{});
    return text;
  }
  if (!multi)
    return FormatInt(ReadInt(), false, false);
  bool first = true;
  // With true, an SS value of FF FF is printed as -1; the same bytes under US are printed as
  // 65535.
  for (int32_t value : IntValues(*this, *etiamElement_, true)) {
    text += (first ? "" : DicomValueSeparator) + FormatInt(value, false, false);
    first = false;
  }
  return text;
}

bool EtiamDataElementCodec::WriteText(const std::string& text)
{
  if (etiamElement_ == nullptr)
    return false;
  const int32_t vr = etiamElement_->vr;
  std::string value = text;
  // DICOM values have an even length: "1.5" gains one pad character and is stored as 4 bytes. A VR
  // that is not padded gets the text as it stands.
  if (IsPaddedVR(vr) && value.size() % 2 != 0)
    value = StringAppendChars(value, GetVRPadChar(vr), 1);
  return WriteValueBytes(value.data(), static_cast<uint32_t>(value.size()));
}

int32_t EtiamDataElementCodec::ReadInt() const
{
  if (etiamElement_ == nullptr)
    return 0;
  std::string bytes;
  if (!ReadValueBytes(bytes))
    return 0;
  int32_t value = 0;
  // In the binary cases a value shorter than the VR's width gives 0 and is not loaded, as the load
  // would run past the buffer.
  switch (etiamElement_->vr) {
  case Vr::IS:
    StringToInt(StringTrimChar(std::string(bytes.c_str()), ' '), value);
    return value;
  case Vr::SL:
  // UL shares the signed load, so FF FF FF FF comes back as -1. The bits are unchanged, and
  // WriteInt stores the same four bytes again.
  case Vr::UL:
    return bytes.size() >= 4 ? LoadLittle<int32_t>(bytes.data()) : 0;
  case Vr::SS:
    return bytes.size() >= 2 ? LoadLittle<int16_t>(bytes.data()) : 0;
  case Vr::US:
  case Vr::XS:
    return bytes.size() >= 2 ? LoadLittle<uint16_t>(bytes.data()) : 0;
  default:
    return 0;
  }
}

bool EtiamDataElementCodec::WriteInt(int32_t value)
{
  if (etiamElement_ == nullptr)
    return false;
  uint8_t bytes[4];
  switch (etiamElement_->vr) {
  case Vr::IS:
    return WriteText(FormatInt(value, false, false));
  case Vr::SL:
  case Vr::UL:
    StoreLittle(bytes, value);
    return WriteValueBytes(bytes, 4);
  case Vr::SS:
  case Vr::US:
  case Vr::XS:
    // Both -1 and 65535 are stored as FF FF, and ReadInt restores the sign by the VR. Numbers
    // beyond 16 bits lose their upper part: 70000 is stored as 4464.
    StoreLittle(bytes, static_cast<uint16_t>(value));
    return WriteValueBytes(bytes, 2);
  default:
    // The node keeps its value for a VR without an integer form, and the caller learns of it only
    // from the result.
    return false;
  }
}

double EtiamDataElementCodec::ReadDouble() const
{
  if (etiamElement_ == nullptr)
    return 0.0;
  std::string bytes;
  if (!ReadValueBytes(bytes))
    return 0.0;
  double value = 0.0;
  switch (etiamElement_->vr) {
  case Vr::DS:
  // IS is accepted next to DS, so an integer string can be read through the double interface as
  // well.
  case Vr::IS:
    StringToDouble(StringTrimChar(std::string(bytes.c_str()), ' '), value);
    return value;
  case Vr::FL:
    return bytes.size() >= 4 ? LoadLittle<float>(bytes.data()) : 0.0;
  case Vr::FD:
    return bytes.size() >= 8 ? LoadLittle<double>(bytes.data()) : 0.0;
  default:
    return 0.0;
  }
}

bool EtiamDataElementCodec::WriteDouble(double value)
{
  if (etiamElement_ == nullptr)
    return false;
  uint8_t bytes[8];
  switch (etiamElement_->vr) {
  case Vr::DS:
    return WriteText(DecimalString(value));
  case Vr::FL:
    // Rounds to the nearest float, so 0.1 written here is read back by ReadDouble as about
    // 0.1000000015.
    StoreLittle(bytes, static_cast<float>(value));
    return WriteValueBytes(bytes, 4);
  case Vr::FD:
    StoreLittle(bytes, value);
    return WriteValueBytes(bytes, 8);
  default:
    return false;
  }
}

std::string EtiamDataElementCodec::GetText() const
{
  return ReadText();
}

// Each row of the included list produces one reader and one Set overload for its type. The Tag
// settles the matching Read or Write at compile time, so a new row also needs both overloads above
// or the build fails. Set returns the codec whether or not anything was written, which leaves the
// element's failure flag as the only sign of a refused write.
#define DICOM_CODEC_VALUE(number, reader, type)                                                    \
  DICOM_CODEC_ROW_TYPE(type) EtiamDataElementCodec::reader() const                                 \
  {                                                                                                \
    return Read(*this, Tag<DICOM_CODEC_ROW_TYPE(type)>());                                         \
  }                                                                                                \
  DicomDataElementCodec& EtiamDataElementCodec::Set(const DICOM_CODEC_ROW_TYPE(type) & value)      \
  {                                                                                                \
    if (etiamElement_ != nullptr && etiamElement_->GetNode() != nullptr)                           \
      Write(*this, value, Tag<DICOM_CODEC_ROW_TYPE(type)>());                                      \
    return *this;                                                                                  \
  }
#include "foundations/dicom/codec/DicomCodecValueTypes.inc"
#undef DICOM_CODEC_VALUE

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
