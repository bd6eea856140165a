/*
 * Answers questions about a character set from one constant table indexed by the enum value. Text
 * comes in through CharSetFromString, which searches the table for the term; the lookup functions
 * then take the enum value and read their column through Row. A value outside the table gives an
 * empty text, Ascii or Unknown rather than an error. IsMultiByteCharSet and IsCodeExtensionCharSet
 * use only the numbering of the enum, so the order of its values matters to them as well as to the
 * table. Nothing here changes after start-up, so calls need no order.
 */
#include "foundations/datamodule/text/CharSet.h"

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
// A row is found by position, so rows must stand in the order of CharSet::Enum. The array size
// refuses surplus rows, but a missing one would leave null pointers in the last row, and swapped
// rows would go unnoticed.
struct CharSetRow
{
  // Must be in upper case, because CharSetFromString compares it with upper-cased text.
  const char* code;
  const char* language;
  const char* repertoire;
  TextEncoding g0;
  TextEncoding g1;
  const char* g0Escape;
  const char* g1Escape;
  CharSet::Enum codeExtension;
  CharSet::Enum singleByte;
};

// Also used by the Greek, Arabic, Hebrew and Cyrillic rows; these texts only reach the result of
// CharSetName.
constexpr const char* kLatin = "ISO 646 (G0), ISO 8859 Supplementary Set (G1)";
constexpr const char* kJapaneseX0201 = "JIS X 0201: Romaji (G0), JIS X 0201: Katakana (G1)";
constexpr const char* kThai = "ISO 646 (G0), TIS 620-2533 (1990) (G1)";

// One row per defined term. "ISO 2022 IR 13" designates JIS X 0201 Romaji into G0 with ESC ( J
// (the 7-bit ISO-IR-14 set) and the half-width katakana into G1 with ESC ) I, whose bytes are
// the upper half of the 8-bit JIS X 0201 set.
const CharSetRow kRows[CharSet::Count] = {
    {"", "Unknown Character Set", "N/a", Charset::Ascii, Charset::Ascii, "", "", CharSet::Unknown,
     CharSet::Unknown},
    {"", "Default Repertoire", "ISO 646 (G0)", Charset::IsoIr6, Charset::Ascii, "", "",
     CharSet::Iso2022Ir6, CharSet::Default},
    {"ISO_IR 13", "Japanese", kJapaneseX0201, Charset::JisX0201, Charset::Ascii, "", "",
     CharSet::Iso2022Ir13, CharSet::IsoIr13},
    {"ISO_IR 100", "Latin alphabet No. 1", kLatin, Charset::IsoIr100, Charset::Ascii, "", "",
     CharSet::Iso2022Ir100, CharSet::IsoIr100},
    {"ISO_IR 101", "Latin alphabet No. 2", kLatin, Charset::IsoIr101, Charset::Ascii, "", "",
     CharSet::Iso2022Ir101, CharSet::IsoIr101},
    {"ISO_IR 109", "Latin alphabet No. 3", kLatin, Charset::IsoIr109, Charset::Ascii, "", "",
     CharSet::Iso2022Ir109, CharSet::IsoIr109},
    {"ISO_IR 110", "Latin alphabet No. 4", kLatin, Charset::IsoIr110, Charset::Ascii, "", "",
     CharSet::Iso2022Ir110, CharSet::IsoIr110},
    {"ISO_IR 126", "Greek", kLatin, Charset::IsoIr126, Charset::Ascii, "", "",
     CharSet::Iso2022Ir126, CharSet::IsoIr126},
    {"ISO_IR 127", "Arabic", kLatin, Charset::IsoIr127, Charset::Ascii, "", "",
     CharSet::Iso2022Ir127, CharSet::IsoIr127},
    {"ISO_IR 138", "Hebrew", kLatin, Charset::IsoIr138, Charset::Ascii, "", "",
     CharSet::Iso2022Ir138, CharSet::IsoIr138},
    {"ISO_IR 144", "Cyrillic", kLatin, Charset::IsoIr144, Charset::Ascii, "", "",
     CharSet::Iso2022Ir144, CharSet::IsoIr144},
    {"ISO_IR 148", "Latin alphabet No. 5", kLatin, Charset::IsoIr148, Charset::Ascii, "", "",
     CharSet::Iso2022Ir148, CharSet::IsoIr148},
    {"ISO_IR 166", "Thai", kThai, Charset::IsoIr166, Charset::Ascii, "", "", CharSet::Iso2022Ir166,
     CharSet::IsoIr166},
    {"ISO 2022 IR 6", "Default Repertoire", "ISO 646 (G0)", Charset::IsoIr6, Charset::Ascii,
     "\x1b(B", "", CharSet::Iso2022Ir6, CharSet::Default},
    {"ISO 2022 IR 13", "Japanese", kJapaneseX0201, Charset::IsoIr14, Charset::JisX0201, "\x1b(J",
     "\x1b)I", CharSet::Iso2022Ir13, CharSet::IsoIr13},
    {"ISO 2022 IR 100", "Latin alphabet No. 1", kLatin, Charset::IsoIr6, Charset::IsoIr100,
     "\x1b(B", "\x1b-A", CharSet::Iso2022Ir100, CharSet::IsoIr100},
    {"ISO 2022 IR 101", "Latin alphabet No. 2", kLatin, Charset::IsoIr6, Charset::IsoIr101,
     "\x1b(B", "\x1b-B", CharSet::Iso2022Ir101, CharSet::IsoIr101},
    {"ISO 2022 IR 109", "Latin alphabet No. 3", kLatin, Charset::IsoIr6, Charset::IsoIr109,
     "\x1b(B", "\x1b-C", CharSet::Iso2022Ir109, CharSet::IsoIr109},
    {"ISO 2022 IR 110", "Latin alphabet No. 4", kLatin, Charset::IsoIr6, Charset::IsoIr110,
     "\x1b(B", "\x1b-D", CharSet::Iso2022Ir110, CharSet::IsoIr110},
    {"ISO 2022 IR 126", "Greek", kLatin, Charset::IsoIr6, Charset::IsoIr126, "\x1b(B", "\x1b-F",
     CharSet::Iso2022Ir126, CharSet::IsoIr126},
    {"ISO 2022 IR 127", "Arabic", kLatin, Charset::IsoIr6, Charset::IsoIr127, "\x1b(B", "\x1b-G",
     CharSet::Iso2022Ir127, CharSet::IsoIr127},
    {"ISO 2022 IR 138", "Hebrew", kLatin, Charset::IsoIr6, Charset::IsoIr138, "\x1b(B", "\x1b-H",
     CharSet::Iso2022Ir138, CharSet::IsoIr138},
    {"ISO 2022 IR 144", "Cyrillic", kLatin, Charset::IsoIr6, Charset::IsoIr144, "\x1b(B", "\x1b-L",
     CharSet::Iso2022Ir144, CharSet::IsoIr144},
    {"ISO 2022 IR 148", "Latin alphabet No. 5", kLatin, Charset::IsoIr6, Charset::IsoIr148,
     "\x1b(B", "\x1b-M", CharSet::Iso2022Ir148, CharSet::IsoIr148},
    {"ISO 2022 IR 166", "Thai", kThai, Charset::IsoIr6, Charset::IsoIr166, "\x1b(B", "\x1b-T",
     CharSet::Iso2022Ir166, CharSet::IsoIr166},
    {"ISO 2022 IR 87", "Japanese", "JIS X 0208: Kanji (G0)", Charset::JisX0208, Charset::Ascii,
     "\x1b$B", "", CharSet::Iso2022Ir159, CharSet::Iso2022Ir87},
    {"ISO 2022 IR 149", "Korean", "KS X 1001: Hangul and Hanja (G1)", Charset::Ascii,
     Charset::EucKr, "", "\x1b$)C", CharSet::Iso2022Ir149, CharSet::Iso2022Ir149},
    {"ISO 2022 IR 159", "Japanese", "JIS X 0212: Kanji Supplementary Set (G0)", Charset::IsoIr159,
     Charset::Ascii, "\x1b$(D", "", CharSet::Iso2022Ir159, CharSet::Iso2022Ir87},
    {"ISO_IR 192", "Unicode in UTF-8", "ISO 10646 (UTF-8)", Charset::Utf8, Charset::Ascii, "", "",
     CharSet::Unknown, CharSet::IsoIr192},
    {"GB18030", "GB18030", "GB18030", Charset::Gb18030, Charset::Ascii, "", "", CharSet::Unknown,
     CharSet::Gb18030},
};

// Gives a pointer into the constant table, or null for a value outside it; callers must test for
// null.
const CharSetRow* Row(CharSet::Enum value)
{
  if (value < 0 || value >= CharSet::Count)
    return nullptr;
  return &kRows[value];
}
} // namespace

std::string CharSetToCodeString(CharSet::Enum value, const std::string& rawText)
{
  // The table has no term for Unknown, so the text as it was read is handed back and is not lost.
  if (value == CharSet::Unknown)
    return rawText;
  const CharSetRow* row = Row(value);
  // Default also gives an empty text, as its row has no term.
  return row != nullptr ? row->code : "";
}

std::string CharSetName(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? std::string(row->language) + " - " + row->repertoire : std::string();
}

std::string CharSetDescription(CharSet::Enum value, const std::string& rawText)
{
  return "'" + CharSetToCodeString(value, rawText) + "' (" + CharSetName(value) + ")";
}

CharSet::Enum CharSetFromString(const std::string& text)
{
  const std::string term = StringToUpper(StringTrim(text, " \t\r\n"));
  // Starts after Unknown, whose code is empty too: an empty or blank text must give Default. "
  // iso_ir 100 " gives IsoIr100.
  for (int value = CharSet::Default; value < CharSet::Count; ++value)
    if (term == kRows[value].code)
      return static_cast<CharSet::Enum>(value);
  return CharSet::Unknown;
}

// Relies on the enum keeping values 25 to 29 together: the three ISO 2022 sets 87, 149 and 159,
// then UTF-8 and GB18030.
bool IsMultiByteCharSet(CharSet::Enum value)
{
  return value >= CharSet::Iso2022Ir87 && value <= CharSet::Gb18030;
}

// Values 13 to 27. Iso2022Ir87, Iso2022Ir149 and Iso2022Ir159 lie in both ranges, so the two tests
// do not exclude each other.
bool IsCodeExtensionCharSet(CharSet::Enum value)
{
  return value >= CharSet::Iso2022Ir6 && value <= CharSet::Iso2022Ir159;
}

// Empty both when the set has no G0 escape, as for Iso2022Ir149, and when the value is outside the
// table.
std::string CharSetG0Escape(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? row->g0Escape : "";
}

// Empty for sets designated into G0 alone, such as Iso2022Ir87.
std::string CharSetG1Escape(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? row->g1Escape : "";
}

// For a term without code extensions this encoding stands for the whole set: IsoIr100 has IsoIr100
// here and Ascii as G1, while Iso2022Ir100 is split into IsoIr6 and IsoIr100.
TextEncoding CharSetG0Encoding(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? row->g0 : Charset::Ascii;
}

TextEncoding CharSetG1Encoding(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? row->g1 : Charset::Ascii;
}

// IsoIr100 becomes Iso2022Ir100 and Default becomes Iso2022Ir6. IsoIr192 and Gb18030 have no such
// form and give Unknown.
CharSet::Enum CharSetToCodeExtension(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? row->codeExtension : CharSet::Unknown;
}

// The way back: Iso2022Ir100 becomes IsoIr100 and Iso2022Ir6 becomes Default. The result can still
// be a multi-byte set, as Iso2022Ir149, IsoIr192 and Gb18030 give themselves.
CharSet::Enum CharSetToSingleByte(CharSet::Enum value)
{
  const CharSetRow* row = Row(value);
  return row != nullptr ? row->singleByte : CharSet::Unknown;
}
} // namespace VemraDental::DataModule
