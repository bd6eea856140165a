// The settings dialog on a virtual display: built non-modally, driven by events sent to its
// controls, checked against the registry file and the texts it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/notebook.h>

#include "platform/win32/Registry.h"
#include "setup/model/tests/SettingsRegistry.h"
#include "setup/ui/TwainSetupDlg.h"
#include "setup/ui/wxLocalisation.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"
#include "twain/imageprocessing/AcquiredImageProcessing.h"
#include "twain/imageprocessing/ModalityFilterTable.h"

namespace velor::setup {
namespace {

using velor::setup::testregistry::SetTypePano;
using velor::setup::testregistry::UserDword;
using velor::setup::testregistry::UserText;

namespace fs = std::filesystem;
using win32::RegistryRoot;

// The toolkit, started once for the program.
class ToolkitEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    // The dialog's texts are English unless a test selects a language.
    setenv("LANG", "C.UTF-8", 1);
    // Both variables take precedence over LANG, so if they stayed set the tests could not choose
    // the language through LANG alone.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // Static, because the toolkit may keep pointers to the arguments after SetUp has returned.
    static char name[] = "setup_gui_tests";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    // A plain wxApp, since the OnInit of TwainSetupApp would show the dialog modally and block the
    // tests. It is set before wxEntryStart so that the toolkit uses this instance.
    wxApp::SetInstance(new wxApp);
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
  }
  void TearDown() override
  {
    // Released while the toolkit is still running; wxEntryCleanup comes last because it deletes
    // the application object behind wxTheApp.
    wxLocalisation::Release();
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
};

// Registered during static initialisation, before the tests run. GoogleTest owns the environment;
// the variable exists only to make the call happen.
const auto* const kToolkit = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

// Errors the toolkit would show in a box are collected instead.
class LogRecorder : public wxLog
{
public:
  std::vector<std::string> messages;

protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
  {
    // Graver levels have lower numbers, so this keeps errors and warnings and drops plain messages
    // and information.
    if (level <= wxLOG_Warning)
      messages.push_back(text.utf8_string());
  }
};

// Shows a dialog without a modal loop for as long as the scope lasts. Destroy is used instead of
// delete because the toolkit may put off deleting a top-level window until its pending events are
// handled.
struct Dialog
{
  Dialog() : dialog(new TwainSetupDlg(nullptr)) { dialog->Show(); }
  ~Dialog() { dialog->Destroy(); }
  TwainSetupDlg* operator->() const { return dialog; }
  TwainSetupDlg* dialog;
};

// Changing a check box from code sends no event, so the box is flipped first and the event of a
// real click is built by hand. The handlers read IsChecked from the event, which is why it carries
// the new state. ProcessEvent returns after the handler has run, so the registry can be checked on
// the next line.
void Click(wxCheckBox* box)
{
  box->SetValue(!box->GetValue());
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(box->GetValue() ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

void Click(wxButton* button)
{
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// The list is set first because a handler without a refresh leaves it as it is. The index goes
// into the event too, since the handlers take it from there and not from the list.
void Choose(wxComboBox* list, int selection)
{
  list->SetSelection(selection);
  wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
  event.SetEventObject(list);
  event.SetInt(selection);
  list->GetEventHandler()->ProcessEvent(event);
}

TEST(TwainSetupDialog, FirstStart)
{
  testing::TempSystemRoot root;
  Dialog dialog;
  EXPECT_EQ(dialog->GetTitle(), "VEMRA Twain driver - configuration program");
  EXPECT_EQ(dialog->notebook->GetPageCount(), 5u);
  EXPECT_EQ(dialog->notebook->GetSelection(), 0);
  const std::vector<std::string> pages = {"General", "Zep", "PANO", "CEPH", "CR"};
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(dialog->notebook->GetPageText(i), pages[i]);

  EXPECT_TRUE(dialog->check8Bit->GetValue());
  EXPECT_FALSE(dialog->check16Bit->GetValue());
  EXPECT_EQ(dialog->zepContrast->GetValue(), "Endo");
  EXPECT_EQ(dialog->panoContrast->GetValue(), "Linear");
  EXPECT_EQ(dialog->cephContrast->GetValue(), "Linear");
  EXPECT_EQ(dialog->crIntraoral->GetValue(), "Endo");
  EXPECT_EQ(dialog->crPanoramic->GetValue(), "Linear");
  EXPECT_EQ(dialog->crCephalometric->GetValue(), "Linear");
  EXPECT_FALSE(dialog->panoPreview->IsEnabled());
  EXPECT_FALSE(dialog->panoPreview->GetValue());
  EXPECT_FALSE(dialog->panoPort->IsEnabled());
  // The "e" is not an entry of the list but free text, shown when no unit is registered. The CEPH
  // list shows it too while staying enabled.
  EXPECT_EQ(dialog->panoPort->GetValue(), "e");
  EXPECT_TRUE(dialog->cephPort->IsEnabled());
  EXPECT_EQ(dialog->cephPort->GetValue(), "e");
  EXPECT_FALSE(fs::exists(win32::RegistryHivePath(RegistryRoot::CurrentUser)))
      << "nothing is written until the user acts";
}

TEST(TwainSetupDialog, PanoramicUnitTypes)
{
  struct Case
  {
    const char* typePano; // nullptr: no unit registered
    bool preview;
    bool panoPort;
  };
  for (const Case& c : std::vector<Case>{{"14", false, true},
                                         {"20", false, false},
                                         {"7", true, true},
                                         {"", true, true}, // stored but empty: unit 0
                                         {nullptr, false, false}}) {
    // Each case gets a fresh root, so the type stored for one cannot turn the later "missing" case
    // into a registered unit. It is declared before the dialog because the dialog reads the
    // registry while it is constructed.
    testing::TempSystemRoot root;
    if (c.typePano)
      SetTypePano(c.typePano);
    Dialog dialog;
    const std::string label = c.typePano ? c.typePano : "missing";
    EXPECT_EQ(dialog->panoPreview->IsEnabled(), c.preview) << label;
    EXPECT_EQ(dialog->panoPort->IsEnabled(), c.panoPort) << label;
    EXPECT_TRUE(dialog->cephPort->IsEnabled()) << label;
    // No port is stored, so a list that allows a choice shows entry 0, "PCI", and otherwise the
    // "e".
    EXPECT_EQ(dialog->panoPort->GetValue(), c.panoPort ? "PCI" : "e") << label;
  }
}

TEST(TwainSetupDialog, EachChangeIsInTheRegistryAtOnce)
{
  testing::TempSystemRoot root;
  // Type 7 enables the preview box and the port list, as on a machine where the user could reach
  // all the controls used below.
  SetTypePano("7");
  Dialog dialog;

  Click(dialog->check16Bit);
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 16u);
  EXPECT_FALSE(dialog->check8Bit->GetValue());
  // The second click clears the 16 bit box, which must write 8 and tick the other box.
  Click(dialog->check16Bit);
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 8u);
  EXPECT_TRUE(dialog->check8Bit->GetValue());
  Click(dialog->check8Bit); // clearing 8 ticks 16
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 16u);
  EXPECT_TRUE(dialog->check16Bit->GetValue());
  Click(dialog->generalDefaults);
  EXPECT_EQ(UserDword("Solvex", "TwainBitsPerPixel"), 8u);
  EXPECT_TRUE(dialog->check8Bit->GetValue());
  EXPECT_FALSE(dialog->check16Bit->GetValue());

  Choose(dialog->zepContrast, 2);
  EXPECT_EQ(UserDword("Solvex\\ZEP\\Filter", "Contrast"), 2u);
  Click(dialog->zepDefaults);
  EXPECT_EQ(UserDword("Solvex\\ZEP\\Filter", "Contrast"), 1u);
  EXPECT_EQ(dialog->zepContrast->GetValue(), "Endo");

  Choose(dialog->panoContrast, 1);
  EXPECT_EQ(UserDword("Solvex\\PANO\\Filter", "Contrast"), 1u);
  Click(dialog->panoPreview);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "WithPreview"), "1");
  Click(dialog->panoPreview);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "WithPreview"), "0");

  // A choice on the CEPH page has to show on the PANO page as well. Index 3 is the entry "3",
  // because "PCI" takes 0.
  Choose(dialog->cephPort, 3);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "COM"), "3");
  EXPECT_EQ(dialog->panoPort->GetValue(), "3");
  Choose(dialog->panoPort, 0);
  EXPECT_EQ(UserText("SOLVEX\\PANO", "COM"), "0");
  EXPECT_EQ(dialog->cephPort->GetValue(), "PCI");

  Click(dialog->panoDefaults);
  EXPECT_EQ(UserDword("Solvex\\PANO\\Filter", "Contrast"), 2u);
  // The list stood at 1, so this text shows that the button refreshed the form as well as the
  // registry. The default is 2 and not the "Linear" of a first start.
  EXPECT_EQ(dialog->panoContrast->GetValue(), "Strong contrast");
  EXPECT_EQ(UserText("SOLVEX\\PANO", "WithPreview"), "0");

  Choose(dialog->cephContrast, 3);
  EXPECT_EQ(UserDword("Solvex\\CEPH\\Filter", "Contrast"), 3u);
  Click(dialog->cephDefaults);
  EXPECT_EQ(UserDword("Solvex\\CEPH\\Filter", "Contrast"), 2u);
  EXPECT_EQ(dialog->cephContrast->GetValue(), "Bone density");

  Choose(dialog->crIntraoral, 0);
  Choose(dialog->crPanoramic, 1);
  Choose(dialog->crCephalometric, 3);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRIO"), 0u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRPANO"), 1u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRCEPH"), 3u);
  Click(dialog->crDefaults);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRIO"), 1u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRCEPH"), 2u);
  EXPECT_EQ(UserDword("Solvex\\VemraDent\\Filter", "CRPANO"), 2u);
  // The texts confirm the refresh for the CR lists: 1 is "Endo" here, while 2 is "Bone density" in
  // one list and "Strong contrast" in the other.
  EXPECT_EQ(dialog->crIntraoral->GetValue(), "Endo");
  EXPECT_EQ(dialog->crCephalometric->GetValue(), "Bone density");
  EXPECT_EQ(dialog->crPanoramic->GetValue(), "Strong contrast");
}

// What the dialog writes is what the data source reads at its next image: a CR panoramic plate
// (modality code 31) gets the filter of the chosen contrast.
TEST(TwainSetupDialog, TheDataSourceFollowsTheDialog)
{
  testing::TempSystemRoot root;
  const twain::ModalityFilterRow* crPanoramic = twain::FindModalityRow(31);
  ASSERT_NE(crPanoramic, nullptr);
  // No list entry has the value -1, so the comparison in the loop proves that SelectedFilterId
  // filled in the stored selection.
  int32_t value = -1;
  Dialog dialog;
  EXPECT_EQ(twain::SelectedFilterId(*crPanoramic, value), 20022) << "first start: linear";
  struct Case
  {
    int selection;
    int32_t filter;
  };
  // The expected filter is 20022 plus the selection, so 2 gives 20024. Selection 0 comes last,
  // which tests "Linear" as a written choice and not as the missing value of a first start.
  for (const Case& c : std::vector<Case>{{1, 20023}, {2, 20024}, {0, 20022}}) {
    Choose(dialog->crPanoramic, c.selection);
    // Asked again while the dialog is still open: the choice must take effect without closing it.
    EXPECT_EQ(twain::SelectedFilterId(*crPanoramic, value), c.filter) << c.selection;
    EXPECT_EQ(value, c.selection);
  }
}

// A folder laid out as beside the program: languages/<code>/<catalog>.mo.
fs::path CatalogFolder(const testing::TempSystemRoot& root, bool withToolkitCatalog)
{
  // Returns the folder above "languages", which is what Init expects as its first argument.
  // Without the toolkit's catalog the French set is incomplete, which the fallback test needs.
  const fs::path base = root.Path() / "program";
  const fs::path fr = base / "languages" / "fr";
  // The folders must exist first, since copy_file creates none and throws when it fails.
  fs::create_directories(fr);
  fs::copy_file(fs::path(SETUP_CATALOG_DIR) / "fr" / "TwainDriverSetup.mo",
                fr / "TwainDriverSetup.mo");
  if (withToolkitCatalog)
    fs::copy_file(fs::path(SETUP_CATALOG_DIR) / "fr" / "wxstd.mo", fr / "wxstd.mo");
  return base;
}

bool FrenchLocaleInstalled()
{
  const testing::ProgramResult locales = testing::RunProgram({"locale", "-a"});
  // The command lists the locale as "fr_FR.utf8", although LANG is set with the spelling
  // "fr_FR.UTF-8".
  return locales.output.find("fr_FR.utf8") != std::string::npos;
}

TEST(TwainSetupDialog, FrenchCatalogsGiveFrenchTexts)
{
  if (!FrenchLocaleInstalled())
    GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed (scripts/install-deps generates it)";
  testing::TempSystemRoot root;
  const fs::path base = CatalogFolder(root, true);
  // LANG has to be French before Init, which picks the language.
  setenv("LANG", "fr_FR.UTF-8", 1);
  wxLocalisation& localisation = wxLocalisation::Get();
  localisation.Init(base.string(), {"TwainDriverSetup", "wxstd"}, "languages");
  EXPECT_EQ(localisation.GetCurrentLanguageCode().substr(0, 2), "fr");
  // English and the French variants the system supports (each finds the "fr" catalogs).
  const std::vector<std::string>& codes = localisation.LanguageCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), "en"), codes.end());
  for (const std::string& code : codes)
    EXPECT_TRUE(code == "en" || code.substr(0, 2) == "fr") << code;
  {
    // Constructed after Init because the texts are translated while the controls are built. The
    // inner scope ends the dialog's use before the catalogs are released.
    Dialog dialog;
    EXPECT_EQ(dialog->notebook->GetPageText(0), wxString::FromUTF8("Général"));
    EXPECT_EQ(dialog->check8Bit->GetLabel(), "Images 8 bits");
    EXPECT_EQ(dialog->GetTitle(), "Pilote Twain VEMRA - programme de configuration");
    EXPECT_EQ(dialog->notebook->GetPageText(2), "PANO"); // not in the catalog: as written

    // A look at the dialog for people: a screenshot of the virtual display.
    dialog->Raise();
    dialog->Update();
    // No main loop runs in the tests, so the pending paint events are handled here; otherwise the
    // picture could be taken before the dialog is drawn.
    for (int i = 0; i < 20; ++i)
      wxTheApp->Yield(true);
    const fs::path shot = fs::path(VELOR_BINARY_DIR) / "artefacts" / "TwainConfigurator.png";
    fs::create_directories(shot.parent_path());
    EXPECT_TRUE(testing::RunProgram({"import", "-window", "root", shot.string()}).Succeeded());
    // The size only shows that a picture was written; what it contains is not compared.
    EXPECT_GT(fs::file_size(shot), 1000u);
  }
  // Returns to the English state that SetUp established, on which the texts expected by other
  // tests depend.
  wxLocalisation::Release();
  setenv("LANG", "C.UTF-8", 1);
}

TEST(TwainSetupDialog, AnIncompleteLanguageFallsBackToEnglishWithoutAnyBox)
{
  testing::TempSystemRoot root;
  const fs::path base = CatalogFolder(root, false);
  setenv("LANG", "fr_FR.UTF-8", 1);
  auto* recorder = new LogRecorder;
  // SetActiveTarget does not take ownership: the old target is kept to be put back, and the test
  // deletes the recorder itself.
  wxLog* previous = wxLog::SetActiveTarget(recorder);
  wxLocalisation& localisation = wxLocalisation::Get();
  localisation.Init(base.string(), {"TwainDriverSetup", "wxstd"}, "languages");
  // French is not offered although LANG asks for it and one of its two catalogs is there; a
  // language needs both.
  EXPECT_EQ(localisation.LanguageCodes(), std::vector<std::string>{"en"});
  {
    Dialog dialog;
    EXPECT_EQ(dialog->notebook->GetPageText(0), "General");
    EXPECT_EQ(dialog->check8Bit->GetLabel(), "8 bit images");
  }
  wxLocalisation::Release();
  // Hands over messages that the toolkit may still be holding back, so the check below sees them
  // all.
  wxLog::FlushActive();
  // The front() is evaluated only when the check fails, and then the list has at least one
  // message.
  EXPECT_TRUE(recorder->messages.empty()) << recorder->messages.front();
  // The recorder must stop being the active target before it is deleted, or the next log message
  // would go through a dangling pointer.
  wxLog::SetActiveTarget(previous);
  delete recorder;
  setenv("LANG", "C.UTF-8", 1);
}

} // namespace
} // namespace velor::setup
