#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velor::testing {

// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
std::vector<uint8_t> ReadFileVector(const std::filesystem::path& path);

// Replaces the file with the bytes, creating its folders first.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteFileBytes(const std::filesystem::path& path, const void* data, size_t size);

} // namespace velor::testing
