/*
 * Finds which languages have a complete set of message catalogs on disk and turns them into a
 * sorted list for selection. A CatalogSearch is first given catalog names and folders;
 * BuildLanguageList then filters the candidates through it and names each one from the table here
 * or from the candidate's description. PreferredLanguageCode picks the initial code from such a
 * list. Display text and codes travel as two parallel vectors, so an index into one is valid for
 * the other.
 */
#include "setup/model/LanguageCatalogs.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace velor::setup {

namespace {

struct DisplayName
{
  const char* code;
  const char* display;
};

constexpr DisplayName kDisplayNames[] = {
    {"en", "English"},
    {"zh_CN", "中文 (Simplified chinese)"},
    {"cs_CZ", "Čeština (Czech)"},
    {"de_DE", "Deutsch (German)"},
    {"da_DK", "Dansk (Danish)"},
    {"es_ES", "Español (Spanish)"},
    {"fi_FI", "Suomi (Finnish)"},
    {"fr_FR", "Français (French)"},
    {"en_GB", "English (U.K)"},
    {"el_GR", "ελληνική (Greek)"},
    {"he_IL", "עברית\u200F (Hebrew)"},
    {"hr_HR", "Hrvatski (Croatian)"},
    {"hu_HU", "Magyar (Hungarian)"},
    {"it_IT", "Italiano (Italian)"},
    {"ja_JP", "日本語 (Japanese)"},
    {"ko_KR", "한국어 (Korean)"},
    {"lt_LT", "Lietuvių (Lithuanian)"},
    {"nl_NL", "Nederlands (Dutch)"},
    {"nn_NO", "Norsk (Norwegian)"},
    {"pl_PL", "Polski (Polish)"},
    {"pt_PT", "Português (Portuguese)"},
    {"ru_RU", "русский (Russian)"},
    {"ar_SA", "العربية\u200F (Saudi Arabic)"},
    {"sv_SE", "Svenska (Swedish)"},
    {"sl_SI", "Slovenščina (Slovenian)"},
    {"tr_TR", "Türkçe (Turkish)"},
    {"zh_TW", "台語 (Traditional chinese)"},
    {"en_US", "English (U.S)"},
};

} // namespace

// On false, display is left untouched.
bool GetLanguageDisplayName(const std::string& code, std::string& display)
{
  for (const DisplayName& entry : kDisplayNames) {
    if (code == entry.code) {
      display = entry.display;
      return true;
    }
  }
  return false;
}

void CatalogSearch::AddFolder(const std::filesystem::path& folder)
{
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
    folders_.push_back(folder);
}

bool CatalogSearch::Finds(const std::filesystem::path& relative) const
{
  // The overload with an error code does not throw, so a missing or unreadable folder simply
  // counts as not found.
  std::error_code error;
  return std::any_of(folders_.begin(), folders_.end(), [&](const std::filesystem::path& folder) {
    return std::filesystem::is_regular_file(folder / relative, error);
  });
}

bool CatalogSearch::HasAllCatalogs(const std::string& code) const
{
  // Each catalog is looked up on its own, so a set may be spread over several folders and both
  // layouts. With no catalog names set, all_of is true for any code.
  return std::all_of(catalogNames_.begin(), catalogNames_.end(), [&](const std::string& name) {
    const std::string file = name + ".mo";
    return Finds(std::filesystem::path(code) / file) ||
           Finds(std::filesystem::path(code) / "LC_MESSAGES" / file);
  });
}

bool CatalogSearch::HasCatalogs(const std::string& code) const
{
  if (HasAllCatalogs(code))
    return true;
  // The short code needs a full set of its own: one catalog under "fr_FR" and the other under "fr"
  // do not add up.
  return code.size() >= 2 && HasAllCatalogs(code.substr(0, 2));
}

AvailableLanguages BuildLanguageList(const std::vector<LanguageCandidate>& candidates,
                                     const CatalogSearch& search)
{
  std::vector<std::pair<std::string, std::string>> listed; // display, code
  bool hasEnglish = false;
  for (const LanguageCandidate& candidate : candidates) {
    const std::string& name = candidate.canonicalName;
    if (!candidate.supported || name.size() < 2)
      continue;
    // Tested before HasCatalogs, which spares the file lookups for a repeated name.
    const bool already = std::any_of(listed.begin(), listed.end(),
                                     [&](const auto& entry) { return entry.second == name; });
    if (already || !search.HasCatalogs(name))
      continue;
    std::string display;
    if (!GetLanguageDisplayName(name, display))
      display = candidate.description;
    if (display.empty())
      continue;
    // Any English variant, such as "en_GB", suppresses the plain "en" entry added below. The size
    // check above guarantees the two characters.
    hasEnglish = hasEnglish || name.compare(0, 2, "en") == 0;
    listed.emplace_back(std::move(display), name);
  }
  if (!hasEnglish)
    listed.emplace_back("English", "en");
  // Compares UTF-8 bytes, not by locale: "Čeština" begins with a byte above ASCII and so sorts
  // after "Türkçe". Equal texts keep the candidates' order.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  AvailableLanguages languages;
  for (auto& [display, code] : listed) {
    languages.displayNames.push_back(std::move(display));
    languages.codes.push_back(std::move(code));
  }
  return languages;
}

std::string PreferredLanguageCode(const std::vector<std::string>& availableCodes,
                                  const std::string& systemCanonicalName)
{
  if (systemCanonicalName.size() < 2)
    return "en";
  const std::string shortName = systemCanonicalName.substr(0, 2);
  // List order decides, not the closer match: with "fr" ahead of "fr_FR", the system language
  // "fr_FR" yields "fr".
  for (const std::string& code : availableCodes) {
    if (code == systemCanonicalName || code == shortName)
      return code;
  }
  return "en";
}

} // namespace velor::setup
