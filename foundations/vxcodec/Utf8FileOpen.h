#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "foundations/core/UniqueFile.h"

// Opening files by UTF-8 path, as every file-based codec does.

namespace velor::vxcodec {

// Null when either string is empty.
FILE* FileOpenUtf8(const std::string& path, const std::string& mode);
// errno ENOENT and null when a string is missing.
FILE* Utf8FileOpen(const char* path, const char* mode);

} // namespace velor::vxcodec
// The text in the system ANSI code page; null for a null text or when a step fails.
std::unique_ptr<char[]> Utf8ToAnsi(const char* text);
namespace velor::vxcodec {

// True when the file opens for reading.
bool FileIsReadable(const std::string& path);

using velor::core::UniqueFile;

} // namespace velor::vxcodec
