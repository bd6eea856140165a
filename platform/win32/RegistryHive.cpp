#include "platform/win32/RegistryHive.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>

namespace win32 {

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// Windows takes only printable characters in a key name. The store relies on it too: its sort
// keys put 0x01 between the levels of a path, and a file holds no zero byte.
bool HasControlCharacter(std::string_view name)
{
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

char LowerChar(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view TrimSpace(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  c = LowerChar(c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Registry files exported by Windows are UTF-16 little-endian with a byte-order mark; glibc's
// converter turns them into UTF-8 and refuses odd lengths and unpaired surrogates.
bool Utf16LeToUtf8(std::string_view bytes, std::string& out)
{
  if (bytes.size() % 2 != 0)
    return false;
  const iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  std::string input(bytes);
  char* in = input.data();
  size_t inLeft = input.size();
  // Each 2-byte unit becomes at most 3 bytes, each 4-byte pair 4.
  std::string converted(inLeft / 2 * 3, '\0');
  char* outPtr = converted.data();
  size_t outLeft = converted.size();
  const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok)
    return false;
  out.append(converted.data(), converted.size() - outLeft);
  return true;
}

// A quoted name or text starting at text[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(std::string_view text, size_t& pos, std::string& out, std::string& error)
{
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c == '"')
      return true;
    if (c == '\\') {
      if (pos >= text.size() || (text[pos] != '\\' && text[pos] != '"')) {
        error = "unknown escape in a quoted text";
        return false;
      }
      out += text[pos++];
      continue;
    }
    out += c;
  }
  error = "missing closing quote";
  return false;
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
      ++pos;
    if (pos >= text.size())
      return true;
    if (HexDigit(text[pos]) < 0) {
      error = "bad hexadecimal byte";
      return false;
    }
    int value = HexDigit(text[pos++]);
    if (pos < text.size() && HexDigit(text[pos]) >= 0)
      value = value * 16 + HexDigit(text[pos++]);
    out.push_back(static_cast<uint8_t>(value));
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
      ++pos;
    if (pos >= text.size())
      return true;
    if (text[pos] != ',') {
      error = "bytes must be separated by commas";
      return false;
    }
    ++pos;
  }
}

bool ParseData(std::string_view data, RegistryValue& value, std::string& error)
{
  if (data.empty()) {
    error = "missing value data";
    return false;
  }
  if (data == "-") {
    error = "value deletions do not belong in a hive file";
    return false;
  }
  if (data.front() == '"') {
    size_t pos = 0;
    std::string text;
    if (!ParseQuoted(data, pos, text, error))
      return false;
    if (!TrimSpace(data.substr(pos)).empty()) {
      error = "text after the closing quote";
      return false;
    }
    value.type = REG_SZ;
    value.data.assign(text.begin(), text.end());
    return true;
  }
  if (data.substr(0, 6) == "dword:") {
    const std::string_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) {
      error = "a dword needs 1 to 8 hexadecimal digits";
      return false;
    }
    uint32_t number = 0;
    for (char c : digits) {
      const int digit = HexDigit(c);
      if (digit < 0) {
        error = "bad hexadecimal digit in a dword";
        return false;
      }
      number = number * 16 + static_cast<uint32_t>(digit);
    }
    value.SetDword(number);
    return true;
  }
  if (data.substr(0, 3) == "hex") {
    std::string_view rest = data.substr(3);
    uint32_t type = REG_BINARY;
    if (!rest.empty() && rest.front() == '(') {
      const size_t close = rest.find(')');
      if (close == std::string_view::npos || close == 1 || close > 9) {
        error = "bad type in hex(...)";
        return false;
      }
      type = 0;
      for (char c : rest.substr(1, close - 1)) {
        const int digit = HexDigit(c);
        if (digit < 0) {
          error = "bad type in hex(...)";
          return false;
        }
        type = type * 16 + static_cast<uint32_t>(digit);
      }
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') {
      error = "missing ':' after hex";
      return false;
    }
    value.type = type;
    value.data.clear();
    return ParseHexBytes(rest.substr(1), value.data, error);
  }
  error = "unknown value data";
  return false;
}

std::string Quote(std::string_view text)
{
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

bool NeedsHexForm(const std::vector<uint8_t>& data)
{
  for (uint8_t byte : data)
    if (byte == 0 || byte == '\n' || byte == '\r')
      return true;
  return false;
}

std::string HexData(const char* prefix, const std::vector<uint8_t>& data, size_t nameLength)
{
  std::string out = prefix;
  size_t column = nameLength + out.size();
  char byte[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    out += byte;
    column += 2;
    if (i + 1 < data.size()) {
      out += ',';
      ++column;
      if (column > 76) { // wrapped as regedit does, so long values stay readable
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  return out;
}

} // namespace

RegistryHive::Value* RegistryHive::Key::FindValue(std::string_view name)
{
  for (Value& value : values)
    if (EqualNoCase(value.name, name))
      return &value;
  return nullptr;
}

const RegistryHive::Value* RegistryHive::Key::FindValue(std::string_view name) const
{
  for (const Value& value : values)
    if (EqualNoCase(value.name, name))
      return &value;
  return nullptr;
}

void RegistryHive::Key::SetValue(std::string_view name, const RegistryValue& value)
{
  if (Value* existing = FindValue(name)) {
    existing->value = value;
    return;
  }
  values.push_back(Value{std::string(name), value});
}

bool RegistryHive::Key::DeleteValue(std::string_view name)
{
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (EqualNoCase(it->name, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

RegistryHive::RegistryHive()
{
  keys_[""] = Key{};
}

std::string RegistryHive::Lower(std::string_view text)
{
  std::string out(text);
  for (char& c : out)
    c = LowerChar(c);
  return out;
}

bool RegistryHive::EqualNoCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i]))
      return false;
  return true;
}

// Lower case, with "\" sorting before every character so that a key's children follow it.
std::string RegistryHive::SortKey(std::string_view path)
{
  std::string key = Lower(path);
  for (char& c : key)
    if (c == '\\')
      c = '\x01';
  return key;
}

// Calls visit(part, end) for each part of a sub-key path, end being where the part ends in the
// path; stops at the first part that is empty, holds a line break or breaks a limit and answers
// why, else null. No copies, so a deep path costs one pass.
template <typename Visit>
const char* RegistryHive::ForEachPart(std::string_view subKey, Visit visit)
{
  if (!subKey.empty() && subKey.back() == '\\')
    subKey.remove_suffix(1);
  if (subKey.empty())
    return nullptr;
  size_t start = 0;
  for (size_t depth = 1;; ++depth) {
    const size_t found = subKey.find('\\', start);
    const size_t end = found == std::string_view::npos ? subKey.size() : found;
    const std::string_view part = subKey.substr(start, end - start);
    if (part.empty())
      return "empty name in a key path";
    if (HasControlCharacter(part))
      return kControlCharacterInName;
    if (part.size() > kMaxNameLength)
      return "key name longer than 255 characters";
    if (depth > kMaxDepth)
      return "key path deeper than 512 levels";
    visit(part, end);
    if (end == subKey.size())
      return nullptr;
    start = end + 1;
  }
}

bool RegistryHive::ValidPath(std::string_view subKey)
{
  return ForEachPart(subKey, [](std::string_view, size_t) {}) == nullptr;
}

bool RegistryHive::SplitPath(std::string_view subKey, std::vector<std::string>& parts)
{
  parts.clear();
  return ForEachPart(subKey, [&](std::string_view part, size_t) { parts.emplace_back(part); }) ==
         nullptr;
}

const RegistryHive::Key* RegistryHive::FindKey(std::string_view subKey) const
{
  if (!ValidPath(subKey))
    return nullptr;
  if (!subKey.empty() && subKey.back() == '\\')
    subKey.remove_suffix(1);
  const auto it = keys_.find(SortKey(subKey));
  return it == keys_.end() ? nullptr : &it->second;
}

RegistryHive::Key* RegistryHive::FindKey(std::string_view subKey)
{
  return const_cast<Key*>(static_cast<const RegistryHive*>(this)->FindKey(subKey));
}

RegistryHive::Key* RegistryHive::CreateKey(std::string_view subKey)
{
  // The sort key of the whole path, built once; each level's is a prefix of it, as each level's
  // spelling is a prefix of the path (the two have the same length). Only the valid leading parts
  // are created.
  std::string sortKey;
  sortKey.reserve(subKey.size());
  ForEachPart(subKey, [&](std::string_view part, size_t) {
    if (!sortKey.empty())
      sortKey += '\x01';
    for (char c : part)
      sortKey += LowerChar(c);
  });
  // Every parent of a key exists, so the deepest existing level is found from the bottom up: a
  // file lists parents first, and each level looked at and missing is one that is created.
  const std::string_view whole(sortKey);
  size_t end = whole.size();
  Key* key = nullptr;
  while (end > 0) {
    const auto it = keys_.find(whole.substr(0, end));
    if (it != keys_.end()) {
      key = &it->second;
      break;
    }
    const size_t separator = whole.rfind('\x01', end - 1);
    end = separator == std::string_view::npos ? 0 : separator;
  }
  if (key == nullptr)
    key = &keys_[""];
  // Each created level holds its whole path, the length of its sort key.
  size_t added = 0;
  for (size_t level = end; level < whole.size();) {
    level = std::min(whole.find('\x01', level + 1), whole.size());
    added += level;
  }
  if (added > kMaxPathBytes - pathBytes_)
    return nullptr;
  pathBytes_ += added;
  // The parents keep their first spelling; a created level adds its part as spelled here.
  while (end < whole.size()) {
    const size_t next = std::min(whole.find('\x01', end + 1), whole.size());
    const Key* parent = key;
    auto [it, inserted] = keys_.try_emplace(std::string(whole.substr(0, next)));
    key = &it->second;
    if (inserted) {
      key->path.reserve(next);
      key->path.append(parent->path).append(subKey.substr(end, next - end));
    }
    end = next;
  }
  return key;
}

bool RegistryHive::DeleteKey(std::string_view subKey)
{
  const Key* key = FindKey(subKey);
  if (key == nullptr || key->path.empty())
    return false;
  const std::string prefix = SortKey(key->path);
  auto it = keys_.lower_bound(prefix);
  while (it != keys_.end() &&
         (it->first == prefix || it->first.compare(0, prefix.size() + 1, prefix + '\x01') == 0)) {
    pathBytes_ -= it->second.path.size();
    it = keys_.erase(it);
  }
  return true;
}

std::vector<std::string> RegistryHive::SubKeyNames(std::string_view subKey) const
{
  std::vector<std::string> names;
  const Key* key = FindKey(subKey);
  if (key == nullptr)
    return names;
  const std::string prefix = key->path.empty() ? "" : SortKey(key->path) + '\x01';
  for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0)
      break;
    const std::string_view rest = std::string_view(it->first).substr(prefix.size());
    if (rest.empty() || rest.find('\x01') != std::string_view::npos)
      continue;
    const size_t skip = key->path.empty() ? 0 : key->path.size() + 1;
    names.push_back(it->second.path.substr(skip));
  }
  return names;
}

bool RegistryHive::Parse(std::string_view text, std::string_view rootName, std::string& error)
{
  keys_.clear();
  keys_[""] = Key{};
  pathBytes_ = 0;
  leftOut_.clear();

  std::string converted;
  if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xFF &&
      static_cast<uint8_t>(text[1]) == 0xFE) {
    if (!Utf16LeToUtf8(text.substr(2), converted)) {
      error = "bad UTF-16 text";
      return false;
    }
    text = converted;
  } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }

  bool headerSeen = false;
  Key* current = nullptr;
  bool skipping = false; // in the values of a key that is left out
  size_t lineNumber = 0;
  size_t physicalLine = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& reason) {
    error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  };

  std::string line;
  while (pos < text.size()) {
    // One logical line; a value's hex data may continue over lines ending in "\".
    line.clear(); // one buffer for every line, as a key line may be long
    const size_t firstLine = ++physicalLine;
    while (true) {
      const size_t end = text.find('\n', pos);
      std::string_view piece =
          text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      if (piece.find('\0') != std::string_view::npos) {
        lineNumber = physicalLine;
        return fail("zero byte in the text");
      }
      const std::string_view trimmed = TrimSpace(piece);
      const bool inHex = !line.empty() || (!trimmed.empty() && trimmed.front() != '[' &&
                                           trimmed.find("=hex") != std::string_view::npos);
      line += trimmed;
      if (inHex && !line.empty() && line.back() == '\\' && pos < text.size()) {
        line.pop_back();
        ++physicalLine;
        continue;
      }
      break;
    }
    lineNumber = firstLine;
    const std::string_view view = TrimSpace(line);
    if (view.empty() || view.front() == ';')
      continue;
    if (!headerSeen) {
      if (view != kHeader5 && view != kHeader4)
        return fail("not a registry file (the first line must be \"" + std::string(kHeader5) +
                    "\")");
      headerSeen = true;
      continue;
    }
    if (view.front() == '[') {
      const size_t close = view.rfind(']');
      if (close == std::string_view::npos || close < 1)
        return fail("missing ']' after a key name");
      if (!TrimSpace(view.substr(close + 1)).empty())
        return fail("text after ']'");
      std::string_view path = view.substr(1, close - 1);
      if (!path.empty() && path.front() == '-')
        return fail("key deletions do not belong in a hive file");
      if (!EqualNoCase(path.substr(0, rootName.size()), rootName) ||
          (path.size() > rootName.size() && path[rootName.size()] != '\\'))
        return fail("key outside " + std::string(rootName));
      path.remove_prefix(std::min(path.size(), rootName.size() + 1));
      if (!path.empty() && path.back() == '\\')
        return fail("empty name in a key path");
      const char* fault = ForEachPart(path, [](std::string_view, size_t) {});
      if (fault != nullptr && fault != kControlCharacterInName)
        return fail(fault);
      current = fault == nullptr ? CreateKey(path) : nullptr;
      skipping = current == nullptr;
      if (skipping) {
        // A key no one could have created through the registry, or one the hive has no room
        // for, is left out with its values, as an import leaves out a key it cannot create;
        // the rest of the file stays usable.
        leftOut_.push_back("line " + std::to_string(lineNumber) + ": key left out, " +
                           (fault != nullptr ? fault : kHiveFull));
      }
      continue;
    }
    if (current == nullptr && !skipping)
      return fail("value before the first key");
    std::string name;
    size_t at = 0;
    if (view.front() == '@') {
      at = 1;
    } else if (view.front() == '"') {
      if (!ParseQuoted(view, at, name, error))
        return fail(error);
    } else {
      return fail("a line must be a key, a value, a comment or empty");
    }
    const std::string_view afterName = TrimSpace(view.substr(at));
    if (afterName.empty() || afterName.front() != '=')
      return fail("missing '=' after a value name");
    RegistryValue value;
    std::string reason;
    if (!ParseData(TrimSpace(afterName.substr(1)), value, reason))
      return fail(reason);
    if (current != nullptr)
      current->SetValue(name, value);
  }
  return true;
}

std::string RegistryHive::Serialize(std::string_view rootName) const
{
  std::string out = std::string(kHeader5) + "\n";
  for (const auto& [sortKey, key] : keys_) {
    if (key.path.empty() && key.values.empty())
      continue;
    out.append("\n[").append(rootName);
    if (!key.path.empty())
      out.append("\\").append(key.path);
    out.append("]\n");
    for (const Value& value : key.values) {
      const std::string name = value.name.empty() ? "@" : Quote(value.name);
      out += name + "=";
      const std::vector<uint8_t>& data = value.value.data;
      if (value.value.type == REG_SZ && !NeedsHexForm(data)) {
        out += Quote(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      } else if (value.value.IsDword()) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x", value.value.Dword());
        out += number;
      } else if (value.value.type == REG_BINARY) {
        out += HexData("hex:", data, name.size() + 1);
      } else {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.value.type);
        out += HexData(prefix, data, name.size() + 1);
      }
      out += "\n";
    }
  }
  return out;
}

} // namespace win32
