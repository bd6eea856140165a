#pragma once

#include <cstdint>
#include <string>

// The system message table: the text of a Windows error or status code, as FormatMessage gives it
// (ending in "\r\n"); empty for a code the table does not hold.
namespace win32 {

inline constexpr uint32_t ERROR_WRITE_FAULT = 29;
inline constexpr uint32_t ERROR_BAD_DEVICE = 1200;
inline constexpr uint32_t STG_E_MEDIUMFULL = 0x80030070u;

std::string FormatSystemMessage(uint32_t code);

} // namespace win32
