// Identifiers of the image-processing filters and look-up tables: the filter factory's numbers,
// written as the factory's names, so a code read names the filter the factory builds.
#pragma once

#include "foundations/datamodule/vocabularies/AlgorithmIdRows.inc"
#include "foundations/datamodule/vocabularies/CodedVocabulary.h"

#include <cstdint>
#include <string>

namespace AlgorithmId {
enum Enum : int32_t
{
  Unknown = 0,
  VELOR_ALGORITHM_ID_ROWS(VELOR_CODED_ENUMERATOR)
};

// Known identifiers give the factory's name; any other value the raw text.
std::string CodeText(Enum value, const std::string& raw);
std::string Name(Enum value);
Enum Parse(const std::string& code);
} // namespace AlgorithmId

namespace VemraDental::DataModule {

template <>
struct CodedHolder<::AlgorithmId::Enum>
{
  static constexpr ::AlgorithmId::Enum Default = ::AlgorithmId::Unknown;
  static constexpr ::AlgorithmId::Enum Unknown = ::AlgorithmId::Unknown;
  static std::string CodeText(::AlgorithmId::Enum value, const std::string& raw)
  {
    return ::AlgorithmId::CodeText(value, raw);
  }
  static std::string Name(::AlgorithmId::Enum value) { return ::AlgorithmId::Name(value); }
  static ::AlgorithmId::Enum Parse(const std::string& code) { return ::AlgorithmId::Parse(code); }
};

} // namespace VemraDental::DataModule
