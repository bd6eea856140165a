// The decoders of text that arrives from files and peers: an encoded string in any of the
// character sets converted to UTF-8 and to UTF-16, the JIS sets decoded and encoded back, and the
// escape-sequence lookup at the start of a value, and host texts decoded to well-formed UTF-8.
// The first byte picks the set, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundations/core/CharSetEscapeSequence.h"
#include "foundations/core/EncodedString.h"
#include "foundations/core/JisCharset.h"
#include "foundations/core/TextDecoding.h"
#include "foundations/core/WellFormedUtf8.h"
#include "testing/FuzzTarget.h"

using namespace velor::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) {
    return 0;
  }
  const auto charset = static_cast<TextEncoding>(data[0] % Charset::Count);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const EncodedString encoded(text, charset);
  EncodedString utf8;
  encoded.ConvertTo(utf8, Charset::Utf8);
  encoded.ToWide((data[0] & 0x80) != 0 ? Charset::WideUtf16LE : Charset::WideUtf16);
  encoded.BytesAsWide();
  Utf8ToWide(text);
  // Whatever the set and the bytes, a decoded text is well-formed UTF-8.
  std::string decoded;
  DecodeToUtf8(text, GetCharsetName(charset), decoded);
  if (!IsWellFormedUtf8(decoded))
    std::abort();

  for (const char* name : {"JIS_X0201", "JIS_X0208", "JIS_X0212"}) {
    const JisCharset* jis = JisCharset::Find(name);
    if (jis == nullptr) {
      continue;
    }
    std::u32string points;
    if (jis->Decode(text, points, (data[0] & 0x40) != 0)) {
      std::string back;
      jis->Encode(points, back, false);
    }
  }
  FindCharSetByEscapeSequence(text);
  return 0;
}
