#pragma once

#include "setup/model/TwainSettings.h"
#include "setup/ui/TwainSetupBaseDlg.h"

namespace velor::setup {

// The settings dialog: shows what the registry holds when it opens and writes every change the
// moment the user makes it.
class TwainSetupDlg : public TwainSetupBaseDlg
{
public:
  explicit TwainSetupDlg(wxWindow* parent);

  const TwainSettings& Settings() const { return settings_; }

protected:
  void OnCheck8Bit(wxCommandEvent& event) override;
  void OnCheck16Bit(wxCommandEvent& event) override;
  void OnGeneralDefaults(wxCommandEvent& event) override;
  void OnZepContrast(wxCommandEvent& event) override;
  void OnZepDefaults(wxCommandEvent& event) override;
  void OnPanoContrast(wxCommandEvent& event) override;
  void OnPanoPreview(wxCommandEvent& event) override;
  void OnPanoPort(wxCommandEvent& event) override;
  void OnPanoDefaults(wxCommandEvent& event) override;
  void OnCephContrast(wxCommandEvent& event) override;
  void OnCephPort(wxCommandEvent& event) override;
  void OnCephDefaults(wxCommandEvent& event) override;
  void OnCrIntraoral(wxCommandEvent& event) override;
  void OnCrPanoramic(wxCommandEvent& event) override;
  void OnCrCephalometric(wxCommandEvent& event) override;
  void OnCrDefaults(wxCommandEvent& event) override;

private:
  // Puts the settings into the controls.
  void ShowSettings();

  TwainSettings settings_;
};

} // namespace velor::setup
