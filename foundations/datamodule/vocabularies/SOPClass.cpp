/*
 * Translates between SOP class numbers and DICOM UIDs through one compile-time table, expanded
 * from the same row list as the enumerators. A number finds its row by array index, while a UID
 * goes through a map filled from that table, so a new row reaches both directions at once. Names
 * and the image flag come from the row as well.
 */
#include "foundations/datamodule/vocabularies/SOPClass.h"

#include "foundations/datamodule/vocabularies/CodeMapping.h"

#include <iterator>
#include <map>

namespace VemraDental::DataModule {

namespace {

#define VELOR_SOP_CLASS_TABLE_ROW(name, value, uid, text, image) {SOPClass::name, uid, text, image},
// Lookups index this array by enumerator, so each row's position must equal its value.
constexpr SOPClassRow Rows[] = {VELOR_SOP_CLASS_ROWS(VELOR_SOP_CLASS_TABLE_ROW)};
#undef VELOR_SOP_CLASS_TABLE_ROW

constexpr int32_t RowCount = static_cast<int32_t>(std::size(Rows));

bool IsKnown(SOPClass::Enum value)
{
  // The strict lower bound leaves out Unknown, so that its raw text is kept.
  return value > SOPClass::Unknown && value < RowCount;
}

// Built once, on first use.
const std::map<std::string, SOPClass::Enum>& UidMap()
{
  static const std::map<std::string, SOPClass::Enum> map = [] {
    std::map<std::string, SOPClass::Enum> built;
    for (const SOPClassRow& row : Rows)
      InsertCodeMapping(built, row.uid, row.value);
    return built;
  }();
  return map;
}

} // namespace

const SOPClassRow& SOPClassEntry(SOPClass::Enum value)
{
  if (value < 0 || value >= RowCount)
    return Rows[0];
  return Rows[value];
}

std::string SOPClassToUID(SOPClass::Enum value, const std::string& raw)
{
  return IsKnown(value) ? Rows[value].uid : raw;
}

std::string SOPClassName(SOPClass::Enum value)
{
  return SOPClassEntry(value).name;
}

SOPClass::Enum SOPClassFromUID(const std::string& uid)
{
  SOPClass::Enum result = SOPClass::Unknown;
  LookupCodeMapping(UidMap(), uid, result);
  return result;
}

bool IsNonImageSOPClass(SOPClass::Enum value)
{
  return !SOPClassEntry(value).image;
}

SOPClass::Enum SOPClassForModality(Modality::Enum modality)
{
  switch (modality) {
  case Modality::CR:
    return SOPClass::ComputedRadiographyImageStorage;
  case Modality::CT:
    return SOPClass::CTImageStorage;
  case Modality::MR:
    return SOPClass::MRImageStorage;
  case Modality::NM:
    return SOPClass::NuclearMedicineImageStorage;
  case Modality::US:
    return SOPClass::UltrasoundImageStorage;
  case Modality::OT:
    return SOPClass::SecondaryCaptureImageStorage;
  case Modality::XA:
    return SOPClass::XRayAngiographicImageStorage;
  default:
    // Modalities without a case above share this class.
    return SOPClass::UnknownImageStorage;
  }
}

} // namespace VemraDental::DataModule
