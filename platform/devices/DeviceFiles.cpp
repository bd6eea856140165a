/*
 * Small helpers for settings, sample bytes and paths: a registry lookup that settles for its
 * fallback unless it finds non-empty text, and a packer whose sample width follows the bit depth.
 */
#include "platform/devices/DeviceFiles.h"

#include "foundations/core/ByteOrder.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Registry.h"

namespace velor::devices {

std::string MachineText(std::string_view subKey, std::string_view name, std::string fallback)
{
  win32::RegistryValue value;
  if (win32::RegistryQueryValue(win32::RegistryRoot::LocalMachine, subKey, name, value) !=
          win32::RegistryStatus::Ok ||
      value.type != win32::REG_SZ)
    return fallback;
  std::string text(value.data.begin(), value.data.end());
  // Cut at the first NUL, so that a value holding nothing but its terminator counts as empty below
  // and takes the fallback.
  if (const auto zero = text.find('\0'); zero != std::string::npos)
    text.resize(zero);
  return text.empty() ? fallback : text;
}

std::string SampleBytes(const std::vector<uint16_t>& samples, uint32_t bits)
{
  std::string bytes;
  if (bits <= 8) {
    bytes.reserve(samples.size());
    // Only the low byte is kept: 0x0102 is stored as 0x02.
    for (uint16_t sample : samples)
      bytes += static_cast<char>(sample);
    return bytes;
  }
  bytes.reserve(samples.size() * 2);
  for (uint16_t sample : samples)
    core::AppendLittle<uint16_t>(bytes, sample);
  return bytes;
}

std::string LocalPath(std::string_view windowsPath)
{
  return win32::NativePath(windowsPath);
}

} // namespace velor::devices
