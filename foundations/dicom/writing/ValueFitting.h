// Texts made fit for the element they are written into, whatever their source put in them: a
// delimiter or control character inside one value or name component becomes a blank, bytes that
// are not well-formed UTF-8 are left out, a value longer than its VR allows is cut on a character
// boundary (the whole value goes to the trace), an impossible date is written empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/TextFitting.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"
#include "foundations/dicomwire/wire/DicomVr.h"

namespace velor::dicom::writing {

namespace fitting {
namespace dm = VemraDental::DataModule;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomAttribute;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDictionary;
namespace Vr = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::ValueRepresentation;

// The limit of one value of a text VR that carries outside text, as the wire's table of VRs gives
// it; none for the others. The long texts keep their line breaks and backslashes.
inline std::optional<dm::TextLimit> LimitOf(Vr::Enum vr)
{
  bool multiLine = false;
  switch (vr) {
  case Vr::AE:
  case Vr::CS:
  case Vr::SH:
  case Vr::LO:
    break;
  case Vr::ST:
  case Vr::LT:
  case Vr::UT:
    multiLine = true;
    break;
  default:
    return std::nullopt;
  }
  const char* letters =
      VemraDental::DataModule::DataAdapterModule::DicomCodecModule::ValueRepresentationLetters(vr);
  const std::optional<velor::dicom::Vr> wire = velor::dicom::FindVr(letters[0], letters[1]);
  if (!wire)
    return std::nullopt;
  const velor::dicom::VrTraits& traits = velor::dicom::Traits(*wire);
  return dm::TextLimit{traits.maxLength, multiLine, traits.lengthUnit};
}

inline bool Fit(const DicomAttribute& attribute, dm::WStringDataType& value,
                const dm::MultiCharSetDataType& characterSets)
{
  const std::optional<dm::TextLimit> limit = LimitOf(attribute.vr);
  return limit && dm::FitText(value, characterSets, *limit);
}

inline bool Fit(const DicomAttribute& attribute, dm::PersonNameDataType& value,
                const dm::MultiCharSetDataType& characterSets)
{
  return attribute.vr == Vr::PN && dm::FitPersonName(value, characterSets);
}

template <typename I>
bool Fit(const DicomAttribute& attribute, dm::MultiCodedWStringDataType<I>& value,
         const dm::MultiCharSetDataType& characterSets)
{
  bool changed = false;
  for (const auto& entry : value.GetElements())
    changed = Fit(attribute, value[entry.first], characterSets) || changed;
  return changed;
}

inline bool Fit(const DicomAttribute& attribute,
                dm::CoreMultiDataType<dm::PersonNameDataType, unsigned>& value,
                const dm::MultiCharSetDataType& characterSets)
{
  bool changed = false;
  for (const auto& entry : value.GetElements())
    changed = Fit(attribute, value[entry.first], characterSets) || changed;
  return changed;
}

template <typename V>
bool Fit(const DicomAttribute&, V&, const dm::MultiCharSetDataType&)
{
  return false;
}

inline std::string Describe(const dm::WStringDataType& value)
{
  return value.GetText(velor::core::Charset::Utf8);
}

inline std::string Describe(const dm::PersonNameDataType& value)
{
  return value.ToText("^", "=", velor::core::Charset::Utf8);
}

template <typename I>
std::string Describe(const dm::MultiCodedWStringDataType<I>& value)
{
  return value.ToDescription("\\");
}

inline std::string Describe(const dm::CoreMultiDataType<dm::PersonNameDataType, unsigned>& value)
{
  std::string text;
  for (const auto& entry : value.GetElements())
    text += (text.empty() ? "" : "\\") + Describe(entry.second);
  return text;
}

template <typename V>
std::string Describe(const V&)
{
  return {};
}
} // namespace fitting

// The value fitted for the attribute's element under the character sets into fitted; false (and
// fitted untouched) when the value fits as it is.
template <typename V>
bool FitForElement(int32_t attributeId, const V& value,
                   const VemraDental::DataModule::MultiCharSetDataType& characterSets,
                   std::optional<V>& fitted)
{
  if (value.IsNull())
    return false;
  const auto& attribute = fitting::DicomDictionary::GetAttribute(attributeId);
  V copy = value;
  if (!fitting::Fit(attribute, copy, characterSets))
    return false;
  // The value itself may be a patient's name or id: it goes to the debug level only.
  VX_TRACE(TraceLog::WARNING)
  ("%s (%04X,%04X) does not fit its element as given: written with blanks for delimiters and "
   "controls, without bytes that are no UTF-8, or cut",
   attribute.name.c_str(), attribute.group, attribute.element);
  VX_TRACE(TraceLog::DEBUG)
  ("%s (%04X,%04X) as given: '%s'", attribute.name.c_str(), attribute.group, attribute.element,
   fitting::Describe(value).c_str());
  fitted = std::move(copy);
  return true;
}

// A date that names no real day (30 February) is written empty.
inline bool IsWritableDate(const VemraDental::DataModule::DateTimeDataType& value,
                           int32_t attributeId)
{
  if (value.IsNull() || VemraDental::DataModule::IsCalendarDate(value.GetValue()))
    return true;
  const auto& attribute = fitting::DicomDictionary::GetAttribute(attributeId);
  VX_TRACE(TraceLog::WARNING)
  ("%s (%04X,%04X) names no real day: written empty", attribute.name.c_str(), attribute.group,
   attribute.element);
  VX_TRACE(TraceLog::DEBUG)
  ("%s (%04X,%04X) as given: %04d-%02d-%02d", attribute.name.c_str(), attribute.group,
   attribute.element, value.GetValue().tm_year + 1900, value.GetValue().tm_mon + 1,
   value.GetValue().tm_mday);
  return false;
}

} // namespace velor::dicom::writing
