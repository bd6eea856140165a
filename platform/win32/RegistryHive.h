#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Registry.h"

namespace win32 {

// One hive in memory, read from and written to the REGEDIT5 text form. Keys are kept by their
// lower-case path, so lookups ignore case while the file keeps the spelling first written.
class RegistryHive
{
public:
  struct Value
  {
    std::string name;
    RegistryValue value;
  };

  struct Key
  {
    std::string path; // as first spelled, without the root name; "" is the root key
    std::vector<Value> values;

    Value* FindValue(std::string_view name);
    const Value* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, const RegistryValue& value);
    bool DeleteValue(std::string_view name);
  };

  RegistryHive();

  // Reads a hive file's text; false with a reason ("line N: ...") when it is not one. A key whose
  // name holds a control character, which no registry call can create, is left out with its
  // values; the written form then no longer holds it.
  bool Parse(std::string_view text, std::string_view rootName, std::string& error);
  std::string Serialize(std::string_view rootName) const;

  const Key* FindKey(std::string_view subKey) const;
  Key* FindKey(std::string_view subKey);
  // Creates the key and every missing parent; returns the key.
  Key& CreateKey(std::string_view subKey);
  // Removes the key and everything below it; false when it does not exist. The root stays.
  bool DeleteKey(std::string_view subKey);
  std::vector<std::string> SubKeyNames(std::string_view subKey) const;

  // Windows' own limits, which also bound what one line of a file can create.
  static constexpr size_t kMaxNameLength = 255;
  static constexpr size_t kMaxDepth = 512;

  // Splits a sub-key path at "\"; false for an empty part, a control character (line breaks
  // included) in a name, a name longer than kMaxNameLength or more than kMaxDepth levels.
  static bool SplitPath(std::string_view subKey, std::vector<std::string>& parts);
  // The same checks without the parts.
  static bool ValidPath(std::string_view subKey);
  static std::string Lower(std::string_view text);
  static bool EqualNoCase(std::string_view a, std::string_view b);

private:
  static constexpr const char* kControlCharacterInName = "control character in a key name";

  static std::string SortKey(std::string_view path);
  template <typename Visit>
  static const char* ForEachPart(std::string_view subKey, Visit visit);

  // Looked up by views of one sort-key string, so the levels of a path cost no copies.
  std::map<std::string, Key, std::less<>> keys_;
};

} // namespace win32
