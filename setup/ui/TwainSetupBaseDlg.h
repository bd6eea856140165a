#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxNotebook;

namespace velor::setup {

// The form of the settings dialog: a notebook of five pages ("General", "Zep", "PANO", "CEPH",
// "CR") whose sixteen handlers only let their event go on; TwainSetupDlg gives them meaning.
// Every text goes through the message catalogs.
class TwainSetupBaseDlg : public wxDialog
{
public:
  explicit TwainSetupBaseDlg(wxWindow* parent);
  ~TwainSetupBaseDlg() override;

protected:
  virtual void OnCheck8Bit(wxCommandEvent& event);
  virtual void OnCheck16Bit(wxCommandEvent& event);
  virtual void OnGeneralDefaults(wxCommandEvent& event);
  virtual void OnZepContrast(wxCommandEvent& event);
  virtual void OnZepDefaults(wxCommandEvent& event);
  virtual void OnPanoContrast(wxCommandEvent& event);
  virtual void OnPanoPreview(wxCommandEvent& event);
  virtual void OnPanoPort(wxCommandEvent& event);
  virtual void OnPanoDefaults(wxCommandEvent& event);
  virtual void OnCephContrast(wxCommandEvent& event);
  virtual void OnCephPort(wxCommandEvent& event);
  virtual void OnCephDefaults(wxCommandEvent& event);
  virtual void OnCrIntraoral(wxCommandEvent& event);
  virtual void OnCrPanoramic(wxCommandEvent& event);
  virtual void OnCrCephalometric(wxCommandEvent& event);
  virtual void OnCrDefaults(wxCommandEvent& event);

public:
  // The controls, in page order (public for the tests that drive the dialog).
  wxNotebook* notebook = nullptr;
  wxCheckBox* check8Bit = nullptr;
  wxCheckBox* check16Bit = nullptr;
  wxButton* generalDefaults = nullptr;
  wxComboBox* zepContrast = nullptr;
  wxButton* zepDefaults = nullptr;
  wxComboBox* panoContrast = nullptr;
  wxCheckBox* panoPreview = nullptr;
  wxComboBox* panoPort = nullptr;
  wxButton* panoDefaults = nullptr;
  wxComboBox* cephContrast = nullptr;
  wxComboBox* cephPort = nullptr;
  wxButton* cephDefaults = nullptr;
  wxComboBox* crIntraoral = nullptr;
  wxComboBox* crPanoramic = nullptr;
  wxComboBox* crCephalometric = nullptr;
  wxButton* crDefaults = nullptr;

private:
  void BuildGeneralPage();
  void BuildZepPage();
  void BuildPanoPage();
  void BuildCephPage();
  void BuildCrPage();
  void ConnectHandlers();
  void DisconnectHandlers();
};

} // namespace velor::setup
