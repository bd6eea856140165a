#include "foundations/core/TextDecoding.h"

#include "foundations/core/EncodedString.h"

namespace velor::core {

TextDecoding DecodeToUtf8(const std::string& text, const std::string& fromName, std::string& utf8)
{
  std::string out;
  if (ConvertEncoding(text, fromName, out, "UTF-8")) {
    utf8 = std::move(out);
    return TextDecoding::Whole;
  }
  if (ConvertEncoding(text, fromName, out, "UTF-8", false, true)) {
    utf8 = std::move(out);
    return TextDecoding::BytesLeftOut;
  }
  utf8.clear();
  return TextDecoding::NoConverter;
}

} // namespace velor::core
