#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// INI (profile) files with the Windows semantics: sections and keys ignore case and surrounding
// blanks, a value loses its surrounding blanks and one pair of enclosing quotes, a missing key
// gives the caller's default, a read fills at most the caller's buffer (260 bytes is what the
// callers pass). A write creates the file when missing and keeps every other line as it was.
// A file name without a folder lives in the Windows folder; drive paths map below the system
// root. Text is taken byte for byte (the files are in the system code page).
namespace win32 {

constexpr uint32_t MAX_PATH = 260;

// Copies the value (or the default) into the buffer, cut to size - 1 bytes and zero-ended, and
// gives the number of bytes copied. The last error is ERROR_FILE_NOT_FOUND when the file, the
// section or the key is missing (the default is copied then), otherwise ERROR_SUCCESS.
uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue, char* buffer, uint32_t size,
                                 std::string_view file);

// The same into a text, cut to MAX_PATH - 1 bytes.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view file);

// The leading decimal number of the value (optional sign), the default when the key is missing.
uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                              std::string_view file);

// Sets the key's value (no value: removes the key). The file is replaced atomically.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, std::string_view file);

// The Linux path of a profile file name.
std::string ProfileFilePath(std::string_view file);

} // namespace win32
