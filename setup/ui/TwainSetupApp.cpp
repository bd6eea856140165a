#include "setup/ui/TwainSetupApp.h"

#include <filesystem>
#include <string>
#include <vector>

#include <wx/stdpaths.h>

#include "setup/ui/TwainSetupDlg.h"
#include "setup/ui/wxLocalisation.h"

namespace velor::setup {

bool TwainSetupApp::OnInit()
{
  const std::vector<std::string> catalogs = {"TwainDriverSetup", "wxstd"};
  const std::filesystem::path program(wxStandardPaths::Get().GetExecutablePath().utf8_string());
  wxLocalisation::Get().Init(program.parent_path().string(), catalogs, "languages");
  // The toolkit's locale set by the language selection already governs this thread; there is no
  // separate thread locale to set here.

  {
    TwainSetupDlg dialog(nullptr);
    dialog.ShowModal();
  }
  wxLocalisation::Release();
  return false;
}

} // namespace velor::setup
