// Small functions over narrow strings shared by the data model, the adapters and the DICOM code.
// None of them modifies its input.
#pragma once

#include <cstdint>
#include <ios>
#include <string>
#include <vector>

namespace velor::core {

std::string StringLeft(const std::string& text, size_t n);
std::string StringRight(const std::string& text, size_t n);
// pos past the end gives the empty text.
std::string StringMid(const std::string& text, size_t pos, size_t len);

std::string StringTrimLeft(const std::string& text, const std::string& set);
std::string StringTrimLeftChar(const std::string& text, char c);
std::string StringTrimRight(const std::string& text, const std::string& set);
// A null set means blank, tab, carriage return and line feed.
std::string StringTrimRightCStr(const std::string& text, const char* set);
std::string StringTrimRightChar(const std::string& text, char c);
std::string StringTrim(const std::string& text, const std::string& set);
std::string StringTrimChar(const std::string& text, char c);

std::string StringAppendChars(const std::string& text, char c, size_t count);
std::string StringReplaceChar(const std::string& text, char from, char to);
std::string StringRemoveChar(const std::string& text, char c);
std::string StringRemovePrefix(const std::string& text, const std::string& prefix);

bool StringStartsWith(const std::string& text, const std::string& prefix);
bool StringEndsWith(const std::string& text, const std::string& suffix);
bool StringEquals(const std::string& a, const std::string& b);

// Splitting: the vector is cleared first; the result is the number of pieces (at least 1).
int32_t StringSplit(const std::string& text, const std::string& separator,
                    std::vector<std::string>& out);
// Cuts before every separator, which stays at the start of its piece.
int32_t StringSplitBefore(const std::string& text, const std::string& separator,
                          std::vector<std::string>& out);
int32_t StringSplitCStr(const std::string& text, const char* separator,
                        std::vector<std::string>& out);
// The data model's name for StringSplitBefore.
inline int32_t StringSplitKeepSeparator(const std::string& text, const std::string& separator,
                                        std::vector<std::string>& out)
{
  return StringSplitBefore(text, separator, out);
}

std::string StringToUpper(const std::string& text);
std::string ToLowerCopy(const std::string& text);

std::string FormatDouble(double value, std::ios_base::fmtflags flags);
std::string FormatInt(int32_t value, bool hex, bool prefix);
std::string FormatUInt(uint32_t value, bool hex, bool prefix);
std::string FormatIntWidth(int32_t value, int32_t width, bool hex, bool flag);
std::string FormatHexDumpLine(int32_t lineIndex, const uint8_t* data, int32_t count,
                              const std::string& prefix);

// Each answers true; the value is 0 when nothing could be read.
bool StringToInt(const std::string& text, int32_t& value);
bool StringToUnsigned(const std::string& text, uint32_t& value);
bool StringToDouble(const std::string& text, double& value);

std::string EmptyString();
// Constructs a copy of text in caller-provided storage and returns it.
std::string* CopyString(void* storage, const std::string& text);

namespace NameList {
// Entry a when it is a valid index, otherwise entry b (which must be valid).
const std::string& AtOrDefault(const std::vector<std::string>& names, int32_t a, int32_t b);
} // namespace NameList

} // namespace velor::core
