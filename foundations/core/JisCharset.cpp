/*
 * Converts between bytes and code points for one single-byte and two two-byte Japanese character
 * sets. Find maps a name to one of three shared objects, whose Decode and Encode choose the
 * converter by kind. The single-byte set is worked out from ranges, while the two-byte sets use
 * tables built through iconv on first use and then kept. Output is appended to the caller's
 * string, and after a failure it still holds what was converted before the bad input.
 */
#include "foundations/core/JisCharset.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "foundations/core/ByteOrder.h"

namespace {
// Rows and cells both run over the 94 graphic bytes 0x21 to 0x7E.
constexpr int kCells = 94;
// Marks an unassigned cell. The table starts zero-filled, so a cell the build loop skips already
// reads as this.
constexpr char32_t kNone = 0;

// One two-byte set as a cell table in both directions. The C library's EUC-JP converter holds
// both sets (JIS X 0208 as the pair with the high bits set, JIS X 0212 behind the 0x8F prefix),
// so the tables are read from it once instead of carrying them in the source.
struct PairTable
{
  // Indexed by row * 94 + cell, both counted from 0; fromUnicode holds the 7-bit pair with the row
  // byte in the high half.
  std::array<char32_t, kCells * kCells> toUnicode{};
  std::unordered_map<char32_t, uint16_t> fromUnicode;
};

PairTable BuildPairTable(bool supplementary)
{
  PairTable table;
  iconv_t cd = iconv_open("UTF-32LE", "EUC-JP");
  // Without the converter the table stays empty, and since it is built once, every pair then
  // counts as invalid until the program ends.
  if (cd == reinterpret_cast<iconv_t>(-1))
    return table;
  for (int row = 0; row < kCells; ++row) {
    for (int cell = 0; cell < kCells; ++cell) {
      char in[3];
      size_t inLen = 0;
      if (supplementary)
        in[inLen++] = static_cast<char>(0x8F);
      in[inLen++] = static_cast<char>(0xA1 + row);
      in[inLen++] = static_cast<char>(0xA1 + cell);
      uint8_t out[16];
      char* inPtr = in;
      char* outPtr = reinterpret_cast<char*>(out);
      size_t outLeft = sizeof(out);
      // Puts the converter back into its initial state, so a cell that failed cannot affect the
      // next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLen, &outPtr, &outLeft) == static_cast<size_t>(-1))
        continue;
      // Only cells that stand for exactly one character belong to the repertoire.
      if (sizeof(out) - outLeft != 4)
        continue;
      const char32_t cp = velor::core::LoadLittle<char32_t>(out);
      // Row 15, cell 0 is read from iconv as 0xB0 0xA1, stored as pair 0x3021 and placed at index
      // 15 * 94 = 1410.
      const uint16_t pair = static_cast<uint16_t>(((0x21 + row) << 8) | (0x21 + cell));
      table.toUnicode[static_cast<size_t>(row * kCells + cell)] = cp;
      // emplace keeps an existing entry, so if two cells share a character, the lower pair is the
      // one used for encoding.
      table.fromUnicode.emplace(cp, pair);
    }
  }
  iconv_close(cd);
  return table;
}

const PairTable& X0208Table()
{
  // A local static is initialised once even when several threads arrive together; the first call
  // pays for all 8836 cells.
  static const PairTable table = BuildPairTable(false);
  return table;
}

const PairTable& X0212Table()
{
  static const PairTable table = BuildPairTable(true);
  return table;
}

bool IsGraphic(uint8_t b)
{
  // Also keeps the table index in range: b - 0x21 lies between 0 and 93 for accepted bytes.
  return b >= 0x21 && b <= 0x7E;
}

bool DecodeX0201(const std::string& bytes, std::u32string& out, bool discard)
{
  for (char ch : bytes) {
    const uint8_t b = static_cast<uint8_t>(ch);
    // The set departs from ASCII at 0x5C (yen) and 0x7E (overline), so both are tested before the
    // plain range below 0x80. Katakana move as a block: 0xB1 is 0x10 past 0xA1 and becomes U+FF71.
    if (b == 0x5C)
      out.push_back(U'\u00A5');
    else if (b == 0x7E)
      out.push_back(U'\u203E');
    else if (b < 0x80)
      out.push_back(b);
    else if (b >= 0xA1 && b <= 0xDF)
      out.push_back(static_cast<char32_t>(0xFF61 + (b - 0xA1)));
    else if (!discard)
      return false;
  }
  return true;
}

bool EncodeX0201(const std::u32string& text, std::string& out, bool discard)
{
  for (char32_t cp : text) {
    // Backslash and tilde have no byte in this set and count as invalid; passing them through
    // would turn them into yen and overline on decoding.
    if (cp == U'\u00A5')
      out.push_back(0x5C);
    else if (cp == U'\u203E')
      out.push_back(0x7E);
    else if (cp < 0x80 && cp != 0x5C && cp != 0x7E)
      out.push_back(static_cast<char>(cp));
    else if (cp >= 0xFF61 && cp <= 0xFF9F)
      out.push_back(static_cast<char>(0xA1 + (cp - 0xFF61)));
    else if (!discard)
      return false;
  }
  return true;
}

bool DecodePairs(const PairTable& table, const std::string& bytes, std::u32string& out,
                 bool discard)
{
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b1 = static_cast<uint8_t>(bytes[i]);
    if (i + 1 >= bytes.size()) {
      // A lone first byte at the end is an incomplete character.
      if (!discard)
        return false;
      break;
    }
    const uint8_t b2 = static_cast<uint8_t>(bytes[i + 1]);
    char32_t cp = kNone;
    if (IsGraphic(b1) && IsGraphic(b2))
      cp = table.toUnicode[static_cast<size_t>((b1 - 0x21) * kCells + (b2 - 0x21))];
    if (cp == kNone) {
      if (!discard)
        return false;
      // Drops one byte, not two, to find the pairing again: in 0x20 0x30 0x21 only 0x20 is lost
      // and 0x30 0x21 is still read as a pair.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += 2;
  }
  return true;
}

bool EncodePairs(const PairTable& table, const std::u32string& text, std::string& out, bool discard)
{
  for (char32_t cp : text) {
    const auto found = table.fromUnicode.find(cp);
    if (found == table.fromUnicode.end()) {
      if (!discard)
        return false;
      continue;
    }
    // Big-endian order writes the row byte first, as DecodePairs expects it: 0x3021 becomes 0x30
    // 0x21.
    velor::core::AppendBig<uint16_t>(out, found->second);
  }
  return true;
}

bool NameIs(const std::string& name, std::initializer_list<const char*> names)
{
  // Only case is ignored; hyphens and underscores must match, so each spelling needs its own
  // entry.
  for (const char* candidate : names)
    if (strcasecmp(name.c_str(), candidate) == 0)
      return true;
  return false;
}
} // namespace

const JisCharset* JisCharset::Find(const std::string& name)
{
  // These statics own the sets: callers may keep the returned pointer but must not delete it.
  static const JisCharset x0201(Kind::X0201);
  static const JisCharset x0208(Kind::X0208);
  static const JisCharset x0212(Kind::X0212);
  if (NameIs(name, {"JIS_X0201", "JISX0201-1976", "X0201", "CSHALFWIDTHKATAKANA"}))
    return &x0201;
  if (NameIs(name, {"JIS_X0208", "JIS_X0208-1983", "JIS_X0208-1990", "JIS0208", "JIS_C6226-1983",
                    "ISO-IR-87", "X0208", "CSISO87JISX0208"}))
    return &x0208;
  if (NameIs(name, {"ISO-IR-159", "JIS_X0212", "JIS_X0212-1990", "JIS_X0212.1990-0", "X0212",
                    "CSISO159JISX02121990"}))
    return &x0212;
  return nullptr;
}

bool JisCharset::Decode(const std::string& bytes, std::u32string& out, bool discardInvalid) const
{
  switch (kind_) {
  case Kind::X0201:
    return DecodeX0201(bytes, out, discardInvalid);
  case Kind::X0208:
    return DecodePairs(X0208Table(), bytes, out, discardInvalid);
  case Kind::X0212:
    return DecodePairs(X0212Table(), bytes, out, discardInvalid);
  }
  return false;
}

bool JisCharset::Encode(const std::u32string& text, std::string& out, bool discardInvalid) const
{
  switch (kind_) {
  case Kind::X0201:
    return EncodeX0201(text, out, discardInvalid);
  case Kind::X0208:
    return EncodePairs(X0208Table(), text, out, discardInvalid);
  case Kind::X0212:
    return EncodePairs(X0212Table(), text, out, discardInvalid);
  }
  return false;
}
