#include "foundations/core/WellFormedUtf8.h"

#include <cstdint>
#include <utility>

namespace velor::core {

namespace {

// The well-formed sequences a lead byte starts: how many bytes they take, and the range its
// second byte must lie in (every later byte lies in 80..BF). The narrower second ranges are what
// keep out overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
struct LeadByte
{
  size_t length;
  uint8_t low;
  uint8_t high;
};

LeadByte Lead(uint8_t byte)
{
  if (byte < 0x80)
    return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF)
    return {2, 0x80, 0xBF};
  if (byte == 0xE0)
    return {3, 0xA0, 0xBF};
  if (byte == 0xED)
    return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF)
    return {3, 0x80, 0xBF};
  if (byte == 0xF0)
    return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3)
    return {4, 0x80, 0xBF};
  if (byte == 0xF4)
    return {4, 0x80, 0x8F};
  // Continuation bytes, C0 and C1 (only ever overlong), F5..FF (past U+10FFFF or the old five-
  // and six-byte forms): no well-formed sequence starts here.
  return {0, 0, 0};
}

} // namespace

Utf8Sequence NextUtf8Sequence(std::string_view text)
{
  if (text.empty())
    return {0, false};
  const LeadByte lead = Lead(static_cast<uint8_t>(text[0]));
  if (lead.length == 0)
    return {1, false};
  size_t matched = 1;
  for (; matched < lead.length && matched < text.size(); ++matched) {
    const auto byte = static_cast<uint8_t>(text[matched]);
    const uint8_t low = matched == 1 ? lead.low : 0x80;
    const uint8_t high = matched == 1 ? lead.high : 0xBF;
    if (byte < low || byte > high)
      break;
  }
  return {matched, matched == lead.length};
}

bool IsWellFormedUtf8(std::string_view text)
{
  while (!text.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(text);
    if (!sequence.wellFormed)
      return false;
    text.remove_prefix(sequence.length);
  }
  return true;
}

size_t KeepWellFormedUtf8(std::string_view text, std::string& out)
{
  std::string kept;
  kept.reserve(text.size());
  size_t leftOut = 0;
  while (!text.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(text);
    if (sequence.wellFormed)
      kept.append(text.substr(0, sequence.length));
    else
      ++leftOut;
    text.remove_prefix(sequence.length);
  }
  out = std::move(kept);
  return leftOut;
}

} // namespace velor::core
