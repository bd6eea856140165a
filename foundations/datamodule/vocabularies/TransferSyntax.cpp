/*
 * Translates between transfer syntax numbers and DICOM UIDs through one compile-time table.
 * Numbers are looked up by array index in FindTransferSyntaxEntry, and UIDs in a map filled from
 * the same table. The functions that return text build on the entry lookup and supply their own
 * fallback when it gives null.
 */
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

#include "foundations/datamodule/vocabularies/CodeMapping.h"

#include <iterator>
#include <map>

namespace VemraDental::DataModule {

namespace {

#define VELOR_TRANSFER_SYNTAX_TABLE_ROW(name, value, uid, text) {TransferSyntax::name, uid, text},
// Row order must follow the enumerator values, since the value is the index.
constexpr TransferSyntaxRow Rows[] = {VELOR_TRANSFER_SYNTAX_ROWS(VELOR_TRANSFER_SYNTAX_TABLE_ROW)};
#undef VELOR_TRANSFER_SYNTAX_TABLE_ROW

constexpr int32_t RowCount = static_cast<int32_t>(std::size(Rows));

// Built once, on first use.
const std::map<std::string, TransferSyntax::Enum>& UidMap()
{
  static const std::map<std::string, TransferSyntax::Enum> map = [] {
    std::map<std::string, TransferSyntax::Enum> built;
    for (const TransferSyntaxRow& row : Rows)
      InsertCodeMapping(built, row.uid, row.value);
    return built;
  }();
  return map;
}

} // namespace

const TransferSyntaxRow* FindTransferSyntaxEntry(TransferSyntax::Enum value)
{
  if (value < 0 || value >= RowCount)
    return nullptr;
  return &Rows[value];
}

std::string TransferSyntaxToUID(TransferSyntax::Enum value, const std::string& raw)
{
  // Tested apart because value 0 lies inside the table and would pass the range check.
  if (value == TransferSyntax::Unknown)
    return raw;
  const TransferSyntaxRow* row = FindTransferSyntaxEntry(value);
  return row ? row->uid : raw;
}

std::string TransferSyntaxDescription(TransferSyntax::Enum value)
{
  const TransferSyntaxRow* row = FindTransferSyntaxEntry(value);
  return row ? row->description : Rows[0].description;
}

TransferSyntax::Enum TransferSyntaxFromUID(const std::string& uid)
{
  TransferSyntax::Enum result = TransferSyntax::Unknown;
  LookupCodeMapping(UidMap(), uid, result);
  return result;
}

} // namespace VemraDental::DataModule
