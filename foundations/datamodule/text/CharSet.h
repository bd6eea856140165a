// The DICOM Specific Character Set defined terms and the text encodings and ISO 2022 escape
// sequences behind each of them.
#pragma once

#include <string>

#include "foundations/core/EncodedString.h"
#include "foundations/datamodule/values/CodedHolder.h"

namespace VemraDental::DataModule {
struct CharSet
{
  enum Enum
  {
    Unknown = 0,
    Default = 1,
    IsoIr13 = 2,
    IsoIr100 = 3,
    IsoIr101 = 4,
    IsoIr109 = 5,
    IsoIr110 = 6,
    IsoIr126 = 7,
    IsoIr127 = 8,
    IsoIr138 = 9,
    IsoIr144 = 10,
    IsoIr148 = 11,
    IsoIr166 = 12,
    Iso2022Ir6 = 13,
    Iso2022Ir13 = 14,
    Iso2022Ir100 = 15,
    Iso2022Ir101 = 16,
    Iso2022Ir109 = 17,
    Iso2022Ir110 = 18,
    Iso2022Ir126 = 19,
    Iso2022Ir127 = 20,
    Iso2022Ir138 = 21,
    Iso2022Ir144 = 22,
    Iso2022Ir148 = 23,
    Iso2022Ir166 = 24,
    Iso2022Ir87 = 25,
    Iso2022Ir149 = 26,
    Iso2022Ir159 = 27,
    IsoIr192 = 28,
    Gb18030 = 29,
    Count = 30
  };
};

// Value 0 gives the raw text.
std::string CharSetToCodeString(CharSet::Enum value, const std::string& rawText);
std::string CharSetDescription(CharSet::Enum value, const std::string& rawText);
// Trimmed and upper-cased before the comparison; "??" and unknown terms give 0.
CharSet::Enum CharSetFromString(const std::string& text);

bool IsMultiByteCharSet(CharSet::Enum value);
bool IsCodeExtensionCharSet(CharSet::Enum value);
std::string CharSetG0Escape(CharSet::Enum value);
std::string CharSetG1Escape(CharSet::Enum value);
velor::core::TextEncoding CharSetG0Encoding(CharSet::Enum value);
velor::core::TextEncoding CharSetG1Encoding(CharSet::Enum value);
CharSet::Enum CharSetToCodeExtension(CharSet::Enum value);
CharSet::Enum CharSetToSingleByte(CharSet::Enum value);
// "language - repertoire"; empty for a value outside the table.
std::string CharSetName(CharSet::Enum value);

template <>
struct CodedHolder<CharSet::Enum>
{
  static constexpr CharSet::Enum Default = CharSet::Default;
  static constexpr CharSet::Enum Unknown = CharSet::Unknown;
  static CharSet::Enum Parse(const std::string& code) { return CharSetFromString(code); }
  static std::string CodeText(CharSet::Enum value, const std::string& raw)
  {
    return CharSetToCodeString(value, raw);
  }
  static std::string Name(CharSet::Enum value) { return CharSetName(value); }
};
} // namespace VemraDental::DataModule
