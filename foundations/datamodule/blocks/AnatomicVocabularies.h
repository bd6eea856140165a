// The dental imaging vocabularies of code sequence items: the teeth (SNOMED codes with their FDI
// numbers and universal designations), the anatomic regions, and the modifiers, which carry no
// table. Each is a type so that the code sequence templates can be instantiated over it.
#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

struct ToothEntry
{
  const char* name;
  const char* codeValue;
  const char* codeMeaning;
  const char* codingScheme;
  int32_t fdiNumber;
  const char* fdiText;
  const char* universal;
};

struct ToothNumber
{
  // Values 1 to 32 permanent teeth, 33 to 52 deciduous teeth; 0 no tooth.
  static constexpr uint32_t Count = 53;

  // Entry 0 for values outside the table.
  static const ToothEntry& GetEntry(uint32_t value);
  static bool IsKnown(uint32_t value) { return value != 0 && value < Count; }
  static bool IsValid(uint32_t value) { return IsKnown(value); }
  static std::string GetCodeValueOr(uint32_t value, const std::string& fallback);
  static std::string GetCodeMeaning(uint32_t value);
  static std::string GetCodingScheme(uint32_t value);
  // The first value with that FDI number; 0 when none has it.
  static uint32_t FromFdiNumber(int32_t number);

  // What a code sequence item is filled with.
  static std::string CodeValue(uint32_t value) { return GetCodeValueOr(value, std::string()); }
  static std::string CodingScheme(uint32_t value) { return GetCodingScheme(value); }
  static std::string CodeMeaning(uint32_t value) { return GetCodeMeaning(value); }
};

struct AnatomicRegion
{
  // Values 1 to 121 are regions; 0 no region.
  static constexpr uint32_t Count = 122;
  static constexpr uint32_t JawRegion = 42;

  static std::string CodeValue(uint32_t value);
  static std::string CodingScheme(uint32_t value);
  static std::string CodeMeaning(uint32_t value);
};

// Value 0's code value is the caller's raw text; values above the table have empty texts.
std::string AnatomicRegionCodeValue(uint32_t value, const std::string& raw);
std::string AnatomicRegionCodingScheme(uint32_t value);
std::string AnatomicRegionCodeMeaning(uint32_t value);

// Modifier items hold whatever was read or put into them.
struct AnatomicModifier
{
  static std::string CodeValue(uint32_t) { return std::string(); }
  static std::string CodingScheme(uint32_t) { return std::string(); }
  static std::string CodeMeaning(uint32_t) { return std::string(); }
};

} // namespace VemraDental::DataModule
