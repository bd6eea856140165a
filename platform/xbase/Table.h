#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/Engine.h"
#include "platform/xbase/Field.h"
#include "platform/xbase/FieldDescriptor.h"
#include "platform/xbase/ResultCodes.h"
#include "platform/xbase/TagExpression.h"

namespace xbase {

// An open dBase III+ table ("<name>.dbf", version byte 0x83 when it has memo columns, with its
// memo file "<name>.dbt" in 512-byte blocks). The tag definitions live in "<name>.tag"; the tags
// themselves are kept in memory, built at open from their expressions and filters. The table is
// locked for as long as it is open: exclusively or shared, as the engine's access mode says, so a
// second exclusive opener fails with kErrorLock.
//
// Moves work in the selected tag's order (record order when none is selected). Changes made
// through the fields are written when the record is left, flushed or the table is closed.
class Table
{
public:
  // Paths may be Windows paths ("c:\x\PATIENTS"); without an extension ".dbf" is added. Both
  // answer null on failure and leave the code in the engine.
  static std::unique_ptr<Table> Create(Engine& engine, std::string_view path,
                                       const std::vector<FieldDescriptor>& fields,
                                       const std::vector<TagDescriptor>& tags);
  static std::unique_ptr<Table> Open(Engine& engine, std::string_view path);

  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  int Close();
  int Flush();

  // Selects a tag by name (case-insensitive); an empty name selects record order.
  int Select(std::string_view tag);
  int Top();
  // Positions on the first key at or after the given one; 0 when that key starts with it.
  int Seek(std::string_view key);
  // Moves to the next entry of the tag; 0 when its key still starts with the given one.
  int SeekNext(std::string_view key);
  int Skip(int32_t count = 1);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // The current record's number (1-based), 0 when there is none.
  uint32_t RecordNumber() const;
  uint32_t RecordCount() const { return static_cast<uint32_t>(records_.size()); }

  int AppendStart();
  void Blank();
  int Append();
  int DeleteRec();
  bool Deleted() const;

  // The table's name: its file name without the extension.
  const std::string& Alias() const { return alias_; }
  const std::vector<FieldDescriptor>& Fields() const { return fields_; }

private:
  friend class Field;
  struct Entry
  {
    std::string key;
    uint32_t record = 0;
    bool operator<(const Entry& other) const
    {
      return key != other.key ? key < other.key : record < other.record;
    }
  };
  struct Tag
  {
    TagDescriptor descriptor;
    TagExpression expression;
    std::vector<Entry> entries;
  };

  Table() = default;
  int Load(Engine& engine, const std::string& dbfPath);
  int LoadTags(const std::string& tagPath);
  void BuildTags();
  int WriteChanges();
  int WriteHeader();
  int WriteMemos();
  int WriteRecord(uint32_t number);
  void Position(uint32_t number);
  void SetEof();
  Field* FieldNamed(std::string_view name);
  std::optional<std::string> MemoText(const FieldDescriptor& field) const;
  int StoreMemo(const std::string& text, uint32_t& block);

  int fd_ = -1;
  int memoFd_ = -1;
  std::string alias_;
  std::vector<FieldDescriptor> fields_;
  std::vector<std::unique_ptr<Field>> fieldObjects_;
  std::vector<Tag> tags_;
  int selected_ = -1;
  uint8_t version_ = 0x03;
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  std::vector<std::string> records_;
  uint32_t memoNextBlock_ = 1;
  uint64_t memoSize_ = 0;

  // Position: the record number (1-based) and, with a tag, the entry index.
  uint32_t record_ = 0;
  size_t entry_ = 0;
  bool bof_ = true;
  bool eof_ = true;
  std::string buffer_;
  bool changed_ = false;
  bool appending_ = false;
  // Something reached the files since the last flush; a read-only use never syncs them.
  bool unsynced_ = false;
  std::map<size_t, std::string> pendingMemos_; // field index -> new memo text
};

} // namespace xbase
