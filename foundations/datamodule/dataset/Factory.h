// Creates objects by key: a map from a key to a creator function that answers a new object or
// null. The first registration of a key wins.
#pragma once

#include <map>

namespace VemraDental::DataModule {
template <typename T, typename K, typename C = T* (*)()>
class Factory
{
public:
  virtual ~Factory() = default;

  bool Register(const K& key, C creator) { return creators_.emplace(key, creator).second; }
  T* Create(const K& key) const
  {
    auto it = creators_.find(key);
    if (it == creators_.end() || !it->second)
      return nullptr;
    return it->second();
  }

private:
  std::map<K, C> creators_;
};
} // namespace VemraDental::DataModule
