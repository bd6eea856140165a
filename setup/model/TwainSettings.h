#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velor::setup {

// What the panoramic unit installed on the machine allows, from its "TypePano" number.
struct PanoramicUnit
{
  bool previewAllowed = false;
  bool portChoiceAllowed = false;

  // typePano: the machine value's text, none when no unit is registered (the value is missing).
  static PanoramicUnit FromTypePano(const std::optional<std::string>& typePano);
  // Reads "TypePano" below HKEY_LOCAL_MACHINE "Software\Classes\SOLVEX\PANO".
  static PanoramicUnit Installed();
};

// A selection list's state: the entry shown, or kShowsE for the text "e" the port lists show
// when no port can be chosen. An index outside the list shows no entry.
constexpr int32_t kShowsE = -1;

// The settings the dialog shows, read from the registry, and the changes the user makes: each
// change is written at once (a failed write is not reported; the state keeps the choice).
class TwainSettings
{
public:
  // Reads every value in the order the dialog loads them.
  static TwainSettings Load();

  bool eightBit = true;
  bool sixteenBit = false;
  int32_t zepContrast = 1;
  int32_t panoContrast = 0;
  int32_t cephContrast = 0;
  int32_t crIntraoral = 1;
  int32_t crPanoramic = 0;
  int32_t crCephalometric = 0;
  bool previewEnabled = false;
  bool preview = false;
  bool panoPortEnabled = false;
  bool cephPortEnabled = true;
  int32_t panoPort = kShowsE;
  int32_t cephPort = kShowsE;

  // The bit-depth boxes behave as a pair of radio buttons.
  void Check8Bit(bool nowTicked);
  void Check16Bit(bool nowTicked);
  void GeneralDefaults();
  void SelectZepContrast(int32_t selection);
  void ZepDefaults();
  void SelectPanoContrast(int32_t selection);
  void SetPreview(bool ticked);
  // Either port list: the other takes the same selection.
  void SelectPort(int32_t selection);
  void PanoDefaults();
  void SelectCephContrast(int32_t selection);
  void CephDefaults();
  void SelectCrIntraoral(int32_t selection);
  void SelectCrPanoramic(int32_t selection);
  void SelectCrCephalometric(int32_t selection);
  void CrDefaults();

private:
  void WriteBitsPerPixel(uint32_t bits);
};

} // namespace velor::setup
