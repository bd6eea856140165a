#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xbase/FieldDescriptor.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace xbase::test {

// The patient table of the older practice software: 15 fields and three tags.
inline std::vector<FieldDescriptor> PatientFields()
{
  return {
      {"NUMERO", 'C', 8},    {"NOM", 'C', 40},   {"PRENOM", 'C', 30}, {"NOMKJ", 'C', 16},
      {"PRENOMKJ", 'C', 16}, {"DATE", 'D', 8},   {"SECU", 'C', 31},   {"RUE", 'C', 32},
      {"CODE", 'C', 10},     {"VILLE", 'C', 25}, {"TEL1", 'C', 20},   {"TEL2", 'C', 20},
      {"INFO", 'M', 10},     {"PHOTO", 'C', 1},  {"EXTNUM", 'C', 16},
  };
}

// The layout as tests/oracle/dbf_facts.py prints it for a table made of PatientFields: the
// version byte (dBase III with memo), then one line per field (name, type, length, decimals).
inline const std::vector<std::string>& PatientLayoutFacts()
{
  static const std::vector<std::string> facts = {
      "VERSION 131",        "FIELD NUMERO C 8 0",    "FIELD NOM C 40 0",   "FIELD PRENOM C 30 0",
      "FIELD NOMKJ C 16 0", "FIELD PRENOMKJ C 16 0", "FIELD DATE D 8 0",   "FIELD SECU C 31 0",
      "FIELD RUE C 32 0",   "FIELD CODE C 10 0",     "FIELD VILLE C 25 0", "FIELD TEL1 C 20 0",
      "FIELD TEL2 C 20 0",  "FIELD INFO M 10 0",     "FIELD PHOTO C 1 0",  "FIELD EXTNUM C 16 0",
  };
  return facts;
}

// What dbf_facts.py prints for the table file at path, one line an element; the program's
// result is left in result.
inline std::vector<std::string> DbfFacts(const std::string& path,
                                         velor::testing::ProgramResult& result)
{
  result = velor::testing::RunPython(std::string(VELOR_SOURCE_DIR) +
                                         "/platform/xbase/tests/oracle/dbf_facts.py",
                                     {path}, velor::testing::ProgramOptions().SeparateErrors());
  std::vector<std::string> lines;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

inline std::vector<TagDescriptor> PatientTags()
{
  return {
      {"CRITERE_EX", "EXTNUM", ".NOT. DELETED()", true},
      {"CRITERE_NO", "NOM+PRENOM", ".NOT. DELETED()", false},
      {"CRITERE_NU", "NUMERO", ".NOT. DELETED() .AND. SUBSTR(NUMERO,2,1)<'A'", true},
  };
}

// A fresh folder per test, removed afterwards.
using TempFolder = velor::testing::TempSystemRoot;

} // namespace xbase::test
