/*
 * Reads and writes a person name as up to three groups (alphabetic, ideographic, phonetic), each a
 * multi-valued text indexed by component. Reading splits the bytes into groups first and then lets
 * each group split itself into components under the same character set list. Writing encodes each
 * group separately, drops repeated ones and joins the rest. A null list is replaced by a suitable
 * one before anything is encoded.
 */
#include "foundations/datamodule/text/PersonNameDataType.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
const char kComponentSeparator[] = "^";
const char kGroupSeparator[] = "=";

// The group's components joined by "^" up to the last one that writes something, so no
// trailing separator is left (and no byte of a multi-byte character is taken for one).
std::string WriteGroup(const PersonNameDataType::Group& group, const MultiCharSetDataType& list,
                       DataError* error)
{
  std::string result;
  // Separators wait here until a later component writes text. Family "Doe" and middle name "J"
  // without a given name collect "^^" and give "Doe^^J"; an empty suffix after that adds nothing.
  std::string pending;
  uint32_t previous = 0;
  for (const auto& [index, element] : group.GetElements()) {
    const uint32_t k = static_cast<uint32_t>(index);
    for (uint32_t i = previous; i < k; ++i)
      pending += kComponentSeparator;
    // Must advance before the null check, or the separators leading up to a null component would
    // be counted again for the next one.
    previous = k;
    if (element.IsNull())
      continue;
    const std::string text = element.GetEncodedValue(list, error);
    if (text.empty())
      continue;
    result += pending + text;
    pending.clear();
  }
  return result;
}

bool HoldsWholly(const PersonNameDataType::Group& group, const MultiCharSetDataType& list)
{
  // A trial run: the text is discarded and only the local error is examined, so a failed attempt
  // does not show up in the caller's error.
  DataError error;
  WriteGroup(group, list, &error);
  return error.GetSeverity() == 0;
}
} // namespace

PersonNameDataType& PersonNameDataType::operator=(const PersonNameDataType& other)
{
  // Without this check, Clear would wipe the source before it is copied.
  if (this == &other)
    return *this;
  Clear();
  present_ = other.present_;
  alphabetic_ = other.alphabetic_;
  ideographic_ = other.ideographic_;
  phonetic_ = other.phonetic_;
  return *this;
}

void PersonNameDataType::Clear()
{
  // present_ is left as it is; assignment copies it separately.
  alphabetic_.Clear();
  ideographic_.Clear();
  phonetic_.Clear();
}

bool PersonNameDataType::IsNull() const
{
  return alphabetic_.IsNull() && ideographic_.IsNull() && phonetic_.IsNull();
}

const WStringDataType&
PersonNameDataType::GetAlphabeticComponent(PersonNameComponent::Enum component) const
{
  // A missing component answers with this shared null value. Looking it up with find leaves the
  // group unchanged, so reading never adds an element.
  static const WStringDataType none;
  const auto& elements = alphabetic_.GetElements();
  const auto found = elements.find(component);
  return found != elements.end() ? found->second : none;
}

WStringDataType& PersonNameDataType::AlphabeticComponent(PersonNameComponent::Enum component)
{
  return alphabetic_[component];
}

void PersonNameDataType::SetEncodedValue(const MultiCharSetDataType& characterSets,
                                         const std::string& bytes)
{
  Clear();
  // Trailing spaces are cut from the whole value before splitting; a value of spaces alone becomes
  // empty text.
  const size_t end = bytes.find_last_not_of(' ');
  const std::string text = end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
  // Groups split where "=" stands outside multi-byte characters, so a Korean or Japanese
  // group needs no escape before its delimiter.
  const std::vector<std::string> groups =
      velor::datamodule::SplitEncoded(characterSets.ToList(), text, kGroupSeparator);
  // SplitEncoded returns at least one piece for any input, so groups[0] exists even for empty
  // text.
  alphabetic_.FromEncodedString(characterSets, groups[0], kComponentSeparator);
  // With more than three groups only the alphabetic one is kept; the other two stay cleared.
  if (groups.size() > 3)
    return;
  if (groups.size() > 1 && !groups[1].empty())
    ideographic_.FromEncodedString(characterSets, groups[1], kComponentSeparator);
  if (groups.size() > 2 && !groups[2].empty())
    phonetic_.FromEncodedString(characterSets, groups[2], kComponentSeparator);
}

std::string PersonNameDataType::GetEncodedValue(const MultiCharSetDataType& characterSets) const
{
  return GetEncodedValue(characterSets, nullptr);
}

std::string PersonNameDataType::GetEncodedValue(const MultiCharSetDataType& characterSets,
                                                DataError* error) const
{
  // Works on a copy, so the fallback chosen below does not reach the caller's list.
  MultiCharSetDataType list = characterSets;
  if (list.IsNull()) {
    // Nothing declared: UTF-8 when the name needs more than the default repertoire.
    list = MultiCharSetDataType(NeedsMoreThanDefaultRepertoire() ? CharSet::IsoIr192
                                                                 : CharSet::Default);
  }
  // The alphabetic group is written in value 1's single-byte form; a name that form cannot
  // hold (one read with escapes in its alphabetic group) keeps the whole list instead.
  MultiCharSetDataType single(CharSetToSingleByte(list.First()));
  const MultiCharSetDataType& alphabeticList = HoldsWholly(alphabetic_, single) ? single : list;
  std::string alphabetic = WriteGroup(alphabetic_, alphabeticList, error);
  std::string ideographic = WriteGroup(ideographic_, list, error);
  std::string phonetic = WriteGroup(phonetic_, list, error);
  // Groups are compared as encoded bytes, after any errors have been reported. If all three encode
  // to "Doe", only the alphabetic "Doe" is written.
  if (ideographic == alphabetic)
    ideographic.clear();
  if (phonetic == alphabetic)
    phonetic.clear();
  if (phonetic == ideographic)
    phonetic.clear();
  std::string result = alphabetic;
  // An empty ideographic group still needs its delimiter when a phonetic one follows: "A" and "P"
  // give "A==P", which reads back with "P" as the third group.
  if (!ideographic.empty())
    result += kGroupSeparator + ideographic;
  else if (!phonetic.empty())
    result += kGroupSeparator;
  if (!phonetic.empty())
    result += kGroupSeparator + phonetic;
  return result;
}

std::string PersonNameDataType::ToText(const std::string& componentSeparator,
                                       const std::string& groupSeparator,
                                       TextEncoding encoding) const
{
  std::string text = alphabetic_.ToText(componentSeparator, encoding) + groupSeparator +
                     ideographic_.ToText(componentSeparator, encoding) + groupSeparator +
                     phonetic_.ToText(componentSeparator, encoding);
  // Drops the delimiters of empty groups at the end: with "=", "A==" becomes "A" while "A==P"
  // stays whole. Repeated groups are kept here, unlike in GetEncodedValue.
  const size_t end = text.find_last_not_of(groupSeparator);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool PersonNameDataType::NeedsMoreThanDefaultRepertoire() const
{
  return alphabetic_.NeedsMoreThanDefaultRepertoire() ||
         ideographic_.NeedsMoreThanDefaultRepertoire() ||
         phonetic_.NeedsMoreThanDefaultRepertoire();
}

bool DeclareCharacterSetFor(MultiCharSetDataType& list, const PersonNameDataType& value)
{
  // A list that is already declared is never replaced. The set chosen below matches the fallback
  // of GetEncodedValue for a null list, so the declaration agrees with the bytes written; true
  // means the list was changed.
  if (!list.IsNull() || !value.NeedsMoreThanDefaultRepertoire())
    return false;
  list = MultiCharSetDataType(CharSet::IsoIr192);
  return true;
}
} // namespace VemraDental::DataModule
