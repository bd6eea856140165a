/*
 * Builds cut, trimmed, split, case-changed and formatted copies of narrow strings, and reads
 * numbers back out of them. Texts are handled byte by byte, and no state is kept between calls.
 * The trims for a single character or a C string wrap their argument in a string and hand over to
 * the std::string form; the plain integer formatters share one template.
 */
#include "foundations/core/StringUtils.h"

#include <cctype>
#include <iomanip>
#include <locale>
#include <new>
#include <sstream>

namespace velor::core {

std::string StringLeft(const std::string& text, size_t n)
{
  return text.substr(0, n);
}

std::string StringRight(const std::string& text, size_t n)
{
  // The test keeps text.size() - n from wrapping below zero; an n at or past the size gives the
  // whole text.
  if (n < text.size())
    return text.substr(text.size() - n);
  return text;
}

std::string StringMid(const std::string& text, size_t pos, size_t len)
{
  // A start past the end is the caller's mistake; it must not throw out of the library.
  if (pos > text.size())
    return std::string();
  // A len reaching past the end is cut to what is left, and pos equal to the size gives the empty
  // text.
  return text.substr(pos, len);
}

std::string StringTrimLeft(const std::string& text, const std::string& set)
{
  if (set.empty())
    return text;
  const size_t first = text.find_first_not_of(set);
  // No position means that every character belongs to the set, or that the text was empty, so
  // nothing remains.
  if (first == std::string::npos)
    return std::string();
  return text.substr(first);
}

std::string StringTrimLeftChar(const std::string& text, char c)
{
  return StringTrimLeft(text, std::string(1, c));
}

std::string StringTrimRight(const std::string& text, const std::string& set)
{
  if (set.empty())
    return text;
  const size_t last = text.find_last_not_of(set);
  if (last == std::string::npos)
    return std::string();
  // last is an index, so the count to keep is one more: "ab  " trimmed of blanks has last 1 and
  // keeps 2 characters.
  return text.substr(0, last + 1);
}

std::string StringTrimRightCStr(const std::string& text, const char* set)
{
  // Only a null set selects the default; an empty C string trims nothing.
  return StringTrimRight(text, set != nullptr ? std::string(set) : std::string(" \t\r\n"));
}

std::string StringTrimRightChar(const std::string& text, char c)
{
  return StringTrimRight(text, std::string(1, c));
}

std::string StringTrim(const std::string& text, const std::string& set)
{
  return StringTrimRight(StringTrimLeft(text, set), set);
}

std::string StringTrimChar(const std::string& text, char c)
{
  return StringTrim(text, std::string(1, c));
}

std::string StringAppendChars(const std::string& text, char c, size_t count)
{
  std::string result = text;
  result.append(count, c);
  return result;
}

std::string StringReplaceChar(const std::string& text, char from, char to)
{
  std::string result = text;
  for (char& c : result)
    if (c == from)
      c = to;
  return result;
}

std::string StringRemoveChar(const std::string& text, char c)
{
  std::string result;
  result.reserve(text.size());
  for (char x : text)
    if (x != c)
      result.push_back(x);
  return result;
}

std::string StringRemovePrefix(const std::string& text, const std::string& prefix)
{
  // compare shortens its range to the text, so a text shorter than the prefix simply compares
  // unequal. At most one occurrence goes: "aab" without "a" gives "ab".
  if (text.empty() || prefix.empty() || text.compare(0, prefix.size(), prefix) != 0)
    return text;
  return text.substr(prefix.size());
}

bool StringStartsWith(const std::string& text, const std::string& prefix)
{
  // An empty prefix is found at 0 and so matches any text.
  return text.find(prefix) == 0;
}

bool StringEndsWith(const std::string& text, const std::string& suffix)
{
  // The last occurrence starting at or before the last character; for an empty text the
  // search starts anywhere, so only an empty suffix matches it.
  const size_t pos = text.rfind(suffix, text.size() - 1);
  // The occurrence must reach exactly to the end: in "abcab", "ab" is last found at 3 and 3 + 2 is
  // the size 5, while "bc" found at 1 ends at 3 and fails.
  return pos != std::string::npos && pos + suffix.size() == text.size();
}

bool StringEquals(const std::string& a, const std::string& b)
{
  return a == b;
}

// Drops the separators and keeps empty pieces: "a,,b," cut at "," gives "a", "", "b" and "".
int32_t StringSplit(const std::string& text, const std::string& separator,
                    std::vector<std::string>& out)
{
  out.clear();
  // An empty separator would be found at start again and again, and the loop below would never
  // advance.
  if (separator.empty()) {
    out.push_back(text);
    return 1;
  }
  size_t start = 0;
  for (size_t p = text.find(separator); p != std::string::npos; p = text.find(separator, start)) {
    out.push_back(text.substr(start, p - start));
    start = p + separator.size();
  }
  out.push_back(text.substr(start));
  return static_cast<int32_t>(out.size());
}

int32_t StringSplitBefore(const std::string& text, const std::string& separator,
                          std::vector<std::string>& out)
{
  out.clear();
  if (separator.empty()) {
    out.push_back(text);
    return 1;
  }
  // A separator at the very start belongs to the first piece, so the first cut is sought behind
  // it; otherwise an empty piece would come first. With ",a,b" the first cut is at 2, giving ",a"
  // and ",b".
  size_t p = text.find(separator);
  if (p == 0)
    p = text.find(separator, separator.size());
  size_t cut = 0;
  while (p != std::string::npos) {
    out.push_back(text.substr(cut, p - cut));
    cut = p;
    // Resumes behind the separator now at cut; searching from cut itself would find the same one
    // again.
    p = text.find(separator, p + separator.size());
  }
  out.push_back(text.substr(cut));
  return static_cast<int32_t>(out.size());
}

int32_t StringSplitCStr(const std::string& text, const char* separator,
                        std::vector<std::string>& out)
{
  // A null separator becomes the empty one, which leaves the text in one piece.
  return StringSplitBefore(text, separator != nullptr ? std::string(separator) : std::string(),
                           out);
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF; ToLowerCopy does the same for tolower.
std::string StringToUpper(const std::string& text)
{
  std::string result = text;
  for (char& c : result)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::string ToLowerCopy(const std::string& text)
{
  std::string result = text;
  for (char& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The caller's flags are added to the stream's defaults, so they cannot switch a default off. The
// classic locale keeps the decimal point a '.' whatever the global locale is.
std::string FormatDouble(double value, std::ios_base::fmtflags flags)
{
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.flags(stream.flags() | (flags & static_cast<std::ios_base::fmtflags>(0xFFFF)) |
               std::ios_base::uppercase);
  // Counts significant digits unless flags ask for fixed or scientific: pi gives 3.1415927, and
  // 3.14159265 with fixed.
  stream.precision(8);
  stream << value;
  return stream.str();
}

namespace {
// A negative value in hexadecimal prints as its 32-bit two's complement, as the stream does it.
template <typename Integer>
std::string FormatInteger(Integer value, bool hex, bool prefix)
{
  std::ostringstream stream;
  // prefix matters in hexadecimal alone: 255 gives "0xff" with both set, and "255" with hex off.
  if (hex) {
    if (prefix)
      stream << "0x";
    stream << std::hex;
  }
  stream << value;
  return stream.str();
}
} // namespace

std::string FormatInt(int32_t value, bool hex, bool prefix)
{
  return FormatInteger(value, hex, prefix);
}

std::string FormatUInt(uint32_t value, bool hex, bool prefix)
{
  return FormatInteger(value, hex, prefix);
}

// flag asks for "0x" in hexadecimal and for a plus sign in decimal. The "0x" is not counted in
// width: 255 at width 4 gives "0x00ff". In decimal, 5 at width 4 gives "00+5". A value wider than
// width is not cut.
std::string FormatIntWidth(int32_t value, int32_t width, bool hex, bool flag)
{
  std::ostringstream stream;
  if (hex) {
    if (flag)
      stream << "0x";
    stream << std::hex;
  } else if (flag) {
    stream << std::showpos;
  }
  // Right alignment: the fill goes before the sign, as the callers' fixed fields expect.
  stream << std::right << std::setfill('0') << std::setw(width) << value;
  return stream.str();
}

std::string FormatHexDumpLine(int32_t lineIndex, const uint8_t* data, int32_t count,
                              const std::string& prefix)
{
  const int64_t offset = static_cast<int64_t>(lineIndex) * 16;
  std::ostringstream stream;
  stream << prefix << std::hex << std::setfill('0') << std::setw(8) << static_cast<uint32_t>(offset)
         << "  ";
  int64_t n = static_cast<int64_t>(count) - offset;
  if (n > 16)
    n = 16;
  for (int64_t i = 0; i < n; ++i) {
    // The width holds for one output and must be set for each byte; without the cast the byte
    // would print as a character.
    stream << std::setw(2) << static_cast<unsigned>(data[offset + i]);
    stream << (i == 7 ? "  " : " ");
  }
  return stream.str();
}

// Leading whitespace is skipped and reading stops at the first character that cannot belong to the
// number: " 42mm" gives 42.
bool StringToInt(const std::string& text, int32_t& value)
{
  value = 0;
  std::istringstream stream(text);
  stream >> value;
  return true;
}

bool StringToUnsigned(const std::string& text, uint32_t& value)
{
  value = 0;
  std::istringstream stream(text);
  stream >> value;
  return true;
}

bool StringToDouble(const std::string& text, double& value)
{
  value = 0;
  // Both "3,5" and "3.5" read as 3.5. Every comma becomes a point, so "1,234" is 1.234 and not a
  // thousand.
  std::istringstream stream(StringReplaceChar(text, ',', '.'));
  stream.imbue(std::locale::classic());
  stream >> value;
  return true;
}

std::string EmptyString()
{
  return std::string();
}

// storage must be large enough and aligned for a std::string. The caller has to run the
// destructor, as nothing here owns the object.
std::string* CopyString(void* storage, const std::string& text)
{
  return ::new (storage) std::string(text);
}

namespace NameList {
// The reference points into names and lasts until the vector changes or goes. When a is out of
// range, at() throws std::out_of_range for a bad b, a negative one included, since the cast makes
// it huge.
const std::string& AtOrDefault(const std::vector<std::string>& names, int32_t a, int32_t b)
{
  if (a >= 0 && static_cast<size_t>(a) < names.size())
    return names[static_cast<size_t>(a)];
  return names.at(static_cast<size_t>(b));
}
} // namespace NameList

} // namespace velor::core
