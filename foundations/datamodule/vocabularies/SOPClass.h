// The system's identifiers of DICOM SOP classes; rows, factories and controllers refer to a SOP
// class by these numbers, never by UID.
#pragma once

#include "foundations/datamodule/vocabularies/CodedVocabulary.h"
#include "foundations/datamodule/vocabularies/Modality.h"
#include "foundations/datamodule/vocabularies/SOPClassRows.inc"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

namespace SOPClass {
enum Enum : int32_t
{
  VELOR_SOP_CLASS_ROWS(VELOR_CODED_ENUMERATOR)
};
} // namespace SOPClass

struct SOPClassRow
{
  SOPClass::Enum value;
  const char* uid;
  const char* name;
  bool image;
};

// The row of a value; row 0 for values outside the table.
const SOPClassRow& SOPClassEntry(SOPClass::Enum value);
// Known values give their UID, the unknown value and values outside the table the raw text.
std::string SOPClassToUID(SOPClass::Enum value, const std::string& raw);
std::string SOPClassName(SOPClass::Enum value);
// Exact match on the whole text; 0 when unknown.
SOPClass::Enum SOPClassFromUID(const std::string& uid);
bool IsNonImageSOPClass(SOPClass::Enum value);
// The storage class assumed for a file of that modality that carries no SOP Class UID.
SOPClass::Enum SOPClassForModality(Modality::Enum modality);

template <>
struct CodedHolder<SOPClass::Enum>
{
  static constexpr SOPClass::Enum Default = SOPClass::Unknown;
  static constexpr SOPClass::Enum Unknown = SOPClass::Unknown;
  static std::string CodeText(SOPClass::Enum value, const std::string& raw)
  {
    return SOPClassToUID(value, raw);
  }
  static std::string Name(SOPClass::Enum value) { return SOPClassName(value); }
  static SOPClass::Enum Parse(const std::string& uid) { return SOPClassFromUID(uid); }
};

} // namespace VemraDental::DataModule
