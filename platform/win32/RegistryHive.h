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
  // name holds a control character, which no registry call can create, or whose levels would
  // pass kMaxPathBytes, is left out with its values (see LeftOut); the written form then no
  // longer holds it.
  bool Parse(std::string_view text, std::string_view rootName, std::string& error);
  // The keys the last Parse left out, each as "line N: reason".
  const std::vector<std::string>& LeftOut() const { return leftOut_; }
  std::string Serialize(std::string_view rootName) const;

  const Key* FindKey(std::string_view subKey) const;
  Key* FindKey(std::string_view subKey);
  // Creates the key and every missing parent; returns the key, or null when the levels it would
  // add pass kMaxPathBytes (then nothing is created).
  Key* CreateKey(std::string_view subKey);
  // Removes the key and everything below it; false when it does not exist. The root stays.
  bool DeleteKey(std::string_view subKey);
  std::vector<std::string> SubKeyNames(std::string_view subKey) const;

  // Windows' own limits, which also bound what one line of a file can create.
  static constexpr size_t kMaxNameLength = 255;
  static constexpr size_t kMaxDepth = 512;
  // The bytes of key paths a hive may hold, each key's path counted as its line in the file
  // writes it (without the root name). A file line creates every missing level of its key, each
  // with its whole path, so the store and the written file grow with the square of the depth:
  // without a bound a 3 KB file of three 512-level lines made a hive of 0.8 MB. 256 KiB holds one
  // key 512 levels deep with names of one letter, or thousands of keys of the usual depth (this
  // system's settings take a few KB), and keeps a load and a save to a few milliseconds.
  static constexpr size_t kMaxPathBytes = 256 * 1024;
  static constexpr const char* kHiveFull = "key paths beyond the 256 KiB a hive may hold";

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
  size_t pathBytes_ = 0; // the sum of the keys' path lengths
  std::vector<std::string> leftOut_;
};

} // namespace win32
