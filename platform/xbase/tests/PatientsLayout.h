#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/xbase/FieldDescriptor.h"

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

inline std::vector<TagDescriptor> PatientTags()
{
  return {
      {"CRITERE_EX", "EXTNUM", ".NOT. DELETED()", true},
      {"CRITERE_NO", "NOM+PRENOM", ".NOT. DELETED()", false},
      {"CRITERE_NU", "NUMERO", ".NOT. DELETED() .AND. SUBSTR(NUMERO,2,1)<'A'", true},
  };
}

// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
  TempFolder()
  {
    char pattern[] = "/tmp/velor-xbase-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder()
  {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

} // namespace xbase::test
