/*
 * Converts text between the host's character set, UTF-8 and UTF-16 through named converters. Both
 * host directions take their converter name from HostEncodingName, so they agree on the set. The
 * UTF-16 functions pass through a little-endian byte string, because the converter works on bytes.
 * A failed conversion gives empty text, except in AnsiToUtf16, which carries on with the bytes it
 * was given.
 */
#include "acquisition/framework/HostText.h"

#include <cstring>

#include "acquisition/interface/PluginInterface.h"
#include "foundations/core/EncodedString.h"
#include "foundations/core/TextDecoding.h"
#include "foundations/core/TraceLog.h"

using namespace velor::core;

namespace velor::acquisition {

std::string HostEncodingName(std::string_view charSetName)
{
  switch (HostCharSetFromName(charSetName)) {
  case HostCharSet::Western:
    return "CP1252";
  case HostCharSet::Japanese:
    return "CP932";
  case HostCharSet::Korean:
    return "CP949";
  case HostCharSet::Chinese:
    return "GB18030";
  // Any value without a case of its own is handled as UTF-8 too.
  case HostCharSet::Unicode:
  default:
    return "UTF-8";
  }
}

std::string HostTextToUtf8(const std::string& text, std::string_view charSetName,
                           const char* attribute)
{
  const std::string from = HostEncodingName(charSetName);
  std::string out;
  switch (DecodeToUtf8(text, from, out)) {
  case TextDecoding::Whole:
    break;
  case TextDecoding::BytesLeftOut:
    VX_TRACE(TraceLog::WARNING)
    ("%s: bytes that do not decode in %s left out (a character cut at the end of the host's "
     "field?)",
     attribute, from.c_str());
    // The value may be a patient's name or ID: it goes to the debug level only.
    VX_TRACE(TraceLog::DEBUG)("%s as decoded: '%s'", attribute, out.c_str());
    break;
  case TextDecoding::NoConverter:
    VX_TRACE(TraceLog::WARNING)("%s: no converter from %s; left empty", attribute, from.c_str());
    break;
  }
  return out;
}

std::string Utf8ToHostText(const std::string& text, std::string_view charSetName)
{
  const std::string to = HostEncodingName(charSetName);
  // UTF-8 text goes back as it came, without a check that it is well formed.
  if (to == "UTF-8" || text.empty()) {
    return text;
  }
  std::string out;
  return ConvertEncoding(text, "UTF-8", out, to, false, true) ? out : std::string();
}

std::u16string Utf8ToUtf16(std::string_view text)
{
  std::string bytes;
  if (!ConvertEncoding(std::string(text), "UTF-8", bytes, "UTF-16LE", false, true)) {
    return {};
  }
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    // Low byte first: the bytes AC 20 give 0x20AC. The casts to uint8_t matter where char is
    // signed, since a byte such as 0xE9 would otherwise be negative and set all the upper bits.
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                   (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
  std::string bytes;
  bytes.reserve(text.size() * 2);
  // Writes each unit low byte first, the order "UTF-16LE" names. A surrogate pair goes through as
  // two units, which the converter joins.
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  std::string out;
  return ConvertEncoding(bytes, "UTF-16LE", out, "UTF-8", false, true) ? out : std::string();
}

std::u16string AnsiToUtf16(std::string_view text)
{
  std::string utf8;
  if (!ConvertEncoding(std::string(text), GetSystemCharsetName(), utf8, "UTF-8", false, true)) {
    // Without a conversion the bytes are taken as UTF-8, so that plain ASCII text still gets
    // through.
    utf8.assign(text);
  }
  return Utf8ToUtf16(utf8);
}

void CopyTextCut(const std::string& text, char* buffer, size_t size)
{
  if (!buffer || size == 0) {
    return;
  }
  // The cut counts bytes, not characters: ten bytes into a buffer of 8 copy 7 and put the zero at
  // index 7. Size 0 has returned above, so size - 1 cannot wrap.
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

} // namespace velor::acquisition
