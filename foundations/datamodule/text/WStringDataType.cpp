/*
 * Holds a text in two forms, the value as it was given and segments tagged with their encoding,
 * and turns it back into text or DICOM bytes. The setters replace both forms together. Reading
 * joins the segments into one encoding; writing passes them one by one through a callback handler
 * to an ISO 2022 writer. A flag marks values that arrived as encoded bytes.
 */
#include "foundations/datamodule/text/WStringDataType.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
bool IsAscii(const std::string& text)
{
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}
} // namespace

WStringDataType::WStringDataType() : characterSets_(CharSet::Default)
{
}

WStringDataType::WStringDataType(const std::string& utf8) : WStringDataType()
{
  SetText(utf8);
}

WStringDataType::WStringDataType(const WStringDataType& other)
    : StringDataType(other), segments_(other.segments_), characterSets_(other.characterSets_),
      received_(other.received_)
{
}

WStringDataType& WStringDataType::operator=(const WStringDataType& other)
{
  // Without this check, self-assignment would lose the text: the segments are cleared before they
  // are appended from the source.
  if (this == &other)
    return *this;
  StringDataType::operator=(other);
  characterSets_ = other.characterSets_;
  received_ = other.received_;
  segments_.clear();
  segments_.Append(other.segments_);
  return *this;
}

void WStringDataType::SetText(const std::string& utf8)
{
  SetTextInEncoding(utf8, Charset::Utf8);
}

void WStringDataType::SetTextInEncoding(const std::string& text, TextEncoding encoding)
{
  value_ = text;
  null_ = false;
  // The earlier character sets stay in place, so with the flag left on GetEncodedValue could
  // return this text as if it were already encoded under them.
  received_ = false;
  segments_.clear();
  segments_.emplace_back(text, encoding);
}

void WStringDataType::SetEncodedValue(const MultiCharSetDataType& characterSets,
                                      const std::string& bytes)
{
  value_ = bytes;
  null_ = false;
  received_ = true;
  characterSets_ = characterSets;
  segments_ = velor::datamodule::DecodeIso2022(characterSets.ToList(), bytes);
}

std::string WStringDataType::GetText(TextEncoding encoding) const
{
  if (segments_.empty())
    return std::string();
  EncodedString out;
  segments_.Join(out, EncodedString(), encoding);
  return out.Text();
}

// Having no segments counts as a failure here, where GetText gives an empty text; on failure the
// caller's string is left untouched.
bool WStringDataType::TryGetText(std::string& out, TextEncoding encoding) const
{
  if (segments_.empty())
    return false;
  EncodedString joined;
  if (!segments_.TryJoin(joined, EncodedString(), encoding))
    return false;
  out = joined.Text();
  return true;
}

std::string WStringDataType::GetEncodedValue(const MultiCharSetDataType& characterSets) const
{
  return GetEncodedValue(characterSets, nullptr);
}

std::string WStringDataType::GetEncodedValue(const MultiCharSetDataType& characterSets,
                                             DataError* error) const
{
  if (characterSets.IsNull()) {
    if (segments_.empty())
      return ToString();
    // Nothing declared: the default repertoire, or UTF-8 when the text needs more (the list
    // is then to be declared "ISO_IR 192", see DeclareCharacterSetFor).
    std::string ascii;
    // ASCII comes first so that plain text needs no declaration; a name such as "Müller" fails
    // this join and goes out as UTF-8.
    if (TryGetText(ascii, Charset::Ascii))
      return ascii;
    return GetText(Charset::Utf8);
  }
  // Bytes read under the same list go back exactly as they came, whatever escapes they used.
  if (received_ && !null_ && characterSets == characterSets_)
    return value_;
  std::string output;
  WStringDataTypeCallbackHandler handler(output, characterSets);
  segments_.ForEach(handler);
  // Finish stands first in the condition because it also fills the output, which must happen even
  // when no error object was given.
  if (!handler.Finish() && error != nullptr)
    error->Set(DataError::Error, DataError::IncompatibleValue);
  return output;
}

bool WStringDataType::NeedsMoreThanDefaultRepertoire() const
{
  std::string utf8;
  // A value that has no segments, or whose segments do not convert, is judged by its raw bytes
  // instead.
  if (!TryGetText(utf8, Charset::Utf8))
    return !IsAscii(value_);
  return !IsAscii(utf8);
}

bool WStringDataType::operator==(const WStringDataType& other) const
{
  // A null left side equals nothing, not even itself, and equal texts under different character
  // sets differ.
  return !null_ && other.Equals(value_) && characterSets_ == other.characterSets_;
}

void WStringDataType::OnClear()
{
  StringDataType::OnClear();
  characterSets_.Clear();
  segments_.clear();
  received_ = false;
}

WStringDataTypeCallbackHandler::WStringDataTypeCallbackHandler(
    std::string& output, const MultiCharSetDataType& characterSets)
    : output_(output), writer_(characterSets.ToList())
{
}

bool WStringDataTypeCallbackHandler::operator()(const EncodedString& element)
{
  // A segment that fits no set is written in part and the walk goes on.
  if (!writer_.Write(element))
    complete_ = false;
  return true;
}

bool WStringDataTypeCallbackHandler::Finish()
{
  output_ = writer_.Finish();
  return complete_;
}

bool DeclareCharacterSetFor(MultiCharSetDataType& list, const WStringDataType& value)
{
  // A list that already declares something stays as it is, even if the text does not fit it.
  if (!list.IsNull() || value.IsNull() || !value.NeedsMoreThanDefaultRepertoire())
    return false;
  list = MultiCharSetDataType(CharSet::IsoIr192);
  return true;
}

void ParseMultiValueElement(WStringDataType& element, const std::string& piece)
{
  // The piece counts as received bytes, so writing it under the same set returns it unchanged.
  element.SetEncodedValue(MultiCharSetDataType(CharSet::IsoIr192), piece);
}
} // namespace VemraDental::DataModule
