#include "platform/win32/FolderListing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/win32/FileOps.h"

namespace win32 {

namespace {

struct DirCloser
{
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The upper case of a UTF-16 unit for the letters of the system code page (ASCII and Latin-1);
// other units stand for themselves.
char16_t Upper(char16_t unit)
{
  if (unit >= u'a' && unit <= u'z')
    return static_cast<char16_t>(unit - 0x20);
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7)
    return static_cast<char16_t>(unit - 0x20);
  if (unit == 0xFF)
    return 0x178;
  return unit;
}

// The next UTF-16 units of a UTF-8 name from pos: one, or two for a surrogate pair. A byte that
// starts no valid sequence becomes a unit of its own (in the low surrogates, as no valid text
// gives one alone), so any Linux name has a place in the order.
size_t NextUnits(std::string_view name, size_t& pos, char16_t units[2])
{
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(name[i]); };
  const uint8_t lead = byte(pos);
  size_t length = 0;
  uint32_t code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  }
  bool valid = length > 0 && pos + length <= name.size();
  for (size_t i = 1; valid && i < length; ++i) {
    valid = (byte(pos + i) & 0xC0u) == 0x80;
    code = (code << 6) | (byte(pos + i) & 0x3Fu);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  if (!valid) {
    units[0] = static_cast<char16_t>(0xDC00 + lead);
    ++pos;
    return 1;
  }
  pos += length;
  if (code < 0x10000) {
    units[0] = static_cast<char16_t>(code);
    return 1;
  }
  code -= 0x10000;
  units[0] = static_cast<char16_t>(0xD800 + (code >> 10));
  units[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  return 2;
}

// -1, 0 or 1 as a comes before, with or after b, ignoring case.
int CompareNoCase(std::string_view a, std::string_view b)
{
  size_t posA = 0;
  size_t posB = 0;
  char16_t unitsA[2] = {};
  char16_t unitsB[2] = {};
  size_t countA = 0;
  size_t countB = 0;
  size_t atA = 0;
  size_t atB = 0;
  while (true) {
    if (atA == countA && posA < a.size()) {
      countA = NextUnits(a, posA, unitsA);
      atA = 0;
    }
    if (atB == countB && posB < b.size()) {
      countB = NextUnits(b, posB, unitsB);
      atB = 0;
    }
    const bool endA = atA == countA;
    const bool endB = atB == countB;
    if (endA || endB)
      return endA && endB ? 0 : (endA ? -1 : 1);
    const char16_t unitA = Upper(unitsA[atA++]);
    const char16_t unitB = Upper(unitsB[atB++]);
    if (unitA != unitB)
      return unitA < unitB ? -1 : 1;
  }
}

} // namespace

bool FileNameLess(std::string_view a, std::string_view b)
{
  const int order = CompareNoCase(a, b);
  return order != 0 ? order < 0 : a < b;
}

bool ListFolder(std::string_view folder, std::vector<std::string>& names)
{
  names.clear();
  std::unique_ptr<DIR, DirCloser> dir(::opendir(NativePath(folder).c_str()));
  if (!dir) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return false;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return FileNameLess(a, b); });
  SetLastError(ERROR_SUCCESS);
  return true;
}

} // namespace win32
