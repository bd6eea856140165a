/*
 * Finds the English text for a Windows error or status code by scanning a table fixed at compile
 * time. The lookup changes no shared state, so calls need no set order.
 */
#include "platform/win32/SystemMessage.h"

#include "platform/win32/FileOps.h"

namespace win32 {
namespace {

struct MessageRow
{
  uint32_t code;
  const char* text;
};

// Rows may stand in any order, since the scan compares codes one by one; if a code stood twice,
// the first row would win. The texts carry no line ending because the lookup appends it.
constexpr MessageRow kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_BAD_DEVICE, "The specified device name is invalid."},
    {STG_E_MEDIUMFULL, "There is insufficient disk space to complete operation."},
};

} // namespace

std::string FormatSystemMessage(uint32_t code)
{
  for (const MessageRow& row : kMessages) {
    if (row.code == code) {
      return std::string(row.text) + "\r\n";
    }
  }
  // An unknown code is told apart by the empty string alone, as a found text holds at least its
  // line ending.
  return {};
}

} // namespace win32
