#include "foundations/core/TextDecoding.h"

#include <cctype>
#include <string_view>

#include "foundations/core/EncodedString.h"
#include "foundations/core/WellFormedUtf8.h"

namespace velor::core {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsUtf8Name(const std::string& name)
{
  std::string letters;
  for (char c : name)
    if (c != '-' && c != '_')
      letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return letters == "UTF8";
}

// The text as the set reads it, every byte that does not decode left out; false when the set has
// no converter. leftOut tells whether any byte was.
bool Decode(const std::string& text, const std::string& fromName, std::string& out, bool& leftOut)
{
  // The C library's UTF-8 reader takes the five- and six-byte forms and code points past U+10FFFF
  // as characters: UTF-8 is read by the standard's rule alone.
  if (IsUtf8Name(fromName)) {
    leftOut = KeepWellFormedUtf8(text, out) != 0;
    return true;
  }
  leftOut = false;
  if (!ConvertEncoding(text, fromName, out, "UTF-8")) {
    if (!ConvertEncoding(text, fromName, out, "UTF-8", false, true))
      return false;
    leftOut = true;
  }
  // What a converter gives passes the same rule, whatever set it read.
  if (!IsWellFormedUtf8(out))
    leftOut = KeepWellFormedUtf8(out, out) != 0 || leftOut;
  return true;
}

} // namespace

TextDecoding DecodeToUtf8(const std::string& text, const std::string& fromName, std::string& utf8)
{
  std::string out;
  bool leftOut = false;
  if (!Decode(text, fromName, out, leftOut)) {
    utf8.clear();
    return TextDecoding::NoConverter;
  }
  // A byte-order mark at the start tells the encoding, it is no part of the text: kept, it would
  // make "P-1" another ID.
  if (std::string_view(out).substr(0, kByteOrderMark.size()) == kByteOrderMark)
    out.erase(0, kByteOrderMark.size());
  utf8 = std::move(out);
  return leftOut ? TextDecoding::BytesLeftOut : TextDecoding::Whole;
}

} // namespace velor::core
