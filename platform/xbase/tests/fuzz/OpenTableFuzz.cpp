// Opens arbitrary bytes as a table (the first four bytes give the table file's length, the rest
// after it is the memo file) and reads every record and field.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/xbase/Table.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4)
    return 0;
  size_t tableSize = data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24;
  data += 4;
  size -= 4;
  tableSize = tableSize < size ? tableSize : size;
  const std::filesystem::path& folder = velor::testing::FuzzScratchFolder("xbase-open");
  {
    std::ofstream(folder / "T.dbf", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(tableSize));
    std::ofstream(folder / "T.dbt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + tableSize),
               static_cast<std::streamsize>(size - tableSize));
  }
  xbase::Engine engine;
  std::unique_ptr<xbase::Table> table = xbase::Table::Open(engine, (folder / "T").string());
  if (table) {
    for (int code = table->Top(); code == xbase::kSuccess; code = table->Skip(1))
      for (const xbase::FieldDescriptor& descriptor : table->Fields())
        if (xbase::Field* field = xbase::Field::Init(*table, descriptor.name))
          (void)field->Text();
  }
  return 0;
}
