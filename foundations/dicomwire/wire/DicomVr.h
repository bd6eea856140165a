#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Value representations on the wire: how an element of each VR is framed in explicit VR
// encodings, how its odd values are padded, and the size of the numbers it holds.
namespace velor::dicom {

enum class Vr : uint8_t
{
#define DICOM_VR(name, form, padding, numberSize, text, maxLength, unit) name,
#include "foundations/dicomwire/wire/DicomVr.inc"
#undef DICOM_VR
};

enum class VrLengthForm : uint8_t
{
  Short, // 2-byte length after the VR letters
  Long,  // 2 reserved bytes, then a 4-byte length
};

// What a VR's maximum value length counts.
enum class VrLengthUnit : uint8_t
{
  Bytes,
  Characters, // characters of whichever set the value is in; escape sequences count none
};

struct VrTraits
{
  Vr vr;
  char letters[3];
  VrLengthForm lengthForm;
  char padding;       // appended to a value of odd length
  uint8_t numberSize; // bytes swapped together between byte orders; 1 for text and bytes
  bool text;          // character data (padded, split at backslashes)
  uint16_t maxLength; // of one value (of a PN, of one component group); 0 for no limit
  VrLengthUnit lengthUnit;
};

inline constexpr VrTraits kVrTraits[] = {
#define DICOM_VR(name, form, pad, numberSize, text, maxLength, unit)                               \
  {Vr::name, #name, VrLengthForm::form, pad, numberSize, text, maxLength, VrLengthUnit::unit},
#include "foundations/dicomwire/wire/DicomVr.inc"
#undef DICOM_VR
};

inline constexpr size_t kVrCount = sizeof(kVrTraits) / sizeof(kVrTraits[0]);

constexpr bool VrTraitsInEnumOrder()
{
  for (size_t i = 0; i < kVrCount; ++i)
    if (static_cast<size_t>(kVrTraits[i].vr) != i)
      return false;
  return true;
}
static_assert(VrTraitsInEnumOrder());

// The largest value a short-form element can frame.
inline constexpr uint32_t kShortLengthMax = 0xFFFF;
// The length of a sequence, item or encapsulated pixel data that runs to its delimiter.
inline constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;

constexpr const VrTraits& Traits(Vr vr)
{
  return kVrTraits[static_cast<size_t>(vr)];
}

constexpr const char* VrLetters(Vr vr)
{
  return Traits(vr).letters;
}

// Whether the VR's maximum value length counts characters rather than bytes.
constexpr bool IsLengthInCharacters(Vr vr)
{
  return Traits(vr).lengthUnit == VrLengthUnit::Characters;
}

constexpr bool HasLongLength(Vr vr)
{
  return Traits(vr).lengthForm == VrLengthForm::Long;
}

// The explicit VR header size of an element: tag, letters and length (with the reserved bytes).
constexpr size_t ExplicitHeaderSize(Vr vr)
{
  return HasLongLength(vr) ? 12 : 8;
}

// Whether a value of this many bytes (before padding) fits the VR's length field.
constexpr bool LengthFits(Vr vr, uint64_t length)
{
  const uint64_t padded = length + (length & 1u);
  return padded <= (HasLongLength(vr) ? uint64_t{kUndefinedLength - 1} : uint64_t{kShortLengthMax});
}

// The VR of two letters as they stand in a file; nothing for letters that name no VR of the
// standard.
constexpr std::optional<Vr> FindVr(char first, char second)
{
  for (const VrTraits& traits : kVrTraits)
    if (traits.letters[0] == first && traits.letters[1] == second)
      return traits.vr;
  return std::nullopt;
}

inline std::optional<Vr> FindVr(const uint8_t* letters)
{
  return FindVr(static_cast<char>(letters[0]), static_cast<char>(letters[1]));
}

} // namespace velor::dicom
