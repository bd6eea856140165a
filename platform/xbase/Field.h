#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/FieldDescriptor.h"

namespace xbase {

class Table;

// A column of an open table, reached by name, reading and writing the current record. Memo columns
// read and write their text in the memo file; the others are fixed-width texts in the record.
class Field
{
public:
  // The column of that name (case-insensitive), or null.
  static Field* Init(Table& table, std::string_view name);

  const std::string& Name() const { return descriptor_.name; }
  char Type() const { return descriptor_.type; }
  int Width() const { return descriptor_.width; }
  int Decimals() const { return descriptor_.decimals; }

  // The column's text in the current record (memo: the memo's text), or nullopt when there is no
  // current record or the memo cannot be read.
  std::optional<std::string> Text() const;
  // Sets the column in the record buffer: texts shorter than the width are padded with spaces;
  // longer texts fail (kErrorField) except in memo columns, which take any length.
  int Assign(std::string_view text);

  Field(Table& table, FieldDescriptor descriptor)
      : table_(table), descriptor_(std::move(descriptor))
  {
  }

private:
  Table& table_;
  FieldDescriptor descriptor_;
};

} // namespace xbase
