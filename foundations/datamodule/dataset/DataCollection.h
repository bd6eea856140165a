// The currency of the data model: an ordered set of pointers with a cursor. Items keep the order
// in which they were added, so iteration (and the row order every writer follows) never depends
// on where the allocator put them. A collection owns nothing until DeleteAll is called.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

namespace VemraDental::DataModule {
template <typename T>
class DataCollection
{
public:
  DataCollection() = default;
  DataCollection(const DataCollection&) = delete;
  DataCollection& operator=(const DataCollection&) = delete;
  virtual ~DataCollection() = default;

  T GetFirst()
  {
    cursor_ = 0;
    return GetNext();
  }
  T GetNext()
  {
    if (cursor_ >= items_.size())
      return nullptr;
    return items_[cursor_++];
  }

  bool Add(T item)
  {
    if (!members_.insert(item).second)
      return false;
    items_.push_back(item);
    return true;
  }
  bool Contains(T item) const { return members_.count(item) != 0; }
  bool Remove(T item)
  {
    if (members_.erase(item) != 1)
      return false;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] != item)
        continue;
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      if (cursor_ > i)
        --cursor_;
      break;
    }
    return true;
  }
  void Clear()
  {
    items_.clear();
    members_.clear();
    cursor_ = 0;
  }
  void DeleteAll()
  {
    std::vector<T> doomed;
    doomed.swap(items_);
    members_.clear();
    cursor_ = 0;
    for (T item : doomed)
      delete item;
  }

  size_t Count() const { return items_.size(); }
  const std::vector<T>& Items() const { return items_; }

private:
  std::vector<T> items_;
  std::set<T> members_;
  size_t cursor_ = 0;
};
} // namespace VemraDental::DataModule
