/*
 * Keeps named contents in a sorted map, so GetNames and ForEach both deliver them in byte order of
 * the names.
 */
#include "foundations/core/PackageMap.h"

bool PackageMap::Add(const std::string& name, const std::string& content)
{
  entries_.emplace(name, content);
  return true;
}

bool PackageMap::Get(const std::string& name, std::string& content) const
{
  const auto found = entries_.find(name);
  if (found != entries_.end())
    content = found->second;
  return true;
}

bool PackageMap::Contains(const std::string& name) const
{
  return entries_.count(name) != 0;
}

bool PackageMap::GetNames(std::vector<std::string>& names) const
{
  names.clear();
  for (const auto& entry : entries_)
    names.push_back(entry.first);
  return true;
}

bool PackageMap::ForEach(CallbackHandler& handler) const
{
  // A refused Begin ends the visit with neither Entry nor End called.
  if (!handler.Begin())
    return false;
  for (const auto& entry : entries_) {
    if (!handler.Entry(entry.first, entry.second)) {
      // Once Begin has agreed, End runs even when an entry is refused, so a handler can release
      // there what it set up.
      handler.End();
      return false;
    }
  }
  return handler.End();
}
