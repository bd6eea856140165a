/*
 * Builds the settings form, a notebook of pages with check boxes, drop-down lists and defaults
 * buttons, and holds no settings logic of its own. The constructor builds the pages first and
 * binds the handlers last, because binding goes through the control pointers that the page
 * builders fill. A user action then reaches a virtual handler; the versions here just skip the
 * event, and a derived class overrides them to act. The order of the entries in each list fixes
 * the number that a selection stands for.
 */
#include "setup/ui/TwainSetupBaseDlg.h"

#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace velor::setup {

namespace {

// Yields the English text itself when the catalogs have no translation, so a label such as "PANO"
// still shows. The lookup happens while a control is being built: the catalogs must be loaded
// before the dialog is constructed, and a later change of language leaves existing labels as they
// are.
wxString Translated(const char* text)
{
  return wxGetTranslation(wxString::FromUTF8(text));
}

// Kept untranslated, because this constant exists before any catalog is loaded; AddNote translates
// it when a page is built.
const char* const kNote = "Please note that the selected image processings will be applied to "
                          "all images acquired";

// A drop-down list whose entries stand for the values 0, 1, 2, ... It stays editable so that
// it can show a text outside its entries ("e" for a port that cannot be chosen).
wxComboBox* NewList(wxWindow* parent, std::initializer_list<const char*> entries)
{
  // The translated texts keep the order of the entries, so an index means the same in each
  // language: the second Zep entry is 1 whatever it is called.
  wxArrayString texts;
  for (const char* entry : entries)
    texts.Add(Translated(entry));
  // The parent window owns the list and destroys it; the returned pointer is for access only.
  return new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, texts,
                        wxCB_DROPDOWN);
}

// "label: list" on one line.
void AddLabelledList(wxWindow* parent, wxSizer* sizer, const char* label, wxComboBox* list)
{
  // The list must have been created with this same parent, which for a list inside a group is the
  // group's static box and not the page. Only the list has a proportion of 1, so it takes the
  // width that the label leaves.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(parent, wxID_ANY, Translated(label)), 0,
           wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(list, 1);
  sizer->Add(row, 0, wxEXPAND | wxALL, 4);
}

// Controls placed in the group are created as children of its GetStaticBox(), while the returned
// sizer is added to the page's sizer.
wxStaticBoxSizer* NewGroup(wxWindow* parent, const char* label)
{
  return new wxStaticBoxSizer(wxVERTICAL, parent, Translated(label));
}

// Call this last on a page: the stretch spacer takes the spare height and pushes the button to the
// bottom right, and anything added afterwards would land below it.
wxButton* AddDefaultsButton(wxWindow* page, wxSizer* sizer)
{
  auto* button = new wxButton(page, wxID_ANY, Translated("Set defaults"));
  sizer->AddStretchSpacer();
  sizer->Add(button, 0, wxALIGN_RIGHT | wxALL, 6);
  return button;
}

// Wrapping works on the text already set, so it follows the translation. The 400 pixels stay
// inside the dialog's width of 449.
void AddNote(wxWindow* page, wxSizer* sizer)
{
  auto* note = new wxStaticText(page, wxID_ANY, Translated(kNote));
  note->Wrap(400);
  sizer->Add(note, 0, wxEXPAND | wxALL, 6);
}

} // namespace

// The style has no wxRESIZE_BORDER, so the user cannot resize the form and the fixed wrap widths
// keep fitting.
TwainSetupBaseDlg::TwainSetupBaseDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Translated("VEMRA Twain driver - configuration program"),
               wxDefaultPosition, wxSize(449, 403), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
  // The notebook comes first because each builder makes its panel a child of it. The order of the
  // calls is the order of the tabs, so PANO has index 2.
  notebook = new wxNotebook(this, wxID_ANY);
  BuildGeneralPage();
  BuildZepPage();
  BuildPanoPage();
  BuildCephPage();
  BuildCrPage();
  notebook->SetSelection(0);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(notebook, 1, wxEXPAND | wxALL, 4);
  SetSizer(sizer);
  SetSize(wxSize(449, 403));
  // Must stay after the builders: each Bind goes through a control pointer that is null until its
  // page exists.
  ConnectHandlers();
}

// The controls are still alive in this body, since the child windows are destroyed later by the
// base class destructors; unbinding through their pointers is therefore possible here.
TwainSetupBaseDlg::~TwainSetupBaseDlg()
{
  DisconnectHandlers();
}

void TwainSetupBaseDlg::BuildGeneralPage()
{
  auto* page = new wxPanel(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Nothing on the form links the two boxes. TwainSetupDlg keeps them opposite by showing the
  // settings again after each click.
  check8Bit = new wxCheckBox(page, wxID_ANY, Translated("8 bit images"));
  check16Bit = new wxCheckBox(page, wxID_ANY, Translated("16 bit images"));
  sizer->Add(check8Bit, 0, wxALL, 6);
  sizer->Add(check16Bit, 0, wxALL, 6);
  auto* important = new wxStaticText(
      page, wxID_ANY,
      Translated("IMPORTANT: Please verify that the TWAIN compliant imaging software supports 16 "
                 "bit image transfer before enabling this function."));
  important->Wrap(400);
  sizer->Add(important, 0, wxEXPAND | wxALL, 6);
  generalDefaults = AddDefaultsButton(page, sizer);
  page->SetSizer(sizer);
  // The last argument selects this page; the other pages are added without it.
  notebook->AddPage(page, Translated("General"), true);
}

void TwainSetupBaseDlg::BuildZepPage()
{
  auto* page = new wxPanel(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // The index is what gets stored as the contrast, so reordering the entries would change the
  // meaning of values already in the registry. The default 1 is "Endo".
  zepContrast = NewList(page, {"Paro", "Endo", "DEJ"});
  AddLabelledList(page, sizer, "Contrast mode", zepContrast);
  AddNote(page, sizer);
  zepDefaults = AddDefaultsButton(page, sizer);
  page->SetSizer(sizer);
  notebook->AddPage(page, Translated("Zep"));
}

void TwainSetupBaseDlg::BuildPanoPage()
{
  auto* page = new wxPanel(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* contrast = NewGroup(page, "Contrast mode");
  panoContrast =
      NewList(contrast->GetStaticBox(), {"Linear", "Optimized contrast", "Strong contrast"});
  contrast->Add(panoContrast, 0, wxEXPAND | wxALL, 4);
  sizer->Add(contrast, 0, wxEXPAND | wxALL, 4);

  auto* unit = NewGroup(page, "V510");
  panoPreview = new wxCheckBox(unit->GetStaticBox(), wxID_ANY, Translated("Preview"));
  unit->Add(panoPreview, 0, wxALL, 4);
  // "PCI" takes index 0, so the index of each other entry equals its port number: choosing "3"
  // gives 3. An entry inserted before or between them would break this.
  panoPort = NewList(unit->GetStaticBox(), {"PCI", "1", "2", "3", "4"});
  AddLabelledList(unit->GetStaticBox(), unit, "COM", panoPort);
  sizer->Add(unit, 0, wxEXPAND | wxALL, 4);

  AddNote(page, sizer);
  panoDefaults = AddDefaultsButton(page, sizer);
  page->SetSizer(sizer);
  notebook->AddPage(page, Translated("PANO"));
}

void TwainSetupBaseDlg::BuildCephPage()
{
  auto* page = new wxPanel(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* contrast = NewGroup(page, "Contrast mode");
  // Index 2 is "Bone density" here but "Strong contrast" in the panoramic list, so a number has a
  // meaning only together with its list.
  cephContrast =
      NewList(contrast->GetStaticBox(), {"Linear", "Optimized contrast", "Bone density", "Edges"});
  contrast->Add(cephContrast, 0, wxEXPAND | wxALL, 4);
  sizer->Add(contrast, 0, wxEXPAND | wxALL, 4);

  auto* unit = NewGroup(page, "V510-C");
  // Same entries in the same order as panoPort, since both lists show and set one stored port.
  cephPort = NewList(unit->GetStaticBox(), {"PCI", "1", "2", "3", "4"});
  AddLabelledList(unit->GetStaticBox(), unit, "COM", cephPort);
  sizer->Add(unit, 0, wxEXPAND | wxALL, 4);

  AddNote(page, sizer);
  cephDefaults = AddDefaultsButton(page, sizer);
  page->SetSizer(sizer);
  notebook->AddPage(page, Translated("CEPH"));
}

void TwainSetupBaseDlg::BuildCrPage()
{
  auto* page = new wxPanel(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);

  auto* intraoral = NewGroup(page, "Intraoral");
  // Stands for the same three values as zepContrast but with other texts; the selection is stored
  // separately.
  crIntraoral = NewList(intraoral->GetStaticBox(), {"Perio", "Endo", "Dentim-to-enamel junction"});
  AddLabelledList(intraoral->GetStaticBox(), intraoral, "Anatomical mode", crIntraoral);
  sizer->Add(intraoral, 0, wxEXPAND | wxALL, 2);

  auto* panoramic = NewGroup(page, "Panoramic");
  crPanoramic =
      NewList(panoramic->GetStaticBox(), {"Linear", "Optimized contrast", "Strong contrast"});
  AddLabelledList(panoramic->GetStaticBox(), panoramic, "Contrast mode", crPanoramic);
  sizer->Add(panoramic, 0, wxEXPAND | wxALL, 2);

  auto* cephalometric = NewGroup(page, "Cephalometric");
  // Offers the entries of cephContrast, yet changing one list does not move the other: CRCEPH is a
  // value of its own.
  crCephalometric = NewList(cephalometric->GetStaticBox(),
                            {"Linear", "Optimized contrast", "Bone density", "Edges"});
  AddLabelledList(cephalometric->GetStaticBox(), cephalometric, "Contrast mode", crCephalometric);
  sizer->Add(cephalometric, 0, wxEXPAND | wxALL, 2);

  AddNote(page, sizer);
  crDefaults = AddDefaultsButton(page, sizer);
  page->SetSizer(sizer);
  notebook->AddPage(page, Translated("CR"));
}

// The sixteen handlers, one table for connecting and disconnecting them.
#define VX_SETUP_HANDLERS(X)                                                                       \
  X(check8Bit, wxEVT_CHECKBOX, OnCheck8Bit)                                                        \
  X(check16Bit, wxEVT_CHECKBOX, OnCheck16Bit)                                                      \
  X(generalDefaults, wxEVT_BUTTON, OnGeneralDefaults)                                              \
  X(zepContrast, wxEVT_COMBOBOX, OnZepContrast)                                                    \
  X(zepDefaults, wxEVT_BUTTON, OnZepDefaults)                                                      \
  X(panoContrast, wxEVT_COMBOBOX, OnPanoContrast)                                                  \
  X(panoPreview, wxEVT_CHECKBOX, OnPanoPreview)                                                    \
  X(panoPort, wxEVT_COMBOBOX, OnPanoPort)                                                          \
  X(panoDefaults, wxEVT_BUTTON, OnPanoDefaults)                                                    \
  X(cephContrast, wxEVT_COMBOBOX, OnCephContrast)                                                  \
  X(cephPort, wxEVT_COMBOBOX, OnCephPort)                                                          \
  X(cephDefaults, wxEVT_BUTTON, OnCephDefaults)                                                    \
  X(crIntraoral, wxEVT_COMBOBOX, OnCrIntraoral)                                                    \
  X(crPanoramic, wxEVT_COMBOBOX, OnCrPanoramic)                                                    \
  X(crCephalometric, wxEVT_COMBOBOX, OnCrCephalometric)                                            \
  X(crDefaults, wxEVT_BUTTON, OnCrDefaults)

// Expands the table once per row; the first row becomes check8Bit->Bind(wxEVT_CHECKBOX,
// &TwainSetupBaseDlg::OnCheck8Bit, this). The pointer names the base class function, but the
// handlers are virtual, so a call reaches the override of the derived class.
void TwainSetupBaseDlg::ConnectHandlers()
{
#define VX_CONNECT(control, type, handler) control->Bind(type, &TwainSetupBaseDlg::handler, this);
  VX_SETUP_HANDLERS(VX_CONNECT)
#undef VX_CONNECT
}

void TwainSetupBaseDlg::DisconnectHandlers()
{
// Unbind finds a binding only by the same event type, function and object that Bind was given,
// which the shared table ensures.
#define VX_DISCONNECT(control, type, handler)                                                      \
  control->Unbind(type, &TwainSetupBaseDlg::handler, this);
  VX_SETUP_HANDLERS(VX_DISCONNECT)
#undef VX_DISCONNECT
}

#undef VX_SETUP_HANDLERS

void TwainSetupBaseDlg::OnCheck8Bit(wxCommandEvent& event)
{
  // Skip tells the toolkit to go on looking for a handler, as if this one had not dealt with the
  // event. An override that does not call Skip ends the search there.
  event.Skip();
}
void TwainSetupBaseDlg::OnCheck16Bit(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnGeneralDefaults(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnZepContrast(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnZepDefaults(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnPanoContrast(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnPanoPreview(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnPanoPort(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnPanoDefaults(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnCephContrast(wxCommandEvent& event)
{
  event.Skip();
}
// Separate from OnPanoPort although both lists set the same port, so an override has to treat the
// two alike.
void TwainSetupBaseDlg::OnCephPort(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnCephDefaults(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnCrIntraoral(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnCrPanoramic(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnCrCephalometric(wxCommandEvent& event)
{
  event.Skip();
}
void TwainSetupBaseDlg::OnCrDefaults(wxCommandEvent& event)
{
  event.Skip();
}

} // namespace velor::setup
