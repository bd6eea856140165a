/*
 * Converts texts between character sets and translates between UTF-8 and UTF-16. ConvertEncoding
 * opens a converter for two set names, while EncodedString takes one from a pool by set code; the
 * codes index a single name table. The two report failure differently: the first leaves a message
 * in the output, the second logs it and gives an empty text. Utf8ToWide and WideToUtf8 work
 * without a converter and do not fail, but substitute for malformed input.
 */
#include "foundations/core/EncodedString.h"

#include <string_view>
#include <vector>

#include "foundations/core/ByteOrder.h"
#include "foundations/core/JisCharset.h"
#include "foundations/core/StringUtils.h"
#include "foundations/core/TextConverter.h"
#include "foundations/core/VXDebuggerString.h"
#include "foundations/core/WellFormedUtf8.h"
#include "platform/win32/CodePage.h"

using namespace velor::core;

namespace {
// The position of a name is its Charset code, so the order must follow those constants: index 20
// is EucKr and "EUC-KR". A new set needs its name and its constant at the same position.
const std::vector<std::string>& CharsetNames()
{
  static const std::vector<std::string> names = {
      "ASCII",      "UTF-8",      "UTF-16",     "UTF-16LE",   "UTF-16BE",   "UTF-32",
      "UTF-32LE",   "UTF-32BE",   "CP1252",     "ISO-IR-6",   "ISO-IR-100", "ISO-IR-101",
      "ISO-IR-109", "ISO-IR-110", "ISO-IR-126", "ISO-IR-127", "ISO-IR-138", "ISO-IR-144",
      "ISO-IR-148", "ISO-IR-166", "EUC-KR",     "GB18030",    "JIS_X0201",  "ISO-IR-14",
      "JIS_X0208",  "ISO-IR-159"};
  return names;
}

// Marks each name that no converter opens for, which separates an unknown set from a text that
// does not fit the set. The check may open converters, so this belongs on the failure path only.
std::string FailureMessage(const std::string& text, const std::string& from, const std::string& to)
{
  std::string message = "Cannot convert '" + text + "'" + " from '" + from + "'";
  if (!IsSupportedEncoding(from))
    message += " (invalid code)";
  message += " to '" + to + "'";
  if (!IsSupportedEncoding(to))
    message += " (invalid code)";
  return message;
}

// Expects a valid code point and does not check for surrogates; WideToUtf8 replaces those first.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Strict UTF-8 decoding: well-formed sequences only (WellFormedUtf8.h).
bool DecodeUtf8(const std::string& text, std::u16string& out)
{
  // Units are appended as sequences are read, so after a failure out still holds the part before
  // the bad sequence.
  std::string_view rest(text);
  while (!rest.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(rest);
    if (!sequence.wellFormed)
      return false;
    const auto lead = static_cast<uint8_t>(rest[0]);
    // The mask removes the length bits of the lead byte; each following byte then adds six bits.
    char32_t cp = sequence.length == 1   ? lead
                  : sequence.length == 2 ? lead & 0x1F
                  : sequence.length == 3 ? lead & 0x0F
                                         : lead & 0x07;
    for (size_t k = 1; k < sequence.length; ++k)
      cp = (cp << 6) | (static_cast<uint8_t>(rest[k]) & 0x3F);
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    rest.remove_prefix(sequence.length);
  }
  return true;
}
} // namespace

namespace velor::core {

const std::string& GetCharsetName(TextEncoding code)
{
  const std::vector<std::string>& names = CharsetNames();
  // The code is signed, so both ends are checked before it becomes an index.
  if (code < 0 || code >= static_cast<TextEncoding>(names.size()))
    code = 0;
  return names[static_cast<size_t>(code)];
}

bool ConvertEncoding(const std::string& text, const std::string& fromName, std::string& out,
                     const std::string& toName, bool transliterate, bool discardInvalid)
{
  TextConverter converter(fromName, toName, transliterate);
  if (converter.Convert(text, out, discardInvalid))
    return true;
  out = FailureMessage(text, fromName, toName);
  return false;
}

// Drops the answer of ConvertEncoding, so a caller cannot tell a message from converted text; use
// ConvertEncoding where that matters.
std::string ConvertEncodingValue(const std::string& text, const std::string& fromName,
                                 const std::string& toName, bool transliterate, bool discardInvalid)
{
  std::string out;
  ConvertEncoding(text, fromName, out, toName, transliterate, discardInvalid);
  return out;
}

bool IsSupportedEncoding(const std::string& name)
{
  if (name.empty())
    return false;
  // The JIS sets are looked up in their own table first, so they count as supported without
  // opening a converter.
  if (JisCharset::Find(name) != nullptr)
    return true;
  // The C library keeps no list of its sets: a name is supported when a converter between it
  // and UTF-8 opens in both directions.
  return TextConverter(name, "UTF-8").IsOpen() && TextConverter("UTF-8", name).IsOpen();
}

std::string GetSystemCharsetName()
{
  // Code page 65001 is UTF-8, under that name for the converters.
  const uint32_t codePage = win32::AnsiCodePage();
  return codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
}

std::u16string Utf8ToWide(const std::string& text)
{
  std::u16string wide;
  if (DecodeUtf8(text, wide))
    return wide;
  // Removes what was decoded before the failure. The whole text is then taken byte by byte, valid
  // sequences included: C3 A9 FF becomes 00C3 00A9 00FF.
  wide.clear();
  for (char c : text)
    wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
  return wide;
}

std::string WideToUtf8(const std::u16string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low
      // half is then skipped, or it would be taken for an unpaired one.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

} // namespace velor::core

bool EncodedString::ConvertTo(EncodedString& out, TextEncoding target) const
{
  std::string converted;
  // A converter of the pool: texts are converted one value at a time, many per file.
  if (velor::core::PooledTextConverter(charset_, target).Convert(text_, converted)) {
    out = EncodedString(std::move(converted), target);
    return true;
  }
  // Built before out is assigned, so the message still has the source text when out is this same
  // object.
  converted = FailureMessage(text_, GetCharsetName(charset_), GetCharsetName(target));
  // The message goes to the silent diagnostic channel; the caller only sees the result.
  VXDebuggerString(__FILE__, 181, "EncodingString")("%s", converted.c_str());
  out = EncodedString(std::string(), target);
  return false;
}

// A failed conversion gives an empty text in the target set, just as an empty source does;
// ConvertTo tells them apart.
EncodedString EncodedString::Converted(TextEncoding target) const
{
  EncodedString out;
  ConvertTo(out, target);
  return out;
}

std::u16string EncodedString::ToWide(int32_t form) const
{
  // Any form other than WideUtf16 is treated as WideUtf16LE.
  const TextEncoding target = form == Charset::WideUtf16 ? Charset::Utf16 : Charset::Utf16LE;
  // The temporary only relabels the converted bytes so that BytesAsWide can read them; nothing is
  // converted a second time.
  return EncodedString(Converted(target).Text(), Charset::Utf16LE).BytesAsWide();
}

std::u16string EncodedString::BytesAsWide() const
{
  // An odd last byte is dropped. The character set is not checked, so the caller must know that
  // the bytes are UTF-16LE: 41 00 becomes U+0041.
  std::u16string wide(text_.size() / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i)
    wide[i] = velor::core::LoadLittle<char16_t>(text_.data() + 2 * i);
  return wide;
}
