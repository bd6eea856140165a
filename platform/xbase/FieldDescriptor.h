#pragma once

#include <cstdint>
#include <string>

namespace xbase {

// One column of a table: its name (at most 10 characters), type letter ("C" character, "D" date,
// "N" numeric, "L" logical, "M" memo), width and decimals; the offset is where the column starts in
// the record, counted from its deletion flag byte (the first column starts at 1).
struct FieldDescriptor
{
  std::string name;
  char type = 'C';
  uint16_t width = 0;
  uint8_t decimals = 0;
  uint32_t offset = 0;
};

// One index tag of a table: the key expression ("NOM+PRENOM"), the filter (".NOT. DELETED()")
// and whether the key must be unique among the records that pass the filter.
struct TagDescriptor
{
  std::string name;
  std::string expression;
  std::string filter;
  bool unique = false;
};

} // namespace xbase
