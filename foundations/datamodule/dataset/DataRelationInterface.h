// A relation over one link map: onetonmap (one-to-many) or bimap (one-to-one).
#pragma once

#include "foundations/datamodule/dataset/DataRelation.h"

namespace VemraDental::DataModule {
// Checks that a row belongs to the parent or child table before passing it to the link map, so
// null and rows of other tables are answered with false. A row must therefore be added to its
// table before it can be linked, because its table pointer is null until then. How many children a
// parent may have is left to the map.
template <typename M>
class DataRelationInterface : public DataRelation
{
public:
  using DataRelation::DataRelation;

  void Clear() override { map_.Clear(); }
  bool Add(DataRow* parent, DataRow* child) override
  {
    if (!IsParent(parent) || !IsChild(child))
      return false;
    return map_.Add(parent, child);
  }
  bool Remove(DataRow* parent, DataRow* child) override
  {
    if (!IsParent(parent) || !IsChild(child))
      return false;
    return map_.RemoveChild(child);
  }
  bool GetChildRows(DataRow* parent, DataCollection<DataRow*>& out) override
  {
    // Emptied before the check, so a refused row leaves no results from an earlier call.
    out.Clear();
    if (!IsParent(parent))
      return false;
    map_.Children(parent, out);
    // True means the row was accepted, even when it has no links and out stays empty.
    return true;
  }
  bool GetParentRows(DataRow* child, DataCollection<DataRow*>& out) override
  {
    out.Clear();
    if (!IsChild(child))
      return false;
    map_.Parents(child, out);
    return true;
  }
  bool RemoveParentRow(DataRow* row) override
  {
    if (!IsParent(row))
      return false;
    return map_.RemoveParent(row);
  }
  bool RemoveChildRow(DataRow* row) override
  {
    if (!IsChild(row))
      return false;
    return map_.RemoveChild(row);
  }

private:
  M map_;
};
} // namespace VemraDental::DataModule
