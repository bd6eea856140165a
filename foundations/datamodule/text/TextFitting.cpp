#include "foundations/datamodule/text/TextFitting.h"

#include <functional>
#include <utility>

#include "foundations/core/WellFormedUtf8.h"
#include "foundations/dicomwire/wire/DicomVr.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {

// The length of one group of a person name, and what it counts.
constexpr velor::dicom::VrTraits kPersonName = velor::dicom::Traits(velor::dicom::Vr::PN);
constexpr size_t kUidCharacters = velor::dicom::Traits(velor::dicom::Vr::UI).maxLength;

bool IsControl(unsigned char byte)
{
  return byte < 0x20 || byte == 0x7F;
}

// Control characters a long text may keep: line feed, form feed, carriage return. (ESC is the
// encoder's own, for the escape sequences it writes; one in the given text is blanked.)
bool IsLineControl(unsigned char byte)
{
  return byte == '\n' || byte == '\f' || byte == '\r';
}

// U+0080 to U+009F in UTF-8: C2 80 to C2 9F. No DICOM character set holds these controls, and a
// reader in another set may take one for a line break (U+0085) or the start of a command (U+009B).
bool IsC1Control(std::string_view utf8, size_t at)
{
  return static_cast<unsigned char>(utf8[at]) == 0xC2 && at + 1 < utf8.size() &&
         static_cast<unsigned char>(utf8[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(utf8[at + 1]) <= 0x9F;
}

// The well-formed UTF-8 text with every character that must not stand in it made a blank: the
// delimiters, the C0 controls and DEL (but the line controls of a multi-line value) and the C1
// controls. Bytes that form no character under the standard's rule are left out first, as a
// decoder leaves them out, so no value is written as ill-formed UTF-8.
std::string Blanked(const std::string& given, bool multiLine, std::string_view delimiters)
{
  std::string text;
  velor::core::KeepWellFormedUtf8(given, text);
  std::string blanked;
  blanked.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (IsC1Control(text, i)) {
      blanked.push_back(' ');
      ++i;
    } else if (delimiters.find(c) != std::string_view::npos ||
               (IsControl(byte) && !(multiLine && IsLineControl(byte)))) {
      blanked.push_back(' ');
    } else {
      blanked.push_back(c);
    }
  }
  return blanked;
}

// The value's text in UTF-8 as it would be written; false when it cannot be read. A text set as
// UTF-8 that holds bytes the converters refuse (an encoded surrogate, a lone continuation byte)
// is taken as it is, for Blanked to leave those bytes out.
bool Utf8Of(const WStringDataType& value, std::string& text)
{
  if (value.TryGetText(text, Charset::Utf8))
    return true;
  const EncodedStringList& segments = value.GetSegments();
  if (segments.empty())
    return false;
  std::string joined;
  for (const EncodedString& segment : segments) {
    if (segment.Charset() != Charset::Utf8)
      return false;
    joined += segment.Text();
  }
  text = std::move(joined);
  return true;
}

size_t EncodedSize(const std::string& utf8, const MultiCharSetDataType& characterSets)
{
  return WStringDataType(utf8).GetEncodedValue(characterSets).size();
}

// The text cut to the limit: its characters or, for a length in bytes, its encoded bytes.
std::string CutToLength(const std::string& utf8, size_t maxLength, velor::dicom::VrLengthUnit unit,
                        const std::function<size_t(const std::string&)>& encodedSize)
{
  if (unit == velor::dicom::VrLengthUnit::Characters)
    return CutUtf8(utf8, maxLength,
                   [](const std::string& prefix) { return CharacterCount(prefix); });
  return CutUtf8(utf8, maxLength, encodedSize);
}

// The components of a group joined by "^" (gaps and null components empty), without trailing
// separators; false when a component cannot be read.
bool JoinedComponents(const PersonNameDataType::Group& group, bool blank, std::string& joined)
{
  std::string result;
  std::string pending;
  uint32_t previous = 0;
  for (const auto& [index, element] : group.GetElements()) {
    const auto position = static_cast<uint32_t>(index);
    for (uint32_t i = previous; i < position; ++i)
      pending += '^';
    previous = position;
    if (element.IsNull())
      continue;
    std::string text;
    if (!Utf8Of(element, text))
      return false;
    if (blank)
      text = Blanked(text, false, "^=\\");
    if (text.empty())
      continue;
    result += pending + text;
    pending.clear();
  }
  joined = result;
  return true;
}

// The group made of the components of a joined text; empty pieces stay gaps.
void SetComponents(PersonNameDataType::Group& group, const std::string& joined)
{
  group.Clear();
  size_t start = 0;
  for (size_t position = 0;
       start <= joined.size() && position < kPositionCount<PersonNameComponent::Enum>; ++position) {
    size_t end = joined.find('^', start);
    if (end == std::string::npos)
      end = joined.size();
    if (end > start)
      group[static_cast<PersonNameComponent::Enum>(position)].SetText(
          joined.substr(start, end - start));
    start = end + 1;
  }
}

bool FitGroup(PersonNameDataType::Group& group, const MultiCharSetDataType& characterSets)
{
  std::string original;
  std::string blanked;
  if (!JoinedComponents(group, false, original) || !JoinedComponents(group, true, blanked))
    return false;
  std::string fitted = CutToLength(blanked, kPersonName.maxLength, kPersonName.lengthUnit,
                                   [&](const std::string& prefix) {
                                     PersonNameDataType name;
                                     SetComponents(name.Alphabetic(), prefix);
                                     return name.GetEncodedValue(characterSets).size();
                                   });
  while (!fitted.empty() && fitted.back() == '^')
    fitted.pop_back();
  if (fitted == original)
    return false;
  SetComponents(group, fitted);
  return true;
}

} // namespace

namespace detail {
std::vector<size_t> CharacterBoundaries(const std::string& text)
{
  std::vector<size_t> bounds;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      bounds.push_back(i);
  bounds.push_back(text.size());
  return bounds;
}
} // namespace detail

size_t CharacterCount(std::string_view utf8)
{
  size_t count = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++count;
  return count;
}

bool IsValidUid(std::string_view text)
{
  if (text.empty() || text.size() > kUidCharacters)
    return false;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view component =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (component.empty() || (component.size() > 1 && component[0] == '0'))
      return false;
    for (char c : component)
      if (c < '0' || c > '9')
        return false;
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

bool IsCalendarDate(const date_time& value)
{
  if (!value.IsDateValid())
    return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = value.tm_year + 1900;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = kDays[value.tm_mon] + (value.tm_mon == 1 && leap ? 1 : 0);
  return value.tm_mday <= days;
}

bool FitText(WStringDataType& value, const MultiCharSetDataType& characterSets, TextLimit limit)
{
  if (value.IsNull())
    return false;
  std::string text;
  if (!Utf8Of(value, text))
    return false;
  std::string fitted = Blanked(text, limit.multiLine, limit.multiLine ? "" : "\\");
  if (limit.maxLength != 0)
    fitted = CutToLength(fitted, limit.maxLength, limit.unit, [&](const std::string& prefix) {
      return EncodedSize(prefix, characterSets);
    });
  if (fitted == text)
    return false;
  const bool present = value.IsPresent();
  value.SetText(fitted);
  value.SetPresent(present);
  return true;
}

bool FitPersonName(PersonNameDataType& name, const MultiCharSetDataType& characterSets)
{
  bool changed = FitGroup(name.Alphabetic(), characterSets);
  changed = FitGroup(name.Ideographic(), characterSets) || changed;
  changed = FitGroup(name.Phonetic(), characterSets) || changed;
  return changed;
}

} // namespace VemraDental::DataModule
