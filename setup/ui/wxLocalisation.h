#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup/model/LanguageCatalogs.h"

class wxLocale;

namespace velor::setup {

// Chooses the language of the settings program and loads its message catalogs through the
// toolkit's locale: the languages offered are those with every catalog in a "languages" folder
// beside the program or the working folder; the system's language is selected when offered.
class wxLocalisation
{
public:
  static wxLocalisation& Get();
  // Deletes the instance and with it the current locale.
  static void Release();

  virtual ~wxLocalisation();

  void Init(const std::string& baseFolder, const std::vector<std::string>& catalogNames,
            const std::string& subFolder);
  bool SelectLanguage(const std::string& code);

  std::string GetCurrentLanguageCode() const;
  std::string GetPreferredLanguageCode() const;
  static bool GetLanguageDisplayName(const std::string& code, std::string& display)
  {
    return velor::setup::GetLanguageDisplayName(code, display);
  }

  const std::vector<std::string>& LanguageDisplayNames() const { return languages_.displayNames; }
  const std::vector<std::string>& LanguageCodes() const { return languages_.codes; }

private:
  wxLocalisation() = default;

  void BuildLanguageList();
  bool SetLanguage(int language);

  CatalogSearch search_;
  std::string subFolder_ = "languages";
  AvailableLanguages languages_;
  std::unique_ptr<wxLocale> locale_;
};

} // namespace velor::setup
