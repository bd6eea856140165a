/*
 * Reads and writes single INI values through the Windows profile functions and traces the outcome
 * of both directions, with the last error when a call fails.
 */
#include "acquisition/cr/miscellaneous.h"

#include "foundations/core/TraceLog.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/ProfileFile.h"

namespace velor::acquisition {

bool ReadIniString(const std::string& section, const std::string& key, std::string& value,
                   const std::string& file)
{
  // Zero-filled, so the emptiness test below holds even if the call writes nothing. The size
  // limits a text to 259 characters and its terminator.
  char buffer[win32::MAX_PATH] = {};
  win32::GetPrivateProfileString(section, key, value, buffer, sizeof buffer, file);
  // Fetched right after the call, because the tracing below could change the last error.
  const uint32_t error = win32::GetLastError();
  if (buffer[0] == 0) {
    VX_TRACE(TraceLog::ERROR)
    ("GetPrivateProfileString [%s]:%s=%s ( %s ) failed with error %d", section.c_str(), key.c_str(),
     value.c_str(), file.c_str(), static_cast<int>(error));
    return false;
  }
  // Assigned only after the emptiness test, since value is also the caller's default and must
  // survive a failed read.
  value = buffer;
  VX_TRACE(TraceLog::INFORMATION)
  ("GetPrivateProfileString [%s]:%s=%s ( %s )", section.c_str(), key.c_str(), value.c_str(),
   file.c_str());
  return true;
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file)
{
  if (!win32::WritePrivateProfileString(section, key, value, file)) {
    VX_TRACE(TraceLog::ERROR)
    ("WritePrivateProfileString [%s]:%s=%s ( %s ) failed with error %d", section.c_str(),
     key.c_str(), value.c_str(), file.c_str(), static_cast<int>(win32::GetLastError()));
    return false;
  }
  VX_TRACE(TraceLog::INFORMATION)
  ("WritePrivateProfileString [%s]:%s=%s ( %s )", section.c_str(), key.c_str(), value.c_str(),
   file.c_str());
  return true;
}

} // namespace velor::acquisition
