/*
 * Loads the TWAIN settings from the registry into plain fields and writes each later change
 * straight back. Load fills the whole state once, letting the installed panoramic unit decide
 * whether preview and port choice are offered. After that each Select, Check or Set method updates
 * its field and stores the value, and the Defaults methods reach the registry the same way.
 * Contrast, CR and bit-depth values are stored as DWORDs, while the preview flag and port are
 * stored as decimal text, and readers and writers must agree on that.
 */
#include "setup/model/TwainSettings.h"

#include <cstdlib>

#include "foundations/core/RegistryReader.h"
#include "setup/model/RegistryWriter.h"

using namespace velor::core;

namespace velor::setup {

namespace {

// Keys below "Software\" of the per-user hive, and their value names.
constexpr const char* kGeneralKey = "Solvex";
constexpr const char* kZepKey = "Solvex\\ZEP\\Filter";
constexpr const char* kPanoKey = "Solvex\\PANO\\Filter";
constexpr const char* kCephKey = "Solvex\\CEPH\\Filter";
constexpr const char* kCrKey = "Solvex\\VemraDent\\Filter";
// Serves two hives: TypePano is read from the machine's, while WithPreview and COM are written to
// the user's.
constexpr const char* kPanoUnitKey = "SOLVEX\\PANO";
constexpr const char* kBitsPerPixel = "TwainBitsPerPixel";
constexpr const char* kContrast = "Contrast";

constexpr bool kPerUser = true;

// Reads without bounds, so a stored index beyond a list's entries is handed on unchanged.
int32_t ReadDword(const char* key, const char* valueName, int32_t defaultValue)
{
  int32_t value = defaultValue;
  ReadRegistryDword(key, valueName, value, defaultValue, kRegistryNoBound, kRegistryNoBound);
  return value;
}

// The decimal value at the start of a text, as the C library reads it (0 when there is none).
int32_t DecimalOf(const std::string& text)
{
  return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// The cast wraps a negative selection: -1 is stored as 4294967295.
void WriteSelection(const char* key, const char* valueName, int32_t selection)
{
  WriteRegistryDword(key, valueName, static_cast<uint32_t>(selection), kPerUser);
}

} // namespace

// No unit gives neither right. Otherwise "14" allows the port choice but not preview, "19" to "21"
// allow neither, and other numbers allow both.
PanoramicUnit PanoramicUnit::FromTypePano(const std::optional<std::string>& typePano)
{
  PanoramicUnit unit;
  if (!typePano)
    return unit;
  // A stored text that is no number (empty too) reads as 0, a unit like any other.
  const int32_t type = DecimalOf(*typePano);
  const bool noPort = type >= 19 && type <= 21;
  unit.previewAllowed = !noPort && type != 14;
  unit.portChoiceAllowed = !noPort;
  return unit;
}

PanoramicUnit PanoramicUnit::Installed()
{
  std::string typePano;
  // A failed read must become nullopt rather than an empty text, because an empty text counts as
  // type 0, which allows both preview and port choice.
  if (!ReadMachineRegistryString(kPanoUnitKey, "TypePano", typePano, "", true))
    return FromTypePano(std::nullopt);
  return FromTypePano(typePano);
}

TwainSettings TwainSettings::Load()
{
  TwainSettings settings;
  const int32_t bits = ReadDword(kGeneralKey, kBitsPerPixel, 8);
  // Anything but 8 shows as 16 bit, so a stored 12 ticks that box; the registry keeps 12 until the
  // user changes it.
  settings.eightBit = bits == 8;
  settings.sixteenBit = bits != 8;

  // The last argument is what shows when nothing is stored. It can differ from what the Defaults
  // methods select: CRCEPH falls back to 0 here, but CrDefaults picks 2.
  settings.crIntraoral = ReadDword(kCrKey, "CRIO", 1);
  settings.crCephalometric = ReadDword(kCrKey, "CRCEPH", 0);
  settings.crPanoramic = ReadDword(kCrKey, "CRPANO", 0);
  settings.panoContrast = ReadDword(kPanoKey, kContrast, 0);

  const PanoramicUnit unit = PanoramicUnit::Installed();
  settings.previewEnabled = unit.previewAllowed;
  // A unit without preview shows the box unticked even when "1" is stored, and the stored text is
  // left as it is.
  settings.preview = false;
  if (unit.previewAllowed) {
    std::string withPreview;
    if (ReadRegistryString(kPanoUnitKey, "WithPreview", withPreview, ""))
      settings.preview = DecimalOf(withPreview) != 0;
  }

  settings.cephPortEnabled = true;
  settings.panoPortEnabled = unit.portChoiceAllowed;
  if (unit.portChoiceAllowed) {
    std::string com;
    const bool read = ReadRegistryString(kPanoUnitKey, "COM", com, "0");
    // A failed read and the text "e" both give entry 0, while "3" gives entry 3. Both lists take
    // the same number because they share the one COM value.
    const int32_t port = !read || com == "e" ? 0 : DecimalOf(com);
    settings.panoPort = port;
    settings.cephPort = port;
  } else {
    settings.panoPort = kShowsE;
    settings.cephPort = kShowsE;
  }

  settings.cephContrast = ReadDword(kCephKey, kContrast, 0);
  settings.zepContrast = ReadDword(kZepKey, kContrast, 1);
  return settings;
}

// Touches the registry only; callers set both tick flags themselves.
void TwainSettings::WriteBitsPerPixel(uint32_t bits)
{
  WriteRegistryDword(kGeneralKey, kBitsPerPixel, bits, kPerUser);
}

// Unticking counts as choosing the other depth: Check8Bit(false) ticks 16 bit and stores 16.
void TwainSettings::Check8Bit(bool nowTicked)
{
  eightBit = nowTicked;
  sixteenBit = !nowTicked;
  WriteBitsPerPixel(nowTicked ? 8 : 16);
}

void TwainSettings::Check16Bit(bool nowTicked)
{
  sixteenBit = nowTicked;
  eightBit = !nowTicked;
  WriteBitsPerPixel(nowTicked ? 16 : 8);
}

void TwainSettings::GeneralDefaults()
{
  WriteBitsPerPixel(8);
  eightBit = true;
  sixteenBit = false;
}

void TwainSettings::SelectZepContrast(int32_t selection)
{
  zepContrast = selection;
  WriteSelection(kZepKey, kContrast, selection);
}

void TwainSettings::ZepDefaults()
{
  SelectZepContrast(1);
}

void TwainSettings::SelectPanoContrast(int32_t selection)
{
  panoContrast = selection;
  WriteSelection(kPanoKey, kContrast, selection);
}

void TwainSettings::SetPreview(bool ticked)
{
  preview = ticked;
  // Written as text because Load reads it as a string and treats any non-zero number as ticked.
  WriteRegistryString(kPanoUnitKey, "WithPreview", ticked ? "1" : "0", kPerUser);
}

void TwainSettings::SelectPort(int32_t selection)
{
  panoPort = selection;
  cephPort = selection;
  // The int64_t argument selects the overload that stores decimal text, so entry 4 becomes "4",
  // the form Load parses.
  WriteRegistryString(kPanoUnitKey, "COM", int64_t{selection}, kPerUser);
}

// Resets the contrast alone; preview and port keep their current choice.
void TwainSettings::PanoDefaults()
{
  SelectPanoContrast(2);
}

void TwainSettings::SelectCephContrast(int32_t selection)
{
  cephContrast = selection;
  WriteSelection(kCephKey, kContrast, selection);
}

void TwainSettings::CephDefaults()
{
  SelectCephContrast(2);
}

void TwainSettings::SelectCrIntraoral(int32_t selection)
{
  crIntraoral = selection;
  WriteSelection(kCrKey, "CRIO", selection);
}

void TwainSettings::SelectCrPanoramic(int32_t selection)
{
  crPanoramic = selection;
  WriteSelection(kCrKey, "CRPANO", selection);
}

void TwainSettings::SelectCrCephalometric(int32_t selection)
{
  crCephalometric = selection;
  WriteSelection(kCrKey, "CRCEPH", selection);
}

// Goes through the Select methods so that fields and registry change together, with three separate
// writes.
void TwainSettings::CrDefaults()
{
  SelectCrIntraoral(1);
  SelectCrCephalometric(2);
  SelectCrPanoramic(2);
}

} // namespace velor::setup
