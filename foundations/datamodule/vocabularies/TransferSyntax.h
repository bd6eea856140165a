// The system's identifiers of pixel-data encodings; the file meta information and the pixel-data
// transformers pick encoders and decoders by these numbers.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"
#include "foundations/datamodule/vocabularies/TransferSyntaxRows.inc"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

namespace TransferSyntax {
enum Enum : int32_t
{
  VELOR_TRANSFER_SYNTAX_ROWS(VELOR_CODED_ENUMERATOR)
};
} // namespace TransferSyntax

struct TransferSyntaxRow
{
  TransferSyntax::Enum value;
  const char* uid;
  const char* description;
};

// Null for values outside the table.
const TransferSyntaxRow* FindTransferSyntaxEntry(TransferSyntax::Enum value);
// Known values give their UID, the unknown value and values outside the table the raw text.
std::string TransferSyntaxToUID(TransferSyntax::Enum value, const std::string& raw);
std::string TransferSyntaxDescription(TransferSyntax::Enum value);
// Exact match on the whole text; 0 when unknown.
TransferSyntax::Enum TransferSyntaxFromUID(const std::string& uid);

template <>
struct CodedHolder<TransferSyntax::Enum>
{
  static constexpr TransferSyntax::Enum Default = TransferSyntax::ImplicitVRLittleEndian;
  static constexpr TransferSyntax::Enum Unknown = TransferSyntax::Unknown;
  static std::string CodeText(TransferSyntax::Enum value, const std::string& raw)
  {
    return TransferSyntaxToUID(value, raw);
  }
  static std::string Name(TransferSyntax::Enum value) { return TransferSyntaxDescription(value); }
  static TransferSyntax::Enum Parse(const std::string& uid) { return TransferSyntaxFromUID(uid); }
};

} // namespace VemraDental::DataModule
