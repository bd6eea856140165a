/*
 * Connects the form's controls to the settings model. Construction loads the settings and shows
 * them; after that each handler passes the user's change to settings_, which writes it, and
 * ShowSettings refreshes the whole form where other controls may have to follow. Setting controls
 * from code raises none of the events bound here, so a refresh does not call the handlers again.
 */
#include "setup/ui/TwainSetupDlg.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>

namespace velor::setup {

namespace {

// A list shows its entry, the text "e", or nothing for a value outside its entries.
void ShowSelection(wxComboBox* list, int32_t selection)
{
  if (selection == kShowsE) {
    // Deselecting first keeps an earlier entry from staying chosen behind the free text.
    list->SetSelection(wxNOT_FOUND);
    list->SetValue("e");
  } else if (selection >= 0 && static_cast<unsigned>(selection) < list->GetCount()) {
    list->SetSelection(selection);
  } else {
    // Stored contrasts are not clamped on loading, so a 7 for a list of three entries ends here.
    list->SetSelection(wxNOT_FOUND);
    list->SetValue(wxEmptyString);
  }
}

} // namespace

TwainSetupDlg::TwainSetupDlg(wxWindow* parent)
    : TwainSetupBaseDlg(parent), settings_(TwainSettings::Load())
{
  // The base constructor has already built the controls, and settings_ is loaded by now.
  ShowSettings();
}

void TwainSetupDlg::ShowSettings()
{
  check8Bit->SetValue(settings_.eightBit);
  check16Bit->SetValue(settings_.sixteenBit);
  ShowSelection(zepContrast, settings_.zepContrast);
  ShowSelection(panoContrast, settings_.panoContrast);
  ShowSelection(cephContrast, settings_.cephContrast);
  ShowSelection(crIntraoral, settings_.crIntraoral);
  ShowSelection(crPanoramic, settings_.crPanoramic);
  ShowSelection(crCephalometric, settings_.crCephalometric);
  panoPreview->Enable(settings_.previewEnabled);
  panoPreview->SetValue(settings_.preview);
  // Enabling and content are independent: a disabled port list still shows its "e".
  panoPort->Enable(settings_.panoPortEnabled);
  cephPort->Enable(settings_.cephPortEnabled);
  ShowSelection(panoPort, settings_.panoPort);
  ShowSelection(cephPort, settings_.cephPort);
}

void TwainSetupDlg::OnCheck8Bit(wxCommandEvent& event)
{
  settings_.Check8Bit(event.IsChecked());
  // Clearing one depth box ticks the other in the model, so both are shown again.
  ShowSettings();
}

void TwainSetupDlg::OnCheck16Bit(wxCommandEvent& event)
{
  settings_.Check16Bit(event.IsChecked());
  ShowSettings();
}

void TwainSetupDlg::OnGeneralDefaults(wxCommandEvent&)
{
  settings_.GeneralDefaults();
  ShowSettings();
}

void TwainSetupDlg::OnZepContrast(wxCommandEvent& event)
{
  // No refresh is needed, as the list already shows the choice and no other control depends on it.
  settings_.SelectZepContrast(event.GetSelection());
}

void TwainSetupDlg::OnZepDefaults(wxCommandEvent&)
{
  settings_.ZepDefaults();
  ShowSettings();
}

void TwainSetupDlg::OnPanoContrast(wxCommandEvent& event)
{
  settings_.SelectPanoContrast(event.GetSelection());
}

void TwainSetupDlg::OnPanoPreview(wxCommandEvent& event)
{
  settings_.SetPreview(event.IsChecked());
}

void TwainSetupDlg::OnPanoPort(wxCommandEvent& event)
{
  settings_.SelectPort(event.GetSelection());
  // The refresh carries the port over to the list on the CEPH page.
  ShowSettings();
}

void TwainSetupDlg::OnPanoDefaults(wxCommandEvent&)
{
  settings_.PanoDefaults();
  ShowSettings();
}

void TwainSetupDlg::OnCephContrast(wxCommandEvent& event)
{
  settings_.SelectCephContrast(event.GetSelection());
}

void TwainSetupDlg::OnCephPort(wxCommandEvent& event)
{
  settings_.SelectPort(event.GetSelection());
  ShowSettings();
}

void TwainSetupDlg::OnCephDefaults(wxCommandEvent&)
{
  settings_.CephDefaults();
  ShowSettings();
}

void TwainSetupDlg::OnCrIntraoral(wxCommandEvent& event)
{
  settings_.SelectCrIntraoral(event.GetSelection());
}

void TwainSetupDlg::OnCrPanoramic(wxCommandEvent& event)
{
  settings_.SelectCrPanoramic(event.GetSelection());
}

void TwainSetupDlg::OnCrCephalometric(wxCommandEvent& event)
{
  settings_.SelectCrCephalometric(event.GetSelection());
}

void TwainSetupDlg::OnCrDefaults(wxCommandEvent&)
{
  settings_.CrDefaults();
  ShowSettings();
}

} // namespace velor::setup
