// One-to-one links: a parent has at most one child and a child at most one parent.
#pragma once

#include <map>

namespace VemraDental::DataModule {
template <typename P, typename C>
class bimap
{
public:
  using ParentKey = P;
  using ChildKey = C;

  // Both sides are checked before anything is inserted, so a refused link leaves no half entry.
  bool Add(P parent, C child)
  {
    if (parentToChild_.count(parent) != 0 || childToParent_.count(child) != 0)
      return false;
    parentToChild_.emplace(parent, child);
    childToParent_.emplace(child, parent);
    return true;
  }
  bool RemoveChild(C child)
  {
    auto it = childToParent_.find(child);
    if (it == childToParent_.end())
      return false;
    P parent = it->second;
    childToParent_.erase(it);
    return parentToChild_.erase(parent) == 1;
  }
  bool RemoveParent(P parent)
  {
    auto it = parentToChild_.find(parent);
    if (it == parentToChild_.end())
      return false;
    C child = it->second;
    parentToChild_.erase(it);
    return childToParent_.erase(child) == 1;
  }
  template <typename Out>
  void Children(P parent, Out& out) const
  {
    auto it = parentToChild_.find(parent);
    if (it != parentToChild_.end())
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
    parentToChild_.clear();
    childToParent_.clear();
  }

private:
  std::map<P, C> parentToChild_;
  std::map<C, P> childToParent_;
};
} // namespace VemraDental::DataModule
