// The tables behind a coded vocabulary and the three conversions every holder offers: code text
// of a value (given the raw text read), name of a value, and parse of a code text. A parse never
// fails: a text no row knows gives the holder's unknown value.
#pragma once

#include "foundations/datamodule/values/CodedHolder.h"

#include <cstdint>
#include <span>
#include <string>

namespace velor::datamodule {

struct CodedRow
{
  int32_t value;
  const char* code;
  const char* name;
};

// What a value outside the table writes.
enum class OutsideCode
{
  Empty,
  Raw,
  Fixed
};

struct CodedVocabulary
{
  // In table order, the unknown value's row included.
  std::span<const CodedRow> rows;
  int32_t unknown;
  // Whether the parse compares with the unknown row's code too (it comes first in the order).
  bool unknownCodeParses;
  // Further texts that parse to a value but are never written.
  std::span<const CodedRow> alternatives;
  OutsideCode outsideCode;
  const char* outsideCodeText;
  const char* outsideName;
  // Both sides lowered before comparing.
  bool lowerCaseParse;

  const CodedRow* Find(int32_t value) const;
  // The unknown value writes the raw text; a known value its table code.
  std::string CodeText(int32_t value, const std::string& raw) const;
  std::string Name(int32_t value) const;
  int32_t Parse(const std::string& text) const;
};

// The CodedHolder of a string vocabulary served from its tables.
template <typename E, const CodedVocabulary& V, E D, E U>
struct VocabularyHolder
{
  static constexpr E Default = D;
  static constexpr E Unknown = U;
  static std::string CodeText(E value, const std::string& raw)
  {
    return V.CodeText(static_cast<int32_t>(value), raw);
  }
  static std::string Name(E value) { return V.Name(static_cast<int32_t>(value)); }
  static E Parse(const std::string& code) { return static_cast<E>(V.Parse(code)); }
};

} // namespace velor::datamodule

// Row lists are X-macro lists of X(enumerator, value, "code", "name", further columns...).
#define VELOR_CODED_ENUMERATOR(name, value, ...) name = value,
#define VELOR_CODED_TABLE_ROW(name, value, code, text, ...) {value, code, text},

// The holder of a string vocabulary whose default is its unknown value (most of them); written
// inside the namespace that declares CodedHolder.
#define VELOR_VOCABULARY_HOLDER(Vocabulary_)                                                       \
  template <>                                                                                      \
  struct CodedHolder<Vocabulary_::Enum>                                                            \
      : velor::datamodule::VocabularyHolder<Vocabulary_::Enum, Vocabulary_::Vocabulary,            \
                                            Vocabulary_::Unknown, Vocabulary_::Unknown>            \
  {                                                                                                \
  }
