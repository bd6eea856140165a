#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velor::setup {

// The display text of a language code (native name and English name), UTF-8; false for a code
// without one.
bool GetLanguageDisplayName(const std::string& code, std::string& display);

// Where the message catalogs of each language are looked for: "<folder>/<code>/<catalog>.mo",
// else "<folder>/<code>/LC_MESSAGES/<catalog>.mo", in every search folder.
class CatalogSearch
{
public:
  void SetCatalogNames(std::vector<std::string> names) { catalogNames_ = std::move(names); }
  const std::vector<std::string>& CatalogNames() const { return catalogNames_; }

  void ClearFolders() { folders_.clear(); }
  // A folder already listed is not added again.
  void AddFolder(const std::filesystem::path& folder);
  const std::vector<std::filesystem::path>& Folders() const { return folders_; }

  // Every catalog exists for the code.
  bool HasAllCatalogs(const std::string& code) const;
  // The code's catalogs, or those of its first two letters ("fr" for "fr_FR").
  bool HasCatalogs(const std::string& code) const;

private:
  bool Finds(const std::filesystem::path& relative) const;

  std::vector<std::string> catalogNames_;
  std::vector<std::filesystem::path> folders_;
};

// A language of the toolkit's database, as the list builder sees it.
struct LanguageCandidate
{
  std::string canonicalName; // "fr_FR"
  std::string description;   // the toolkit's own name of the language
  bool supported = false;    // the system can set a locale for it
};

struct AvailableLanguages
{
  std::vector<std::string> displayNames;
  std::vector<std::string> codes;
};

// The languages with a complete set of catalogs, each once, named by their display text (else
// the toolkit's description), "en" added when no English is listed, sorted by display text.
AvailableLanguages BuildLanguageList(const std::vector<LanguageCandidate>& candidates,
                                     const CatalogSearch& search);

// The first available code equal to the system language's canonical name or to its first two
// letters; "en" when none matches or the system language is unknown (empty) or too short.
std::string PreferredLanguageCode(const std::vector<std::string>& availableCodes,
                                  const std::string& systemCanonicalName);

} // namespace velor::setup
