// Clearing and copying the attribute members of a row, in the order the row lists them.
#pragma once

#include "foundations/datamodule/text/UIDDataType.h"

#include <type_traits>

namespace velor::datamodule {
template <typename... M>
void ClearMembers(M&... members)
{
  (members.Clear(), ...);
}

template <typename T>
void AssignMember(T& target, const T& source)
{
  target = source;
}

// A UID is taken only from a source that holds one, so a copy keeps its own generated UID.
inline void AssignMember(VemraDental::DataModule::UIDDataType& target,
                         const VemraDental::DataModule::UIDDataType& source)
{
  target.MergeFrom(source);
}
} // namespace velor::datamodule

// The expanders of a row's attribute table (RowAttributes.inc) for the row's own Clear and its
// own assignment from `other`.
#define VELOR_ROW_CLEAR_MEMBER(member, form, kind, attribute, timeAttribute) member.Clear();
#define VELOR_ROW_ASSIGN_MEMBER(member, form, kind, attribute, timeAttribute)                      \
  velor::datamodule::AssignMember(member, other.member);

namespace velor::datamodule {
// Copies a row through the first class of the list that both rows are; lists run from the most
// derived class to the base, so rows of different kinds share only their common part.
template <typename... Rows, typename Row>
bool CopyRowAs(Row* target, const Row* source)
{
  auto tryCopy = [&](auto* tag) {
    using R = std::remove_pointer_t<decltype(tag)>;
    auto* to = dynamic_cast<R*>(target);
    auto* from = dynamic_cast<const R*>(source);
    if (!to || !from)
      return false;
    *to = *from;
    return true;
  };
  return (tryCopy(static_cast<Rows*>(nullptr)) || ...);
}
} // namespace velor::datamodule
