// Texts tagged with their character set, and conversion between character sets.
#pragma once

#include <cstdint>
#include <string>

namespace velor::core {

// The character set of a text: an index into the table of GetCharsetName.
using TextEncoding = int32_t;

namespace Charset {
constexpr TextEncoding Ascii = 0;
constexpr TextEncoding Utf8 = 1;
constexpr TextEncoding Utf16 = 2;
constexpr TextEncoding Utf16LE = 3;
constexpr TextEncoding Utf16BE = 4;
constexpr TextEncoding Utf32 = 5;
constexpr TextEncoding Utf32LE = 6;
constexpr TextEncoding Utf32BE = 7;
constexpr TextEncoding Cp1252 = 8;
constexpr TextEncoding IsoIr6 = 9;
constexpr TextEncoding IsoIr100 = 10;
constexpr TextEncoding IsoIr101 = 11;
constexpr TextEncoding IsoIr109 = 12;
constexpr TextEncoding IsoIr110 = 13;
constexpr TextEncoding IsoIr126 = 14;
constexpr TextEncoding IsoIr127 = 15;
constexpr TextEncoding IsoIr138 = 16;
constexpr TextEncoding IsoIr144 = 17;
constexpr TextEncoding IsoIr148 = 18;
constexpr TextEncoding IsoIr166 = 19;
constexpr TextEncoding EucKr = 20;
constexpr TextEncoding Gb18030 = 21;
constexpr TextEncoding JisX0201 = 22;
constexpr TextEncoding IsoIr14 = 23;
constexpr TextEncoding JisX0208 = 24;
constexpr TextEncoding IsoIr159 = 25;
constexpr int32_t Count = 26;

// The UTF-16 forms EncodedString::ToWide produces.
constexpr int32_t WideUtf16 = 0;
constexpr int32_t WideUtf16LE = 1;
} // namespace Charset

// The converter name of a character set code; code 0's name for a code outside the table.
const std::string& GetCharsetName(TextEncoding code);

// Converts text between two named character sets. On success out holds the converted bytes; on
// failure it holds the failure message and the answer is false.
bool ConvertEncoding(const std::string& text, const std::string& fromName, std::string& out,
                     const std::string& toName, bool transliterate = false,
                     bool discardInvalid = false);
// The converted text, or the failure message when the conversion fails.
std::string ConvertEncodingValue(const std::string& text, const std::string& fromName,
                                 const std::string& toName, bool transliterate = false,
                                 bool discardInvalid = false);
// True when the named character set can be converted to and from.
bool IsSupportedEncoding(const std::string& name);
// The system ANSI code page as a character set name, for example "CP1252".
std::string GetSystemCharsetName();

// UTF-8 text as UTF-16. A text that is not valid UTF-8 is taken byte by byte.
std::u16string Utf8ToWide(const std::string& text);
// UTF-16 text as UTF-8 (an unpaired surrogate becomes U+FFFD); for handing wide paths to the
// file system.
std::string WideToUtf8(const std::u16string& text);

} // namespace velor::core

class EncodedString
{
public:
  EncodedString() = default;
  EncodedString(std::string text, velor::core::TextEncoding charset)
      : text_(std::move(text)), charset_(charset)
  {
  }

  const std::string& Text() const { return text_; }
  velor::core::TextEncoding Charset() const { return charset_; }

  // On failure out is the empty text in the target set and the answer is false.
  bool ConvertTo(EncodedString& out, velor::core::TextEncoding target) const;
  EncodedString Converted(velor::core::TextEncoding target) const;
  // The text converted to a UTF-16 form (Charset::WideUtf16 or WideUtf16LE) as 16-bit units;
  // empty when the conversion fails.
  std::u16string ToWide(int32_t form) const;
  // The bytes taken as little-endian 16-bit units, for a text that already holds UTF-16LE.
  std::u16string BytesAsWide() const;

  bool operator==(const EncodedString& other) const
  {
    return text_ == other.text_ && charset_ == other.charset_;
  }

private:
  std::string text_;
  velor::core::TextEncoding charset_ = velor::core::Charset::Ascii;
};
