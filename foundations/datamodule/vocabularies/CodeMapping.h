// Ordered maps from code text to value, used for the UID vocabularies.
#pragma once

#include <map>
#include <string>

namespace VemraDental::DataModule {

// A text already in the map keeps its first value.
template <typename E>
void InsertCodeMapping(std::map<std::string, E>& map, const std::string& text, E value)
{
  map.emplace(text, value);
}

// Leaves value unchanged when the text is not a key.
template <typename E>
bool LookupCodeMapping(const std::map<std::string, E>& map, const std::string& text, E& value)
{
  const auto found = map.find(text);
  if (found == map.end())
    return false;
  value = found->second;
  return true;
}

} // namespace VemraDental::DataModule
