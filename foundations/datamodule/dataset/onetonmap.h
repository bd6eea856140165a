// One-to-many links: a parent has any number of children, a child at most one parent.
#pragma once

#include <map>

namespace VemraDental::DataModule {
template <typename P, typename C>
class onetonmap
{
public:
  using ParentKey = P;
  using ChildKey = C;

  bool Add(P parent, C child)
  {
    if (!childToParent_.emplace(child, parent).second)
      return false;
    parentToChildren_.emplace(parent, child);
    return true;
  }
  // The parent only has to be a parent row; the child's link goes whoever its parent is.
  bool RemoveChild(C child)
  {
    if (childToParent_.erase(child) != 1)
      return false;
    for (auto it = parentToChildren_.begin(); it != parentToChildren_.end(); ++it) {
      if (it->second == child) {
        parentToChildren_.erase(it);
        return true;
      }
    }
    return false;
  }
  bool RemoveParent(P parent)
  {
    auto range = parentToChildren_.equal_range(parent);
    bool allRemoved = true;
    bool any = false;
    for (auto it = range.first; it != range.second; ++it) {
      any = true;
      if (childToParent_.erase(it->second) != 1)
        allRemoved = false;
    }
    parentToChildren_.erase(range.first, range.second);
    return any && allRemoved;
  }
  template <typename Out>
  void Children(P parent, Out& out) const
  {
    auto range = parentToChildren_.equal_range(parent);
    for (auto it = range.first; it != range.second; ++it)
      out.Add(it->second);
  }
  template <typename Out>
  void Parents(C child, Out& out) const
  {
    auto it = childToParent_.find(child);
    if (it != childToParent_.end())
      out.Add(it->second);
  }
  void Clear()
  {
    parentToChildren_.clear();
    childToParent_.clear();
  }

private:
  // Children of one parent keep the order they were linked in.
  std::multimap<P, C> parentToChildren_;
  std::map<C, P> childToParent_;
};
} // namespace VemraDental::DataModule
