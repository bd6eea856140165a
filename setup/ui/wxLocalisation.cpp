#include "setup/ui/wxLocalisation.h"

#include <filesystem>

#include <wx/intl.h>
#include <wx/log.h>

namespace velor::setup {

namespace {

std::unique_ptr<wxLocalisation>& Instance()
{
  static std::unique_ptr<wxLocalisation> instance;
  return instance;
}

// The canonical name of the system's language, empty when the toolkit does not know it.
std::string SystemLanguageName()
{
  const int language = wxLocale::GetSystemLanguage();
  const wxLanguageInfo* info =
      language == wxLANGUAGE_UNKNOWN ? nullptr : wxLocale::GetLanguageInfo(language);
  return info ? info->CanonicalName.utf8_string() : std::string();
}

} // namespace

wxLocalisation& wxLocalisation::Get()
{
  std::unique_ptr<wxLocalisation>& instance = Instance();
  if (!instance)
    instance.reset(new wxLocalisation);
  return *instance;
}

void wxLocalisation::Release()
{
  Instance().reset();
}

wxLocalisation::~wxLocalisation() = default;

void wxLocalisation::Init(const std::string& baseFolder,
                          const std::vector<std::string>& catalogNames,
                          const std::string& subFolder)
{
  search_.SetCatalogNames(catalogNames);
  subFolder_ = subFolder;
  search_.ClearFolders();
  search_.AddFolder(std::filesystem::path(baseFolder) / subFolder_);
  std::error_code error;
  search_.AddFolder(std::filesystem::current_path(error) / subFolder_);

  BuildLanguageList();
  if (!locale_)
    SelectLanguage(GetPreferredLanguageCode());
  const std::string system = SystemLanguageName();
  if (!system.empty())
    SelectLanguage(system);
}

void wxLocalisation::BuildLanguageList()
{
  // Every language the toolkit describes; the checks of the list builder decide.
  std::vector<LanguageCandidate> candidates;
  wxLogNull quiet;
  for (int language = wxLANGUAGE_UNKNOWN; language < wxLANGUAGE_USER_DEFINED; ++language) {
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
    if (!info)
      continue;
    // Asking the system is slow; a language without catalogs is left out whatever it answers.
    std::string name = info->CanonicalName.utf8_string();
    const bool supported = search_.HasCatalogs(name) && wxLocale::IsAvailable(language);
    candidates.push_back({std::move(name), info->Description.utf8_string(), supported});
  }
  languages_ = velor::setup::BuildLanguageList(candidates, search_);
}

bool wxLocalisation::SelectLanguage(const std::string& code)
{
  const wxLanguageInfo* info = wxLocale::FindLanguageInfo(wxString::FromUTF8(code));
  const int language = info && search_.HasCatalogs(info->CanonicalName.utf8_string())
                           ? info->Language
                           : wxLocale::GetSystemLanguage();
  return SetLanguage(language);
}

bool wxLocalisation::SetLanguage(int language)
{
  locale_.reset();
  // A locale the system lacks must not raise the toolkit's error box: its messages are dropped.
  wxLogNull quiet;
  if (language == wxLANGUAGE_UNKNOWN || !wxLocale::IsAvailable(language))
    language = wxLANGUAGE_DEFAULT;
  locale_ = std::make_unique<wxLocale>();
  locale_->Init(language, wxLOCALE_LOAD_DEFAULT);
  // Catalogs only for a language that has all of them: half a translation stays English.
  if (search_.HasCatalogs(locale_->GetCanonicalName().utf8_string())) {
    for (const std::filesystem::path& folder : search_.Folders())
      wxLocale::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder.string()));
    for (const std::string& name : search_.CatalogNames())
      locale_->AddCatalog(wxString::FromUTF8(name));
  }
  return locale_->IsOk();
}

std::string wxLocalisation::GetCurrentLanguageCode() const
{
  if (!locale_)
    return GetPreferredLanguageCode();
  return locale_->GetCanonicalName().utf8_string();
}

std::string wxLocalisation::GetPreferredLanguageCode() const
{
  return PreferredLanguageCode(languages_.codes, SystemLanguageName());
}

} // namespace velor::setup
