// Texts between the host and the data model: the host's narrow strings are in the character set
// that the device's capability 0x1000E names; messages to the host are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace velor::acquisition {

// The converter name of a host character-set name ("western" -> "CP1252", "unicode" -> "UTF-8").
std::string HostEncodingName(std::string_view charSetName);
// Host text to UTF-8. A byte that does not decode in the host's set (most often a lead byte the
// host's fixed-size field cut off) is left out on its own and the attribute named at WARNING;
// every other character is kept as the host's set reads it.
std::string HostTextToUtf8(const std::string& text, std::string_view charSetName,
                           const char* attribute);
// UTF-8 to host text; characters the host set lacks are dropped.
std::string Utf8ToHostText(const std::string& text, std::string_view charSetName);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Text in the system's ANSI code page to UTF-16.
std::u16string AnsiToUtf16(std::string_view text);

// Copies text into a cleared buffer of size bytes, cut to size - 1 bytes so that a zero follows.
// Nothing is copied into a null buffer or one of size 0.
void CopyTextCut(const std::string& text, char* buffer, size_t size);

} // namespace velor::acquisition
