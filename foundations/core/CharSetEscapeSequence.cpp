/*
 * Maps ISO 2022 escape sequences to the character sets they select and finds the one that starts a
 * text. The constructor walks a fixed table of DICOM character set terms and puts the sequences of
 * those with code extensions into a map. FindCharSetByEscapeSequence asks the singleton's map for
 * the first three bytes of a text and then for the first four.
 */
#include "foundations/core/CharSetEscapeSequence.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
// g0 and g1 are the escape sequences that load a set into the lower (G0) or upper (G1) half of the
// code table, each followed by the set it selects. The term is null in the first row, so it must
// be checked before use as a string.
struct CharSetDescription
{
  const char* term;
  bool codeExtensions;
  const char* g0;
  TextEncoding g0Code;
  const char* g1;
  TextEncoding g1Code;
};

// One description per Specific Character Set term, in the data model's order. Only the sets
// with code extensions have escape sequences.
const CharSetDescription kDescriptions[] = {
    {nullptr, false, "", Charset::Ascii, "", Charset::Ascii},
    {"", false, "", Charset::Ascii, "", Charset::Ascii},
    {"ISO_IR 100", false, "", Charset::Ascii, "", Charset::IsoIr100},
    {"ISO_IR 101", false, "", Charset::Ascii, "", Charset::IsoIr101},
    {"ISO_IR 109", false, "", Charset::Ascii, "", Charset::IsoIr109},
    {"ISO_IR 110", false, "", Charset::Ascii, "", Charset::IsoIr110},
    {"ISO_IR 144", false, "", Charset::Ascii, "", Charset::IsoIr144},
    {"ISO_IR 127", false, "", Charset::Ascii, "", Charset::IsoIr127},
    {"ISO_IR 126", false, "", Charset::Ascii, "", Charset::IsoIr126},
    {"ISO_IR 138", false, "", Charset::Ascii, "", Charset::IsoIr138},
    {"ISO_IR 148", false, "", Charset::Ascii, "", Charset::IsoIr148},
    {"ISO_IR 13", false, "", Charset::IsoIr14, "", Charset::JisX0201},
    {"ISO_IR 166", false, "", Charset::Ascii, "", Charset::IsoIr166},
    {"ISO 2022 IR 6", true, "\x1b(B", Charset::IsoIr6, "", Charset::Ascii},
    {"ISO 2022 IR 13", true, "\x1b(J", Charset::IsoIr14, "\x1b)I", Charset::JisX0201},
    {"ISO 2022 IR 100", true, "\x1b(B", Charset::IsoIr6, "\x1b-A", Charset::IsoIr100},
    {"ISO 2022 IR 101", true, "\x1b(B", Charset::IsoIr6, "\x1b-B", Charset::IsoIr101},
    {"ISO 2022 IR 109", true, "\x1b(B", Charset::IsoIr6, "\x1b-C", Charset::IsoIr109},
    {"ISO 2022 IR 110", true, "\x1b(B", Charset::IsoIr6, "\x1b-D", Charset::IsoIr110},
    {"ISO 2022 IR 126", true, "\x1b(B", Charset::IsoIr6, "\x1b-F", Charset::IsoIr126},
    {"ISO 2022 IR 127", true, "\x1b(B", Charset::IsoIr6, "\x1b-G", Charset::IsoIr127},
    {"ISO 2022 IR 138", true, "\x1b(B", Charset::IsoIr6, "\x1b-H", Charset::IsoIr138},
    {"ISO 2022 IR 144", true, "\x1b(B", Charset::IsoIr6, "\x1b-L", Charset::IsoIr144},
    {"ISO 2022 IR 148", true, "\x1b(B", Charset::IsoIr6, "\x1b-M", Charset::IsoIr148},
    {"ISO 2022 IR 166", true, "\x1b(B", Charset::IsoIr6, "\x1b-T", Charset::IsoIr166},
    {"ISO 2022 IR 87", true, "\x1b$B", Charset::JisX0208, "", Charset::Ascii},
    {"ISO 2022 IR 149", true, "", Charset::Ascii, "\x1b$)C", Charset::EucKr},
    {"ISO 2022 IR 159", true, "\x1b$(D", Charset::IsoIr159, "", Charset::Ascii},
    {"ISO_IR 192", false, "", Charset::Utf8, "", Charset::Utf8},
    {"GB18030", false, "", Charset::Gb18030, "", Charset::Gb18030},
};
// Stops the build when a row is added or lost, which would shift the order shared with the data
// model. Two swapped rows would still pass.
static_assert(sizeof(kDescriptions) / sizeof(kDescriptions[0]) == 30);
} // namespace

// Many terms share a sequence: "\x1b(B" appears in eleven rows. emplace keeps the first entry and
// ignores the rest, which is harmless because all eleven select IsoIr6.
CharSetEscapeSequence::CharSetEscapeSequence()
{
  for (const CharSetDescription& description : kDescriptions) {
    if (!description.codeExtensions)
      continue;
    const std::string g0 = description.g0;
    const std::string g1 = description.g1;
    // A half without a sequence must stay out of the map; an entry under an empty key would be
    // found for an empty text.
    if (!g0.empty())
      entries_.emplace(g0, EncodedString(g0, description.g0Code));
    if (!g1.empty())
      entries_.emplace(g1, EncodedString(g1, description.g1Code));
  }
}

// Matches the whole sequence, ESC included. The pointer leads into the map, which does not change
// after construction.
const EncodedString* CharSetEscapeSequence::Find(const std::string& sequence) const
{
  const auto found = entries_.find(sequence);
  return found != entries_.end() ? &found->second : nullptr;
}
} // namespace VemraDental::DataModule

namespace velor::core {

const EncodedString& FindCharSetByEscapeSequence(const std::string& text)
{
  // Static because a reference to it is returned. Callers should recognise a miss by the empty
  // sequence.
  static const EncodedString none;
  const auto& table = VemraDental::DataModule::CharSetEscapeSequence::Instance();
  // substr clips, so a text shorter than the sequence simply misses. No three-byte key begins a
  // four-byte one: "\x1b$)C" misses as "\x1b$)" and is then found with four bytes as EucKr.
  if (const EncodedString* entry = table.Find(text.substr(0, 3)))
    return *entry;
  if (const EncodedString* entry = table.Find(text.substr(0, 4)))
    return *entry;
  return none;
}

} // namespace velor::core
