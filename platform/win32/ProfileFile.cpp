/*
 * Reads and edits INI files by parsing the whole file anew on each call, so nothing is cached
 * between calls. ProfileFilePath turns the caller's name into a path, ReadFile loads the bytes and
 * Parse splits them into lines tagged with their section and key. Lookup searches those lines for
 * a read. A write changes the line texts, joins them again and hands the result to
 * WriteAtomically. The text and number reads go through the buffer version, so they share its
 * length limit and its last error.
 */
#include "platform/win32/ProfileFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win32/FileOps.h"
#include "platform/win32/SystemRoot.h"

namespace win32 {

namespace {

// Profile files are small; a larger one is not a profile file and is not read.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

// The result is a view into the caller's characters and must not outlive them. Text that is all
// blanks gives an empty view.
std::string_view Trim(std::string_view text)
{
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool EqualNoCase(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char can hold for bytes above
           // 127.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// One line of the file. Only text is written back; the other fields are derived from it for
// searching, so a change made to them alone never reaches the file.
struct Line
{
  std::string text;    // without its line end
  std::string section; // the section it belongs to ("" before the first)
  bool isSection = false;
  bool isKey = false;
  std::string key;
};

struct Profile
{
  std::vector<Line> lines;
  std::string lineEnd = "\r\n";
};

// Gives nothing both when the file cannot be opened and when it exceeds kMaxFileSize; a caller
// that must tell these apart has to check for the file itself.
std::optional<std::string> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string bytes;
  char chunk[65536];
  // The last, short chunk makes read() fail but still delivers bytes, hence the gcount test. With
  // 70000 bytes the passes give 65536, then 4464, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxFileSize)
      return std::nullopt;
  }
  return bytes;
}

Profile Parse(std::string_view bytes)
{
  Profile profile;
  // One line end serves the whole file: a single "\r\n" anywhere selects it, and "\n" is taken
  // only when no "\r\n" occurs. Empty input keeps "\r\n".
  if (!bytes.empty() && bytes.find("\r\n") == std::string_view::npos &&
      bytes.find('\n') != std::string_view::npos)
    profile.lineEnd = "\n";
  std::string current;
  size_t start = 0;
  // For "a=1\nb=2" the lines span 0 to 3 and 4 to 7, then start becomes 8 and the loop ends. A
  // final line end therefore adds no empty line.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos)
      end = bytes.size();
    std::string_view text = bytes.substr(start, end - start);
    if (!text.empty() && text.back() == '\r')
      text.remove_suffix(1);
    Line line;
    line.text = std::string(text);
    const std::string_view trimmed = Trim(text);
    // The name ends at the first ']', or at the end of the line when there is none: "[ Fonts ] x"
    // gives "Fonts". The header test comes first, so "[a]=b" is a section and not a key.
    if (!trimmed.empty() && trimmed.front() == '[') {
      const auto close = trimmed.find(']');
      current = std::string(Trim(
          trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      line.isSection = true;
    } else if (const auto equal = trimmed.find('='); equal != std::string_view::npos) {
      line.isKey = true;
      line.key = std::string(Trim(trimmed.substr(0, equal)));
    }
    // A header line carries its own name here, which is what Lookup and WritePrivateProfileString
    // compare.
    line.section = current;
    profile.lines.push_back(std::move(line));
    start = end + 1;
  }
  return profile;
}

// Call it only for a line with isKey set, since it relies on an '=' being there. The first '='
// separates, so name = "a=b" gives a=b.
std::string ValueOf(const Line& line)
{
  std::string_view value = Trim(std::string_view(line.text).substr(line.text.find('=') + 1));
  // The size check keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The first matching key wins, and a later section of the same name is searched too. Keys ahead of
// the first header are not found, whatever section is asked for.
std::optional<std::string> Lookup(const Profile& profile, std::string_view section,
                                  std::string_view key)
{
  bool inSection = false;
  for (const Line& line : profile.lines) {
    if (line.isSection) {
      inSection = EqualNoCase(line.section, section);
      continue;
    }
    if (inSection && line.isKey && EqualNoCase(line.key, key))
      return ValueOf(line);
  }
  return std::nullopt;
}

bool WriteAtomically(const std::string& path, const std::string& bytes)
{
  // The temporary file lies beside the target because rename cannot cross file systems.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing forces buffered bytes out, so that a full disk shows up in the check below and not
    // after the old file is replaced. The enclosing block then closes the stream before the
    // rename.
    out.flush();
    if (!out) {
      // errno is taken before unlink, which may overwrite it.
      SetLastError(ErrorFromErrno(errno));
      ::unlink(temporary.c_str());
      return false;
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

} // namespace

std::string ProfileFilePath(std::string_view file)
{
  const bool hasFolder = file.find('/') != std::string_view::npos ||
                         file.find('\\') != std::string_view::npos || HasDriveLetter(file);
  if (!hasFolder)
    return (SpecialFolderPath(SpecialFolder::Windows) / std::string(file)).string();
  return NativePath(file);
}

uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue, char* buffer, uint32_t size,
                                 std::string_view file)
{
  // A size of 0 must be refused here, as size - 1 below would wrap around.
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::string> value;
  if (const auto bytes = ReadFile(ProfileFilePath(file)))
    value = Lookup(Parse(*bytes), Trim(section), Trim(key));
  // Windows also drops the default's trailing blanks.
  std::string_view text = value ? std::string_view(*value) : Trim(defaultValue);
  // One byte is kept for the ending zero: with size 4, "hello" is copied as "hel" and 3 is
  // returned.
  const size_t count = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = 0;
  // A key that exists with an empty value is a success and gives empty text, not the default.
  SetLastError(value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return static_cast<uint32_t>(count);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view file)
{
  char buffer[MAX_PATH];
  const uint32_t count =
      GetPrivateProfileString(section, key, defaultValue, buffer, sizeof buffer, file);
  return std::string(buffer, count);
}

uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                              std::string_view file)
{
  const std::string text = GetPrivateProfileString(section, key, "", file);
  // An empty value gives the default just as a missing key does, but text without a leading number
  // gives 0: "12abc" is 12 and "abc" is 0. A negative number comes back as its unsigned bit
  // pattern, -1 as 4294967295.
  if (text.empty())
    return static_cast<uint32_t>(defaultValue);
  return static_cast<uint32_t>(static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, std::string_view file)
{
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::string path = ProfileFilePath(file);
  Profile profile;
  // A missing file starts as an empty profile. One that exists but could not be read stops the
  // write, since going on would replace its content with just the new entry.
  if (const auto bytes = ReadFile(path))
    profile = Parse(*bytes);
  else if (::access(path.c_str(), F_OK) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }

  const std::string entry = std::string(key) + "=" + std::string(value.value_or(""));
  auto& lines = profile.lines;
  bool inSection = false;
  std::optional<size_t> sectionEnd; // index after the last line of the section
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    if (lines[i].isSection) {
      if (inSection)
        break;
      inSection = EqualNoCase(lines[i].section, section);
      if (inSection)
        sectionEnd = i + 1;
      continue;
    }
    if (!inSection)
      continue;
    if (lines[i].isKey && EqualNoCase(lines[i].key, key)) {
      if (value)
        lines[i].text = entry;
      else
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      // Ends the loop, so the index is not used again after the erase has shifted the lines.
      done = true;
    } else if (!Trim(lines[i].text).empty()) {
      // Blank lines do not move the insertion point, so a new key lands before the gap that
      // separates sections. For "[a]", "x=1", "", "[b]" it ends at 2, right after "x=1".
      sectionEnd = i + 1;
    }
  }
  // Reached without a match. Removing a key that is not there adds no line, while setting one goes
  // into the section found or else into a new section at the end.
  if (!done && value) {
    Line line;
    line.text = entry;
    line.isKey = true;
    if (sectionEnd) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), line);
    } else {
      Line header;
      header.text = "[" + std::string(section) + "]";
      header.isSection = true;
      lines.push_back(header);
      lines.push_back(line);
    }
  }
  std::string bytes;
  for (const Line& line : lines)
    bytes += line.text + profile.lineEnd;
  return WriteAtomically(path, bytes);
}

} // namespace win32
