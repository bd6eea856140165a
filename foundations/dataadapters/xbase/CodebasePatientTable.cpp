/*
 * Keeps the column layout of the patient table in one array and answers lookups by field number
 * from it, next to the tag definitions and the helper that pads seek keys. The lookups test the
 * number first, so a bad one gives a neutral answer and no access outside the array. Seek keys are
 * built from these widths, so a changed width changes the keys as well.
 */
#include "foundations/dataadapters/xbase/CodebasePatientTable.h"

#include <array>

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace velor::dataadapters {
namespace {

struct PatientFieldRow
{
  const char* name;
  char type;
  uint16_t width;
};

// Indexed by the field enum, so a row's place must equal its enum value: RUE is 7, CODE is 8. A
// row left out still compiles and leaves a null name in the last entry.
constexpr std::array<PatientFieldRow, PatientFieldCount> kPatientFields = {{
    {"NUMERO", 'C', 8},
    {"NOM", 'C', 40},
    {"PRENOM", 'C', 30},
    {"NOMKJ", 'C', 16},
    {"PRENOMKJ", 'C', 16},
    {"DATE", 'D', 8},
    {"SECU", 'C', 31},
    {"RUE", 'C', 32},
    {"CODE", 'C', 10},
    {"VILLE", 'C', 25},
    {"TEL1", 'C', 20},
    {"TEL2", 'C', 20},
    {"INFO", 'M', 10},
    {"PHOTO", 'C', 1},
    {"EXTNUM", 'C', 16},
}};

bool Known(int32_t field)
{
  return field >= 0 && field < PatientFieldCount;
}

} // namespace

const char* PatientFieldName(int32_t field)
{
  return Known(field) ? kPatientFields[static_cast<size_t>(field)].name : "";
}

char PatientFieldType(int32_t field)
{
  return Known(field) ? kPatientFields[static_cast<size_t>(field)].type : ' ';
}

int32_t PatientFieldWidth(int32_t field)
{
  return Known(field) ? kPatientFields[static_cast<size_t>(field)].width : 0;
}

std::vector<xbase::FieldDescriptor> PatientFieldTable()
{
  std::vector<xbase::FieldDescriptor> fields;
  for (const PatientFieldRow& row : kPatientFields)
    fields.push_back({row.name, row.type, row.width, 0, 0});
  return fields;
}

std::vector<xbase::TagDescriptor> PatientTagTable()
{
  // This condition keeps deleted records out of the tags, so a seek by tag meets live patients
  // only.
  const std::string live = ".NOT. DELETED()";
  return {
      {kTagExternalNumber, "EXTNUM", live, true},
      {kTagName, "NOM+PRENOM", live, false},
      {kTagInternalNumber, "NUMERO", live + " .AND. SUBSTR(NUMERO,2,1)<'A'", true},
  };
}

std::string PadToWidth(const std::string& text, int32_t width)
{
  const auto size = static_cast<int32_t>(text.size());
  return size >= width ? text : StringAppendChars(text, ' ', static_cast<size_t>(width - size));
}

} // namespace velor::dataadapters
