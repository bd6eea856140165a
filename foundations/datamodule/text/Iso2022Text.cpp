#include "foundations/datamodule/text/Iso2022Text.h"

#include "foundations/core/CharSetEscapeSequence.h"
#include "foundations/core/TextConverter.h"

using namespace velor::core;

namespace velor::datamodule {
namespace {
using VemraDental::DataModule::CharSet;
using VemraDental::DataModule::EncodedStringList;

constexpr char kEsc = '\x1b';
const std::string kAsciiG0 = "\x1b(B";

bool UsesCodeExtensions(const CharSetList& sets)
{
  return !sets.empty() && IsCodeExtensionCharSet(sets.front());
}

// The escape that designates the set's G0 part: a set without one of its own (Korean) keeps the
// ASCII G0 set.
std::string G0EscapeOf(CharSet::Enum set)
{
  std::string escape = CharSetG0Escape(set);
  return escape.empty() ? kAsciiG0 : escape;
}

// The encoding that writes a whole text in one set: the 8-bit form holding both its halves.
TextEncoding WriteEncodingOf(CharSet::Enum set)
{
  if (!IsCodeExtensionCharSet(set))
    return CharSetG0Encoding(set);
  return CharSetG1Escape(set).empty() ? CharSetG0Encoding(set) : CharSetG1Encoding(set);
}

bool DesignatesG0(const std::string& escape)
{
  if (escape.size() < 3)
    return false;
  if (escape[1] == '(')
    return true;
  return escape[1] == '$' && escape[2] != ')' && escape[2] != '-';
}

bool IsMultiByteDesignation(const std::string& escape)
{
  return escape.size() >= 3 && escape[1] == '$';
}

// The length of the known escape sequence at pos, or 0.
size_t KnownEscapeAt(const std::string& bytes, size_t pos)
{
  const EncodedString& entry = FindCharSetByEscapeSequence(bytes.substr(pos, 4));
  return entry.Text().size();
}

TextEncoding EncodingOfEscape(const std::string& escape)
{
  return FindCharSetByEscapeSequence(escape).Charset();
}

bool HasUpperHalf(const std::string& bytes)
{
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80)
      return true;
  return false;
}

// Whether the G1 set's 8-bit encoding holds the G0 set as its lower half, so that a run using
// both is one text in that encoding.
bool SharesLowerHalf(TextEncoding g0, TextEncoding g1)
{
  if (g0 == Charset::IsoIr6)
    return (g1 >= Charset::IsoIr100 && g1 <= Charset::IsoIr166) || g1 == Charset::EucKr;
  return g0 == Charset::IsoIr14 && g1 == Charset::JisX0201;
}

struct DesignationState
{
  std::string g0;
  std::string g1;
};

DesignationState InitialState(const CharSetList& sets)
{
  const CharSet::Enum first = sets.front();
  return {G0EscapeOf(first), CharSetG1Escape(first)};
}

void AppendRun(EncodedStringList& out, const DesignationState& state, const std::string& run)
{
  if (run.empty())
    return;
  const TextEncoding g0 = EncodingOfEscape(state.g0);
  if (state.g1.empty() || !HasUpperHalf(run)) {
    out.emplace_back(run, g0);
    return;
  }
  const TextEncoding g1 = EncodingOfEscape(state.g1);
  if (!IsMultiByteDesignation(state.g0) && SharesLowerHalf(g0, g1)) {
    out.emplace_back(run, g1);
    return;
  }
  // Lower and upper halves in sets of their own: one segment per half.
  size_t start = 0;
  while (start < run.size()) {
    const bool upper = static_cast<unsigned char>(run[start]) >= 0x80;
    size_t end = start;
    while (end < run.size() && (static_cast<unsigned char>(run[end]) >= 0x80) == upper)
      ++end;
    out.emplace_back(run.substr(start, end - start), upper ? g1 : g0);
    start = end;
  }
}

// The UTF-8 text cut into its characters; false for bytes that are not UTF-8.
bool Utf8Characters(const std::string& text, std::vector<std::string>& out)
{
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (b >= 0xF0)
      length = 4;
    else if (b >= 0xE0)
      length = 3;
    else if (b >= 0xC0)
      length = 2;
    if (i + length > text.size())
      return false;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return true;
}
} // namespace

CharSetList CodeExtensionList(const CharSetList& sets)
{
  CharSetList list = sets;
  if (list.size() < 2)
    return list;
  for (CharSet::Enum& set : list)
    if (set >= CharSet::Default && set <= CharSet::IsoIr166)
      set = CharSetToCodeExtension(set);
  return list;
}

EncodedStringList DecodeIso2022(const CharSetList& given, const std::string& bytes)
{
  EncodedStringList out;
  const CharSetList sets = CodeExtensionList(given);
  if (!UsesCodeExtensions(sets)) {
    const CharSet::Enum first = sets.empty() ? CharSet::Default : sets.front();
    out.emplace_back(bytes, CharSetG0Encoding(first));
    return out;
  }
  DesignationState state = InitialState(sets);
  size_t start = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes[pos] != kEsc) {
      ++pos;
      continue;
    }
    AppendRun(out, state, bytes.substr(start, pos - start));
    const size_t length = KnownEscapeAt(bytes, pos);
    if (length == 0) {
      // An escape we do not know: its piece is kept whole, as plain bytes.
      size_t next = bytes.find(kEsc, pos + 1);
      if (next == std::string::npos)
        next = bytes.size();
      out.emplace_back(bytes.substr(pos, next - pos), Charset::Ascii);
      start = pos = next;
      continue;
    }
    const std::string escape = bytes.substr(pos, length);
    if (DesignatesG0(escape))
      state.g0 = escape;
    else
      state.g1 = escape;
    start = pos = pos + length;
  }
  AppendRun(out, state, bytes.substr(start));
  return out;
}

std::vector<std::string> SplitEncoded(const CharSetList& given, const std::string& bytes,
                                      const std::string& separator)
{
  std::vector<std::string> pieces;
  if (separator.empty())
    return {bytes};
  const CharSetList sets = CodeExtensionList(given);
  const bool extensions = UsesCodeExtensions(sets);
  const bool gb18030 = !sets.empty() && sets.front() == CharSet::Gb18030;
  bool multiByteG0 = extensions && IsMultiByteDesignation(InitialState(sets).g0);
  size_t start = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[pos]);
    if (extensions && b == kEsc) {
      const size_t length = KnownEscapeAt(bytes, pos);
      if (length > 0) {
        const std::string escape = bytes.substr(pos, length);
        if (DesignatesG0(escape))
          multiByteG0 = IsMultiByteDesignation(escape);
        pos += length;
        continue;
      }
    }
    if (gb18030 && b >= 0x81 && b <= 0xFE) {
      // A two- or four-byte character: its trail bytes may look like delimiters.
      const bool four = pos + 1 < bytes.size() && bytes[pos + 1] >= '0' && bytes[pos + 1] <= '9';
      pos += four ? 4 : 2;
      continue;
    }
    if (!multiByteG0 && bytes.compare(pos, separator.size(), separator) == 0) {
      pieces.push_back(bytes.substr(start, pos - start));
      pos += separator.size();
      start = pos;
      continue;
    }
    ++pos;
  }
  pieces.push_back(start < bytes.size() ? bytes.substr(start) : std::string());
  return pieces;
}

Iso2022Writer::Iso2022Writer(const CharSetList& sets)
    : sets_(CodeExtensionList(sets.empty() ? CharSetList{CharSet::Default} : sets))
{
  extensions_ = UsesCodeExtensions(sets_);
  if (!extensions_) {
    // A stand-alone set: the other values have no meaning.
    sets_.resize(1);
    return;
  }
  const DesignationState state = InitialState(sets_);
  initialG0_ = g0_ = state.g0;
  g1_ = state.g1;
}

void Iso2022Writer::EmitRun(CharSet::Enum set, const std::string& bytes, bool force)
{
  if (!extensions_) {
    output_ += bytes;
    return;
  }
  const std::string g0Escape = G0EscapeOf(set);
  const std::string g1Escape = CharSetG1Escape(set);
  bool lower = false;
  bool upper = false;
  for (char c : bytes)
    (static_cast<unsigned char>(c) >= 0x80 ? upper : lower) = true;
  // A set with a G1 part needs its G0 part only for bytes of the lower half.
  const bool needG0 = g1Escape.empty() || lower;
  const bool needG1 = !g1Escape.empty() && upper;
  bool designated = false;
  if (needG0 && g0_ != g0Escape) {
    g0_ = g0Escape;
    output_ += g0_;
    designated = true;
  }
  if (needG1 && g1_ != g1Escape) {
    g1_ = g1Escape;
    output_ += g1_;
    designated = true;
  }
  // A run of a mixed text opens with its escape even when the set is already designated.
  if (force && !designated)
    output_ += needG1 ? g1Escape : g0Escape;
  output_ += bytes;
}

bool Iso2022Writer::Write(const EncodedString& segment)
{
  if (segment.Text().empty())
    return true;
  for (CharSet::Enum set : sets_) {
    std::string converted;
    if (PooledTextConverter(segment.Charset(), WriteEncodingOf(set))
            .Convert(segment.Text(), converted)) {
      EmitRun(set, converted, false);
      return true;
    }
  }
  return WriteInRuns(segment);
}

bool Iso2022Writer::WriteInRuns(const EncodedString& segment)
{
  std::string utf8;
  std::vector<std::string> characters;
  if (!PooledTextConverter(segment.Charset(), Charset::Utf8).Convert(segment.Text(), utf8) ||
      !Utf8Characters(utf8, characters))
    return false;
  // converted[s][i]: character i in set s, empty when the set does not hold it. One converter
  // for each set serves all its characters.
  std::vector<std::vector<std::string>> converted(sets_.size());
  for (size_t s = 0; s < sets_.size(); ++s) {
    PooledTextConverter converter(Charset::Utf8, WriteEncodingOf(sets_[s]));
    for (const std::string& character : characters) {
      std::string bytes;
      if (!converter.Convert(character, bytes))
        bytes.clear();
      converted[s].push_back(bytes);
    }
  }
  bool complete = true;
  size_t pos = 0;
  while (pos < characters.size()) {
    size_t best = 0;
    size_t bestLength = 0;
    for (size_t s = 0; s < sets_.size(); ++s) {
      size_t length = 0;
      while (pos + length < characters.size() && !converted[s][pos + length].empty())
        ++length;
      if (length > bestLength) {
        best = s;
        bestLength = length;
      }
    }
    if (bestLength == 0) {
      complete = false;
      for (CharSet::Enum set : sets_) {
        std::string mark;
        if (PooledTextConverter(Charset::Utf8, WriteEncodingOf(set)).Convert("?", mark)) {
          EmitRun(set, mark, false);
          break;
        }
      }
      ++pos;
      continue;
    }
    std::string run;
    for (size_t i = pos; i < pos + bestLength; ++i)
      run += converted[best][i];
    EmitRun(sets_[best], run, true);
    pos += bestLength;
  }
  return complete;
}

std::string Iso2022Writer::Finish()
{
  if (extensions_ && !output_.empty() && g0_ != initialG0_) {
    output_ += initialG0_;
    g0_ = initialG0_;
  }
  return output_;
}
} // namespace velor::datamodule
