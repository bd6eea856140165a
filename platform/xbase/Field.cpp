/*
 * Reads and writes one column of a table's current record through the table's own buffer.
 * Fixed-width texts are cut from or placed into that buffer at the column's offset, while a memo
 * text waits in pendingMemos_ until the table writes the record. Both directions need an open
 * table and either a current record or a started append.
 */
#include "platform/xbase/Field.h"

#include "platform/xbase/ResultCodes.h"
#include "platform/xbase/Table.h"

namespace xbase {

Field* Field::Init(Table& table, std::string_view name)
{
  return table.FieldNamed(name);
}

std::optional<std::string> Field::Text() const
{
  if (table_.fd_ < 0 || (table_.eof_ && !table_.appending_))
    return std::nullopt;
  if (descriptor_.type != 'M')
    return table_.buffer_.substr(descriptor_.offset, descriptor_.width);
  // The offset identifies the column, since no two columns start at the same byte. A pending text
  // comes first because the buffer still holds the old block number.
  for (size_t i = 0; i < table_.fields_.size(); ++i)
    if (table_.fields_[i].offset == descriptor_.offset) {
      auto pending = table_.pendingMemos_.find(i);
      if (pending != table_.pendingMemos_.end())
        return pending->second;
    }
  return table_.MemoText(descriptor_);
}

int Field::Assign(std::string_view text)
{
  if (table_.fd_ < 0 || (table_.eof_ && !table_.appending_))
    return kErrorState;
  if (descriptor_.type == 'M') {
    // The memo file ends a text at its end mark, so a text holding one can't be stored.
    if (text.find('\x1A') != std::string_view::npos)
      return kErrorField;
    for (size_t i = 0; i < table_.fields_.size(); ++i)
      if (table_.fields_[i].offset == descriptor_.offset)
        table_.pendingMemos_[i] = std::string(text);
    table_.changed_ = true;
    return kSuccess;
  }
  if (text.size() > descriptor_.width)
    return kErrorField;
  std::string value(text);
  if (descriptor_.type == 'N')
    value.insert(0, descriptor_.width - value.size(), ' '); // numbers are right-aligned
  else
    value.resize(descriptor_.width, ' ');
  table_.buffer_.replace(descriptor_.offset, descriptor_.width, value);
  table_.changed_ = true;
  return kSuccess;
}

} // namespace xbase
