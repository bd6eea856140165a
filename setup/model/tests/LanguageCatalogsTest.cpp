#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "setup/model/LanguageCatalogs.h"
#include "testing/TempSystemRoot.h"

namespace velor::setup {
namespace {

namespace fs = std::filesystem;

// A language needs both files to count as complete, which lets a test leave one out.
const std::vector<std::string> kCatalogs = {"TwainDriverSetup", "wxstd"};

// The content is irrelevant: the search asks only whether a regular file exists.
void Touch(const fs::path& file)
{
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "mo";
}

CatalogSearch SearchIn(const std::vector<fs::path>& folders)
{
  CatalogSearch search;
  search.SetCatalogNames(kCatalogs);
  for (const fs::path& folder : folders)
    search.AddFolder(folder);
  return search;
}

TEST(LanguageCatalogs, ALanguageCountsOnlyWithEveryCatalog)
{
  testing::TempSystemRoot root;
  const fs::path program = root.Path() / "program" / "languages";
  const fs::path working = root.Path() / "working" / "languages";
  Touch(program / "fr" / "TwainDriverSetup.mo");
  Touch(program / "fr" / "wxstd.mo");
  Touch(program / "de" / "TwainDriverSetup.mo"); // wxstd missing
  Touch(program / "it_IT" / "LC_MESSAGES" / "TwainDriverSetup.mo");
  Touch(working / "it_IT" / "wxstd.mo"); // the other one, elsewhere
  Touch(working / "es" / "LC_MESSAGES" / "TwainDriverSetup.mo");
  Touch(working / "es" / "LC_MESSAGES" / "wxstd.mo");

  // "it_IT" is complete although one catalog lies in LC_MESSAGES of the first folder and the other
  // directly below the code in the second.
  const CatalogSearch search = SearchIn({program, working});
  struct Case
  {
    const char* code;
    bool has;
  };
  // Lookup shortens a code but does not lengthen it: "fr_CA" succeeds through "fr", while "it"
  // fails although "it_IT" exists. "f" is too short to be shortened.
  for (const Case& c : std::vector<Case>{{"fr", true},
                                         {"fr_FR", true}, // through its first two letters
                                         {"fr_CA", true},
                                         {"de_DE", false},
                                         {"it_IT", true},
                                         {"it", false},
                                         {"es_ES", true},
                                         {"en", false},
                                         {"f", false}}) {
    EXPECT_EQ(search.HasCatalogs(c.code), c.has) << c.code;
  }
}

TEST(LanguageCatalogs, SearchFoldersHoldNoDuplicates)
{
  // These folders need not exist, since adding compares paths without looking at the disk. The
  // first occurrence keeps its place.
  CatalogSearch search = SearchIn({"/a/languages", "/b/languages", "/a/languages"});
  EXPECT_EQ(search.Folders(), (std::vector<fs::path>{"/a/languages", "/b/languages"}));
}

TEST(LanguageCatalogs, TheListHoldsCompleteLanguagesSortedByDisplayText)
{
  testing::TempSystemRoot root;
  const fs::path folder = root.Path() / "languages";
  // "zz" stands for a language with catalogs but no entry in the display table, so its name must
  // come from the candidate's description.
  for (const char* code : {"fr", "de", "zz"}) {
    Touch(folder / code / "TwainDriverSetup.mo");
    Touch(folder / code / "wxstd.mo");
  }
  const CatalogSearch search = SearchIn({folder});
  // Traced: the second "fr_FR" is a repeat, "de_DE" has catalogs but is not supported, "it_IT" has
  // no catalogs and "x" is too short. That leaves "fr_FR" and "zz_ZZ", and "en" is added because
  // no English was listed.
  const std::vector<LanguageCandidate> candidates = {
      {"fr_FR", "French", true}, {"fr_FR", "French again", true}, {"de_DE", "German", false},
      {"zz_ZZ", "Zedish", true}, {"it_IT", "Italian", true},      {"x", "Too short", true},
  };
  const AvailableLanguages list = BuildLanguageList(candidates, search);
  EXPECT_EQ(list.codes, (std::vector<std::string>{"en", "fr_FR", "zz_ZZ"}));
  EXPECT_EQ(list.displayNames,
            (std::vector<std::string>{"English", "Français (French)", "Zedish"}));

  // With no catalogs at all the list still holds English, so it is not empty.
  const AvailableLanguages none = BuildLanguageList(candidates, SearchIn({root.Path() / "no"}));
  EXPECT_EQ(none.codes, std::vector<std::string>{"en"});
  EXPECT_EQ(none.displayNames, std::vector<std::string>{"English"});
}

TEST(LanguageCatalogs, PreferredCode)
{
  // "fr_FR" matches through its short form, but "pt_PT" matches neither "pt_BR" nor any plain
  // "pt", so it falls back to "en".
  const std::vector<std::string> available = {"en", "fr", "pt_BR"};
  struct Case
  {
    const char* system;
    const char* preferred;
  };
  for (const Case& c : std::vector<Case>{{"fr_FR", "fr"},
                                         {"pt_BR", "pt_BR"},
                                         {"pt_PT", "en"},
                                         {"de_DE", "en"},
                                         {"", "en"},
                                         {"f", "en"}}) {
    EXPECT_EQ(PreferredLanguageCode(available, c.system), c.preferred) << c.system;
  }
}

TEST(LanguageCatalogs, DisplayNames)
{
  std::string display;
  ASSERT_TRUE(GetLanguageDisplayName("he_IL", display));
  // The invisible direction mark is part of the expected text; dropping it makes the comparison
  // fail.
  EXPECT_EQ(display, "עברית\u200F (Hebrew)");
  ASSERT_TRUE(GetLanguageDisplayName("zh_TW", display));
  EXPECT_EQ(display, "台語 (Traditional chinese)");
  // The table is not searched by short form, unlike the catalogs: "fr" has no entry, only "fr_FR".
  EXPECT_FALSE(GetLanguageDisplayName("fr", display));
}

} // namespace
} // namespace velor::setup
