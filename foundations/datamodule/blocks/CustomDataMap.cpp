/*
 * Renders the custom entries as text and enumerates them in key order, using the inherited cursor
 * that GetFirst sets and GetNext advances.
 */
#include "foundations/datamodule/blocks/CustomDataMap.h"

namespace VemraDental::DataModule {

std::string CustomDataMap::ToDescription(const std::string& separator) const
{
  std::string result;
  for (const auto& [key, value] : elements_) {
    if (!result.empty())
      result += separator;
    result += "[" + key + "] [";
    if (!value.IsNull())
      result += value.Dump(1, std::string());
    result += "]";
  }
  return result;
}

bool CustomDataMap::GetFirst(std::string& key, PointerDataType& value)
{
  cursor_ = elements_.begin();
  return GetNext(key, value);
}

// The cursor belongs to the map, so two enumerations of the same map cannot be interleaved. Key
// and value are handed out before the cursor moves on.
bool CustomDataMap::GetNext(std::string& key, PointerDataType& value)
{
  value.Reset();
  key.clear();
  if (cursor_ == elements_.end())
    return false;
  key = cursor_->first;
  value = cursor_->second;
  ++cursor_;
  return true;
}

} // namespace VemraDental::DataModule
