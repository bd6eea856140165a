/*
 * Answers questions about a value representation from one constant table with a row per dictionary
 * code. The queries go through Use, which maps a code to its row, and through Wire, which adds the
 * wire traits of that row. VRFromString goes the other way, from letters to code.
 */
#include "foundations/dicom/parser/DicomVRTable.h"

#include "foundations/core/StringUtils.h"
#include "foundations/dicomwire/wire/DicomVr.h"

#include <iterator>
#include <map>

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {

struct VRUse
{
  ValueRepresentation::Enum code;
  velor::dicom::Vr wire;
  bool padded;
  bool charset;
  bool numeric;
};

// Use indexes this array by code, so the rows of the included list must stand in code order
// without gaps.
constexpr VRUse kVRUses[] = {
#define DICOM_VR_USE(code, wire, padded, charset, numeric)                                         \
  {ValueRepresentation::code, velor::dicom::Vr::wire, padded, charset, numeric},
#include "foundations/dicom/parser/DicomVRTable.inc"
#undef DICOM_VR_USE
};

constexpr bool UsesInCodeOrder()
{
  for (size_t i = 0; i < std::size(kVRUses); ++i)
    if (static_cast<size_t>(kVRUses[i].code) != i)
      return false;
  // SW is the last code, so 30 + 1 = 31 rows are required.
  return std::size(kVRUses) == static_cast<size_t>(ValueRepresentation::SW) + 1;
}
static_assert(UsesInCodeOrder());

const VRUse& Use(int32_t vr)
{
  if (vr < 0 || vr >= static_cast<int32_t>(std::size(kVRUses)))
    return kVRUses[0];
  return kVRUses[vr];
}

const velor::dicom::VrTraits& Wire(int32_t vr)
{
  return velor::dicom::Traits(Use(vr).wire);
}

} // namespace

bool IsNumericVR(int32_t vr)
{
  return Use(vr).numeric;
}

bool IsPaddedVR(int32_t vr)
{
  return Use(vr).padded;
}

bool IsTextVR(int32_t vr)
{
  // Row 0 is excluded by its code, which also makes every code outside the table non-text.
  return Use(vr).code != ValueRepresentation::Unknown && (Wire(vr).text || Use(vr).charset);
}

bool IsCharsetVR(int32_t vr)
{
  return Use(vr).charset;
}

char GetVRPadChar(int32_t vr)
{
  // Zero is also the real pad of OB and UI, so only IsPaddedVR tells the two cases apart.
  return Use(vr).padded ? Wire(vr).padding : '\0';
}

uint32_t GetVRElementSize(int32_t vr)
{
  return Wire(vr).numberSize;
}

char MultiValueSeparator()
{
  return '\\';
}

ValueRepresentation::Enum VRFromString(const std::string& text)
{
  static const std::map<std::string, ValueRepresentation::Enum> codes = [] {
    std::map<std::string, ValueRepresentation::Enum> map;
    for (const VRUse& use : kVRUses)
      map.emplace(ValueRepresentationLetters(use.code), use.code);
    return map;
  }();
  // The exact text is tried first, so trimming is done only after a miss. Case counts: "cs" is not
  // found.
  auto found = codes.find(text);
  if (found == codes.end())
    found = codes.find(StringTrim(text, " \t\r\n"));
  return found == codes.end() ? ValueRepresentation::Unknown : found->second;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
