#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the simulated programs share to reach their settings and write their samples.
namespace velor::devices {

// A text value below HKEY_LOCAL_MACHINE, the fallback when it is missing or empty.
std::string MachineText(std::string_view subKey, std::string_view name, std::string fallback);

// Samples as stored in a raw file: one byte each up to 8 bits, else two bytes little-endian.
std::string SampleBytes(const std::vector<uint16_t>& samples, uint32_t bits);

// A Windows path (or a Linux one) as the program opens it.
std::string LocalPath(std::string_view windowsPath);

} // namespace velor::devices
