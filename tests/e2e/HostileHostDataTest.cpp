// Hostile host data end to end: each scanner's plug-in gets the patient, study and device values
// through its capabilities, as the bridge sets them (device plug-in host -> plug-in -> simulated
// scanner); the bridge gets its host's record (ImagingHost side -> ZelmBridge.so) and the full
// acquisition record through its adaptation.
// UIDs that are no UIDs are refused at the call and never name a file; every file stays in the
// plug-in's image folder, passes dciodvfy -new without an error and holds the texts pydicom
// decodes as the fitted values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

#include "bridge/module/VemraDentAdaptation.h"
#include "foundations/core/EncodedString.h"
#include "platform/devices/DeviceLayout.h"
#include "platform/host/HostBridge.h"
#include "platform/host/HostWindow.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Window.h"
#include "pluginhost/AcquisitionSensorTypeValidation.h"
#include "pluginhost/AutoLockDeviceManager.h"
#include "pluginhost/DeviceManager.h"
#include "pluginhost/IAcquisition.h"
#include "pluginhost/IImage.h"
#include "pluginhost/IPatient.h"
#include "pluginhost/IStudy.h"
#include "testing/DicomOracles.h"
#include "testing/TempSystemRoot.h"

namespace {

namespace fs = std::filesystem;
using velor::devices::Device;

constexpr const char* kOnePlate = "[Scenario]\nImages=1\n"
                                  "[Image1]\nKind=intraoral\nWidth=300\nHeight=400\nBits=12\n"
                                  "SpacingX=0.04\nSpacingY=0.04\n";

std::vector<fs::path> DicomFilesUnder(const fs::path& folder)
{
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.path().extension() == ".dcm" ||
        entry.path().filename().string().find("escaped") != std::string::npos)
      files.push_back(entry.path());
  return files;
}

std::string Times(const std::string& piece, size_t count)
{
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += piece;
  return text;
}

const std::string kCyrillicName = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"; // Иван
const std::string kDescription =
    "\xD0\x9E\xD0\xBF\xD0\xB8\xD1\x81\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5 "; // "Описание "
const std::string kYamada = "\xE5\xB1\xB1\xE7\x94\xB0";                  // 山田
const std::string kTaro = "\xE5\xA4\xAA\xE9\x83\x8E";                    // 太郎
const std::string kValidUid = "2.25.31415926535897932384626";

struct Scanner
{
  const char* name;
  Device device;
  const char* module; // the plug-in's file name in the plug-in folder
  const char* modulePath;
};

void PrintTo(const Scanner& scanner, std::ostream* out)
{
  *out << scanner.name;
}

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HostileHostDataTest : public ::testing::TestWithParam<Scanner>
{
protected:
  fs::path PluginFolder() { return root_.Path() / "Program Files/Common Files/Solvex/Acquisition"; }

  void LayOut(Device device, const char* module, const char* modulePath)
  {
    fs::create_directories(PluginFolder());
    fs::copy_file(modulePath, PluginFolder() / module);
    fs::copy_file(E2E_DCMACC, PluginFolder() / "dcmacc32.so");
    std::ofstream(PluginFolder() / "AcqConfiguration.xml")
        << "<?xml version=\"1.0\"?>\n<AcqDevices><devices>"
        << "<device id=\"" << fs::path(module).replace_extension(".dll").string()
        << "\"><sensortypes><sensortype id=\"CR\"/></sensortypes></device>"
        << "</devices></AcqDevices>\n";
    ASSERT_TRUE(velor::devices::LayOutDevice(device, DEVICE_PROGRAMS, kOnePlate, folders_));
  }

  void TearDown() override { velor::pluginhost::UnloadDevices(); }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

TEST_P(HostileHostDataTest, UidsThatAreNoUidsAreRefusedAndEveryTextEndsUpValid)
{
  const Scanner& scanner = GetParam();
  LayOut(scanner.device, scanner.module, scanner.modulePath);
  const std::string moduleName = fs::path(scanner.module).replace_extension(".dll").string();
  ASSERT_TRUE(velor::pluginhost::LoadDevice(moduleName));
  DevicePlugin* device = velor::pluginhost::FindDeviceByModule(moduleName);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  // As the bridge does: the texts go over as UTF-8.
  device->SetText1000D("Unicode");
  device->SetCharacterSetName("unicode");

  IStudy* study = device->GetStudy();
  const std::string tooLong = "1.2." + std::string(72, '3');
  for (const std::string& uid :
       {std::string("../../../escaped"), std::string("1.2/3.4"), std::string("1.2.3.abc"), tooLong})
    EXPECT_FALSE(study->SetStudyInstanceUid(uid)) << uid;
  EXPECT_TRUE(study->SetStudyInstanceUid(kValidUid));

  IPatient* patient = device->GetPatient();
  const std::vector<std::string> name = {"Dupont^Jr", "Zo\xC3\xAB=" + kCyrillicName, "A\\B",
                                         kYamada};
  for (size_t i = 0; i < name.size(); ++i)
    EXPECT_TRUE(patient->SetName(static_cast<int32_t>(i), name[i]));
  EXPECT_TRUE(patient->SetPatientId("P\\7" + std::string(100, 'x')));
  EXPECT_FALSE(patient->SetBirthDate(2024, 2, 30));
  EXPECT_TRUE(study->SetReferringPhysicianName(0, Times(kYamada, 30)));
  EXPECT_TRUE(study->SetStudyId(std::string(30, 's')));
  EXPECT_TRUE(study->SetAccessionNumber("A\\1"));
  EXPECT_TRUE(study->SetStudyDescription(Times(kDescription, 12)));
  EXPECT_TRUE(device->SetInstitutionName(std::string(80, 'i')));
  EXPECT_TRUE(device->SetDepartmentName("Radiology\\Dental"));
  EXPECT_TRUE(device->SetInstitutionAddress("Rue 1\\2"));

  AcquisitionSensorTypeValidation plates(512, false);
  IAcquisition* acquisition = velor::pluginhost::FindAcquisition(device, &plates);
  ASSERT_NE(acquisition, nullptr);
  ASSERT_TRUE(acquisition->Acquire());
  std::vector<std::string> stored;
  for (IImage* image : acquisition->GetImages()) {
    std::string path;
    EXPECT_TRUE(image->GetFilePath(path));
    stored.push_back(path);
  }
  ASSERT_EQ(stored.size(), 1u);
  // The only file under the whole root is the stored one, in the plug-in's image folder and
  // named after the accepted UID.
  const fs::path imageFolder =
      root_.Path() / "ProgramData/TW" / fs::path(scanner.module).stem() / "Data";
  EXPECT_EQ(DicomFilesUnder(root_.Path()),
            std::vector<fs::path>{imageFolder / (kValidUid + "_1.dcm")});
  EXPECT_EQ(fs::weakly_canonical(stored[0]),
            fs::weakly_canonical(imageFolder / (kValidUid + "_1.dcm")));

  // dciodvfy counts bytes where PN and LO count characters.
  EXPECT_EQ(velor::testing::IodErrors(stored[0], {"ReferringPhysicianName", "StudyDescription"}),
            "");
  const std::map<std::string, std::string> expected = {
      {"SpecificCharacterSet", "ISO_IR 192"},
      {"StudyInstanceUID", kValidUid},
      {"PatientName", "Dupont Jr^Zo\xC3\xAB " + kCyrillicName + "^A B^" + kYamada},
      {"PatientID", "P 7" + std::string(61, 'x')},
      {"PatientBirthDate", ""},
      // 60 characters fit, whatever bytes they take.
      {"ReferringPhysicianName", Times(kYamada, 30)},
      {"StudyID", std::string(16, 's')},
      {"AccessionNumber", "A 1"},
      // Seven times nine characters, then one: 64 characters.
      {"StudyDescription", Times(kDescription, 7) + kDescription.substr(0, 2)},
      {"InstitutionName", std::string(64, 'i')},
      {"InstitutionalDepartmentName", "Radiology Dental"},
      // A short text may hold a backslash.
      {"InstitutionAddress", "Rue 1\\2"},
  };
  EXPECT_EQ(velor::testing::PydicomTexts(stored[0], expected), expected);
  EXPECT_TRUE(acquisition->ReleaseImages());
  // The refusal is told in the plug-in's trace file.
  const std::string module = fs::path(scanner.module).stem().string();
  const std::string trace = ReadText(root_.Path() / "ProgramData/TW" / module / (module + ".csv"));
  EXPECT_NE(trace.find("Study Instance UID refused: '../../../escaped' is not a valid UID"),
            std::string::npos)
      << trace;
}

// One value the host sends: the attribute it sets, the host's bytes (the components of a name,
// else one text) and the text a reader must find in the file.
struct HostText
{
  const char* row;
  const char* charSet; // the host's character set name
  const char* keyword;
  std::vector<std::string> sent;
  std::string expected;
  // Within the VR's maximum in characters but over it in bytes: dciodvfy, which counts bytes,
  // reports "Length invalid" for this value and nothing else.
  bool overInBytes = false;
};

// Text given in UTF-8 in the host's set.
std::string InSet(const std::string& utf8, const char* set)
{
  std::string bytes;
  EXPECT_TRUE(velor::core::ConvertEncoding(utf8, "UTF-8", bytes, set)) << set;
  return bytes;
}

const std::string kYama = "\xE5\xB1\xB1";                     // 山
const std::string kZhe = "\xD0\x96";                          // Ж
const std::string kKim = "\xEA\xB9\x80";                      // 김
const std::string kWang = "\xE7\x8E\x8B";                     // 王
const std::string kIvan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"; // Иван
const std::string kYama932 = "\x8E\x52", kTaro932 = "\x91\xBE\x98\x59";
const std::string kFiveByteForm = "bad\xF8\x88\x80\x80\x80"
                                  "five";

// The rows: each value as the host sends it and as the file must hold it.
std::vector<HostText> HostTextRows()
{
  return {
      // A lead byte the host's field cut off is left out, and only that byte.
      {"dangling lead byte under 932",
       "japanese",
       "PatientName",
       {Times(kYama932, 31) + "\x8E", kTaro932},
       Times(kYama, 31) + "^" + kTaro,
       true},
      {"dangling lead byte in an ID under 932",
       "japanese",
       "PatientID",
       {"P-" + Times(kYama932, 2) + "\x8E"},
       "P-" + Times(kYama, 2),
       false},
      {"undecodable byte inside a text under 932",
       "japanese",
       "StudyDescription",
       {kYama932 + "\x80" + kTaro932},
       kYama + "\xE5\xA4\xAA\xE9\x83\x8E",
       false},
      {"dangling lead byte under 949",
       "korean",
       "PatientName",
       {InSet(Times(kKim, 31), "CP949") + "\xB1"},
       Times(kKim, 31),
       true},
      {"dangling lead byte under 936",
       "chinese",
       "PatientName",
       {InSet(Times(kWang, 31), "GB18030") + "\xCD"},
       Times(kWang, 31),
       false},
      {"dangling lead byte in UTF-8",
       "unicode",
       "PatientName",
       {kIvan + "\xD0", "Zoe"},
       kIvan + "^Zoe",
       false},
      // SH, LO, ST and PN hold their maximum in characters, whatever bytes they take.
      {"LO at its length",
       "unicode",
       "StudyDescription",
       {Times(kYama, 64)},
       Times(kYama, 64),
       true},
      {"LO one past", "unicode", "InstitutionName", {Times(kYama, 65)}, Times(kYama, 64), true},
      {"SH at its length", "unicode", "StudyID", {Times(kZhe, 16)}, Times(kZhe, 16), true},
      {"SH one past", "unicode", "AccessionNumber", {Times(kZhe, 17)}, Times(kZhe, 16), true},
      {"ST one past",
       "unicode",
       "InstitutionAddress",
       {Times(kZhe, 1025)},
       Times(kZhe, 1024),
       true},
      {"ST at its length",
       "unicode",
       "InstitutionAddress",
       {Times(kZhe, 1024)},
       Times(kZhe, 1024),
       true},
      // The escape sequences of ISO 2022 are no characters; the "^" between components is one.
      {"PN group at its length with escapes",
       "japanese",
       "PatientName",
       {Times(kYama932, 61), kTaro932},
       Times(kYama, 61) + "^" + "\xE5\xA4\xAA\xE9\x83\x8E",
       true},
      {"PN group one past with escapes",
       "japanese",
       "ReferringPhysicianName",
       {Times(kYama932, 62), kTaro932},
       Times(kYama, 62) + "^\xE5\xA4\xAA",
       true},
      // A tab is a control character a short text may not hold.
      {"TAB in Institution Address",
       "unicode",
       "InstitutionAddress",
       {"Rue 1\t2"},
       "Rue 1 2",
       false},
      // UTF-8 that is not well-formed: each maximal ill-formed subsequence is left out, as the
      // bytes that do not decode in any set are.
      {"five-byte form", "unicode", "StudyDescription", {kFiveByteForm}, "badfive", false},
      {"six-byte form",
       "unicode",
       "AccessionNumber",
       {"A\xFC\x84\x80\x80\x80\x80"
        "1"},
       "A1",
       false},
      {"past U+10FFFF",
       "unicode",
       "StudyID",
       {"S\xF4\x90\x80\x80"
        "1\xF7\xBF\xBF\xBF"},
       "S1",
       false},
      {"overlong forms",
       "unicode",
       "InstitutionName",
       {"Clinic\xC0\xAF"
        "Nord\xE0\x80\xAF"},
       "ClinicNord",
       false},
      {"encoded surrogates",
       "unicode",
       "ReferringPhysicianName",
       {"Dr\xED\xA0\x80", "Wh\xED\xBF\xBFo"},
       "Dr^Who",
       false},
      {"lone continuation bytes",
       "unicode",
       "ReferringPhysicianName",
       {"\x80"
        "Ann",
        "Lee\xBF"},
       "Ann^Lee",
       false},
      {"cut sequences",
       "unicode",
       "InstitutionalDepartmentName",
       {"Radio\xE2\x82logy\xF0\x9F\x98"},
       "Radiology",
       false},
      // The C1 controls are controls: blanks, as the C0 controls are.
      {"C1 controls in a name",
       "unicode",
       "PatientName",
       {"Du\xC2\x85pont", "Zo\xC2\x9B"
                          "e"},
       "Du pont^Zo e",
       false},
      {"C1 control in an ID",
       "unicode",
       "PatientID",
       {"P\xC2\x85"
        "1"},
       "P 1",
       false},
      {"C1 control in a description",
       "unicode",
       "StudyDescription",
       {"X\xC2\x9B"
        "2J"},
       "X 2J",
       false},
      {"C1 control in an address",
       "unicode",
       "InstitutionAddress",
       {"Rue 1\xC2\x85"
        "2"},
       "Rue 1 2",
       false},
      // A byte-order mark says the text is UTF-8; it is no part of a name or an ID.
      {"byte-order marks in a name",
       "unicode",
       "PatientName",
       {"\xEF\xBB\xBFM\xC3\xBCller", "\xEF\xBB\xBFZo\xC3\xAB"},
       "M\xC3\xBCller^Zo\xC3\xAB",
       false},
      {"byte-order mark in an ID", "unicode", "PatientID", {"\xEF\xBB\xBFP-1"}, "P-1", false},
  };
}

// The host's value given to the plug-in through its capability.
bool Send(DevicePlugin& device, const HostText& row)
{
  const std::string keyword = row.keyword;
  IPatient* patient = device.GetPatient();
  IStudy* study = device.GetStudy();
  bool sent = true;
  for (size_t i = 0; i < row.sent.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    const std::string& text = row.sent[i];
    if (keyword == "PatientName")
      sent = patient->SetName(index, text) && sent;
    else if (keyword == "ReferringPhysicianName")
      sent = study->SetReferringPhysicianName(index, text) && sent;
    else if (keyword == "PatientID")
      sent = patient->SetPatientId(text);
    else if (keyword == "StudyID")
      sent = study->SetStudyId(text);
    else if (keyword == "AccessionNumber")
      sent = study->SetAccessionNumber(text);
    else if (keyword == "StudyDescription")
      sent = study->SetStudyDescription(text);
    else if (keyword == "InstitutionName")
      sent = device.SetInstitutionName(text);
    else if (keyword == "InstitutionAddress")
      sent = device.SetInstitutionAddress(text);
    else if (keyword == "InstitutionalDepartmentName")
      sent = device.SetDepartmentName(text);
    else
      ADD_FAILURE() << "no capability sets " << keyword;
  }
  return sent;
}

// The rows packed into acquisitions: rows of one character set that set different attributes
// share one.
std::vector<std::vector<HostText>> Acquisitions(const std::vector<HostText>& rows)
{
  std::vector<std::vector<HostText>> acquisitions;
  for (const HostText& row : rows) {
    auto fits = [&](const std::vector<HostText>& acquisition) {
      if (std::string(acquisition.front().charSet) != row.charSet)
        return false;
      for (const HostText& other : acquisition)
        if (std::string(other.keyword) == row.keyword)
          return false;
      return true;
    };
    auto found = std::find_if(acquisitions.begin(), acquisitions.end(), fits);
    if (found == acquisitions.end())
      acquisitions.push_back({row});
    else
      found->push_back(row);
  }
  return acquisitions;
}

// Each text the host sends through each plug-in's capabilities ends up in the file as sent or, past
// its VR's maximum in characters, cut to it; pydicom reads it back and dciodvfy finds no error but
// its byte count on values within the count in characters.
TEST_P(HostileHostDataTest, HostTextsAreWrittenAsSentOrCutToTheirLengthInCharacters)
{
  const Scanner& scanner = GetParam();
  LayOut(scanner.device, scanner.module, scanner.modulePath);
  const std::string moduleName = fs::path(scanner.module).replace_extension(".dll").string();
  ASSERT_TRUE(velor::pluginhost::LoadDevice(moduleName));
  DevicePlugin* device = velor::pluginhost::FindDeviceByModule(moduleName);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open());
  AcquisitionSensorTypeValidation plates(512, false);
  for (const std::vector<HostText>& rows : Acquisitions(HostTextRows())) {
    SCOPED_TRACE(rows.front().row);
    ASSERT_TRUE(device->GetPatient()->Reset());
    ASSERT_TRUE(device->GetStudy()->Reset());
    // The device's texts stay from one acquisition to the next: none is left from the last.
    device->SetInstitutionName("");
    device->SetInstitutionAddress("");
    device->SetDepartmentName("");
    device->SetCharacterSetName(rows.front().charSet);
    std::map<std::string, std::string> expected;
    std::set<std::string> overInBytes;
    for (const HostText& row : rows) {
      EXPECT_TRUE(Send(*device, row)) << row.row;
      expected[row.keyword] = row.expected;
      if (row.overInBytes)
        overInBytes.insert(row.keyword);
    }
    IAcquisition* acquisition = velor::pluginhost::FindAcquisition(device, &plates);
    ASSERT_NE(acquisition, nullptr);
    ASSERT_TRUE(acquisition->Acquire());
    ASSERT_EQ(acquisition->GetImages().size(), 1u);
    std::string file;
    EXPECT_TRUE(acquisition->GetImages().front()->GetFilePath(file));
    const std::map<std::string, std::string> decoded = velor::testing::PydicomTexts(file, expected);
    for (const HostText& row : rows)
      EXPECT_EQ(decoded.at(row.keyword), row.expected) << row.row;
    // dciodvfy counts bytes where SH, LO, ST and PN count characters: a value within its
    // characters but over their number in bytes is reported "Length invalid", and only those.
    EXPECT_EQ(velor::testing::IodErrors(file, overInBytes), "");
    EXPECT_TRUE(acquisition->ReleaseImages());
  }
  // What was left out of a text is told in the plug-in's trace file, naming the attribute only.
  const std::string module = fs::path(scanner.module).stem().string();
  const std::string trace = ReadText(root_.Path() / "ProgramData/TW" / module / (module + ".csv"));
  for (const char* warning : {"Study Description: bytes that do not decode in UTF-8 left out",
                              "Referring Physician's Name: bytes that do not decode in UTF-8"})
    EXPECT_NE(trace.find(warning), std::string::npos) << warning;
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, HostileHostDataTest,
    ::testing::Values(Scanner{"Merovale", Device::Merovale, "MerovalePlugin.so", E2E_MEROVALE},
                      Scanner{"VistaScan", Device::VistaScan, "DuerrPlugin.so", E2E_DUERR},
                      Scanner{"PX5120", Device::Px5120, "Px5120Plugin.so", E2E_PX5120}),
    [](const ::testing::TestParamInfo<Scanner>& info) { return std::string(info.param.name); });

#ifdef E2E_ZELM_BRIDGE
// The Merovale plug-in and its simulated scanner, where the bridge finds them in the root.
void InstallMerovaleForTheBridge(const fs::path& root)
{
  const fs::path plugins = root / "Program Files/Common Files/Solvex/Acquisition";
  fs::create_directories(plugins);
  fs::copy_file(E2E_MEROVALE, plugins / "MerovalePlugin.so");
  fs::copy_file(E2E_DCMACC, plugins / "dcmacc32.so");
  velor::devices::DeviceFolders folders;
  ASSERT_TRUE(velor::devices::LayOutDevice(Device::Merovale, DEVICE_PROGRAMS, kOnePlate, folders));
}

// The DICOM files under the root when a result is handed over (the bridge deletes them after),
// with dciodvfy's errors and pydicom's reading of the expected texts.
struct HandedOver
{
  std::vector<fs::path> files;
  std::string errors;
  std::map<std::string, std::string> decoded;

  // overInBytes: attributes whose values are within their VR's length in characters but may be
  // over it in bytes, which dciodvfy counts.
  void Look(const fs::path& root, const std::map<std::string, std::string>& expected,
            const std::set<std::string>& overInBytes = {})
  {
    files = DicomFilesUnder(root);
    for (const fs::path& file : files) {
      errors += velor::testing::IodErrors(file.string(), overInBytes);
      decoded = velor::testing::PydicomTexts(file.string(), expected);
    }
  }
};

// The bridge's own host record: names and patient ID in the system code page, each field up to
// 63 characters. The file is looked at from inside the hand-over, before the bridge deletes it.
TEST(HostileHostDataBridgeTest, TheHostRecordMakesAValidFileInsideThePluginFolder)
{
  velor::testing::TempSystemRoot root;
  InstallMerovaleForTheBridge(root.Path());

  velor::host::HostBridge bridge;
  ASSERT_TRUE(bridge.Load(E2E_ZELM_BRIDGE)) << bridge.Error();
  velor::host::HostWindow saver(root.Path() / "host");
  HandedOver handed;
  // "Müller" in code page 1252, then every delimiter a name may not hold.
  const std::string family = "M\xFCller^Jr=Sr\\II";
  const std::map<std::string, std::string> expected = {
      // 64 characters (65 bytes).
      {"PatientName", "M\xC3\xBCller Jr Sr II^" + std::string(48, 'G')},
      {"PatientID", "ID 9" + std::string(59, '9')},
  };
  win32::Window window([&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == 0x721 && wParam != 0)
      handed.Look(root.Path(), expected, {"PatientName"});
    return win32::SendMessage(saver.Handle(), message, wParam, lParam);
  });
  ASSERT_EQ(bridge.Open(window.Handle()), 1);
  SHOST_PATIENT_PARAM patient{};
  std::strcpy(patient.familyName, family.c_str());
  std::memset(patient.givenName, 'G', 63);
  const std::string id = "ID\\9" + std::string(59, '9');
  std::strcpy(patient.patientId, id.c_str());
  EXPECT_EQ(bridge.PrepareAcquisition(&patient), 0);
  EXPECT_EQ(bridge.Close(), 1);
  EXPECT_EQ(saver.Messages(), (std::vector<std::string>{"0x721 result 1", "0x721 end"}));

  ASSERT_EQ(handed.files.size(), 1u);
  EXPECT_EQ(handed.files[0].parent_path(), root.Path() / "ProgramData/TW/MerovalePlugin/Data");
  EXPECT_EQ(handed.errors, "");
  EXPECT_EQ(handed.decoded, expected);
}

// One record of the host in its system code page, and the name and ID the file must hold.
struct HostRecord
{
  const char* row;
  uint32_t codePage;
  std::string family, given, id; // each up to 63 bytes, as the host's fields hold them
  std::string name, patientId;
  // Within 64 characters but over 64 bytes: dciodvfy reports "Length invalid" for these.
  std::set<std::string> overInBytes;
};

void PrintTo(const HostRecord& record, std::ostream* out)
{
  *out << record.row;
}

class HostileHostRecordTest : public ::testing::TestWithParam<HostRecord>
{
};

// The host's fields cut a long name inside a character, or hold a byte the code page leaves
// undefined, or hold the word "Cannot": the file holds every character that decodes.
TEST_P(HostileHostRecordTest, EveryCharacterThatDecodesReachesTheFile)
{
  const HostRecord& record = GetParam();
  velor::testing::TempSystemRoot root;
  ASSERT_TRUE(win32::SetAnsiCodePage(record.codePage));
  InstallMerovaleForTheBridge(root.Path());

  velor::host::HostBridge bridge;
  ASSERT_TRUE(bridge.Load(E2E_ZELM_BRIDGE)) << bridge.Error();
  velor::host::HostWindow saver(root.Path() / "host");
  HandedOver handed;
  const std::map<std::string, std::string> expected = {{"PatientName", record.name},
                                                       {"PatientID", record.patientId}};
  win32::Window window([&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == 0x721 && wParam != 0)
      handed.Look(root.Path(), expected, record.overInBytes);
    return win32::SendMessage(saver.Handle(), message, wParam, lParam);
  });
  ASSERT_EQ(bridge.Open(window.Handle()), 1);
  SHOST_PATIENT_PARAM patient{};
  ASSERT_LT(record.family.size(), sizeof patient.familyName);
  ASSERT_LT(record.given.size(), sizeof patient.givenName);
  ASSERT_LT(record.id.size(), sizeof patient.patientId);
  std::memcpy(patient.familyName, record.family.data(), record.family.size());
  std::memcpy(patient.givenName, record.given.data(), record.given.size());
  std::memcpy(patient.patientId, record.id.data(), record.id.size());
  EXPECT_EQ(bridge.PrepareAcquisition(&patient), 0);
  EXPECT_EQ(bridge.Close(), 1);

  ASSERT_EQ(handed.files.size(), 1u);
  EXPECT_EQ(handed.decoded, expected);
  // dciodvfy counts bytes where PN and LO count characters.
  EXPECT_EQ(handed.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Records, HostileHostRecordTest,
                         ::testing::Values(
                             // 63 bytes: 31 two-byte letters and the lead byte of the 32nd.
                             HostRecord{"cp932_cut_lead_byte",
                                        932,
                                        Times("\x8E\x52", 31) + "\x8E",
                                        "\x91\xBE\x98\x59",
                                        Times("\x8E\x52", 31) + "\x8E",
                                        Times(kYama, 31) + "^" + kTaro,
                                        Times(kYama, 31),
                                        {"PatientName", "PatientID"}},
                             HostRecord{"cp949_cut_lead_byte",
                                        949,
                                        Times("\xB1\xE8", 31) + "\xB1",
                                        "",
                                        "K-" + Times("\xB1\xE8", 30) + "\xB1",
                                        Times(kKim, 31),
                                        "K-" + Times(kKim, 30),
                                        {"PatientName", "PatientID"}},
                             HostRecord{"cp936_cut_lead_byte",
                                        936,
                                        Times("\xCD\xF5", 31) + "\xCD",
                                        "",
                                        "W" + Times("\xCD\xF5", 2) + "\xCD",
                                        Times(kWang, 31),
                                        "W" + Times(kWang, 2),
                                        {"PatientName"}},
                             HostRecord{"utf8_cut_lead_byte",
                                        65001,
                                        Times(kZhe, 31) + "\xD0",
                                        "Zoe",
                                        Times(kZhe, 31) + "\xD0",
                                        Times(kZhe, 31) + "^Zoe",
                                        Times(kZhe, 31),
                                        {"PatientName"}},
                             HostRecord{"cp932_undefined_byte_inside",
                                        932,
                                        "\x8E\x52\x80\x93\x63",
                                        "",
                                        "P\x80"
                                        "7",
                                        kYama + "\xE7\x94\xB0",
                                        "P7",
                                        {}},
                             HostRecord{"cp1251_cannot",
                                        1251,
                                        "Cannot\xEE\xE2",
                                        "Cannot",
                                        "Cannot-\xC6",
                                        "Cannot\xD0\xBE\xD0\xB2^Cannot",
                                        "Cannot-" + kZhe,
                                        {}},
                             HostRecord{"cp932_cannot",
                                        932,
                                        "Cannot\x8E\x52\x93\x63",
                                        "Cannot",
                                        "Cannot",
                                        "Cannot" + kYama + "\xE7\x94\xB0^Cannot",
                                        "Cannot",
                                        {}},
                             // Code page 65001: UTF-8 that is not well-formed loses each
                             // ill-formed subsequence (five- and six-byte forms, past U+10FFFF,
                             // overlong, surrogate, lone continuation, cut).
                             HostRecord{"utf8_ill_formed",
                                        65001,
                                        kFiveByteForm + "\xF4\x90\x80\x80",
                                        "\xC0\xAFZo\xED\xA0\x80\xC3\xAB\x80",
                                        "P\xFC\x84\x80\x80\x80\x80-1\xE2\x82",
                                        "badfive^Zo\xC3\xAB",
                                        "P-1",
                                        {}},
                             // C1 controls become blanks; a byte-order mark goes.
                             HostRecord{"utf8_c1_controls_and_byte_order_marks",
                                        65001,
                                        "\xEF\xBB\xBF"
                                        "Du\xC2\x85pont",
                                        "\xEF\xBB\xBFZo\xC2\x9B"
                                        "e",
                                        "\xEF\xBB\xBFP-1",
                                        "Du pont^Zo e",
                                        "P-1",
                                        {}},
                             // A code page without a converter (65000, UTF-7 on Windows): the
                             // texts are taken as UTF-8, under the same rule.
                             HostRecord{"no_converter_taken_as_utf8",
                                        65000,
                                        "M\xC3\xBCller",
                                        "Zo\xC3\xAB\xF8\x88\x80\x80\x80",
                                        "P-" + kZhe,
                                        "M\xC3\xBCller^Zo\xC3\xAB",
                                        "P-" + kZhe,
                                        {}}),
                         [](const ::testing::TestParamInfo<HostRecord>& info) {
                           return std::string(info.param.row);
                         });

// The full acquisition record as the bridge's adaptation takes it, in the host's code page (932
// here, which holds kanji and Cyrillic): a study UID leading out of the folder is refused and the
// plug-in's own UID names the file; an impossible birth date is refused and the acquisition goes
// on; every text ends up valid.
TEST(HostileHostDataBridgeTest, TheFullAcquisitionRecordIsRefusedOrFittedWhereItComesIn)
{
  velor::testing::TempSystemRoot root;
  ASSERT_TRUE(win32::SetAnsiCodePage(932));
  InstallMerovaleForTheBridge(root.Path());

  const std::map<std::string, std::string> expected = {
      {"SpecificCharacterSet", "ISO_IR 192"},
      {"PatientName", kYamada + " Jr^" + kCyrillicName + " " + kTaro},
      {"PatientID", "P 7" + std::string(61, 'x')},
      {"PatientBirthDate", ""},
      {"StudyID", std::string(16, 's')},
      {"AccessionNumber", "A 1"},
      {"StudyDescription", std::string(64, 'd')},
      {"ReferringPhysicianName", std::string(64, 'r')},
      {"InstitutionName", std::string(64, 'i')},
      {"InstitutionalDepartmentName", "Radiology Dental"},
  };
  velor::host::HostWindow saver(root.Path() / "host");
  HandedOver handed;
  std::string storedUid;
  win32::Window window([&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == 0x721 && wParam != 0) {
      handed.Look(root.Path(), expected);
      for (const fs::path& file : handed.files)
        storedUid = velor::testing::PydicomTexts(file.string(),
                                                 {{"StudyInstanceUID", ""}})["StudyInstanceUID"];
    }
    return win32::SendMessage(saver.Handle(), message, wParam, lParam);
  });
  VemraDentAdaptation adaptation;
  ASSERT_TRUE(adaptation.Open(window.Handle()));

  // Code page 932: 山田^Jr, Иван=太郎.
  const std::string family = "\x8e\x52\x93\x63^Jr";
  const std::string given = "\x84\x49\x84\x72\x84\x70\x84\x7e=\x91\xbe\x98\x59";
  const std::string id = "P\\7" + std::string(100, 'x');
  const std::string studyId(30, 's');
  const std::string description(100, 'd');
  const std::string physician(100, 'r');
  const std::string institution(80, 'i');
  velor::bridge::PersonName patientName{{family.c_str(), given.c_str(), nullptr, nullptr, nullptr}};
  velor::bridge::PersonName referring{{physician.c_str(), nullptr, nullptr, nullptr, nullptr}};
  const int32_t birthDate[6] = {2024, 2, 30, 0, 0, 0};
  const int32_t sex = 2;
  SACQUISITION_INPUT_PARAM_V1 input{};
  input.version = 1;
  input.patientName = &patientName;
  input.patientId = id.c_str();
  input.birthDate = birthDate;
  input.sex = &sex;
  input.studyInstanceUid = "../../../escaped";
  input.studyId = studyId.c_str();
  input.accessionNumber = "A\\1";
  input.studyDescription = description.c_str();
  input.institutionName = institution.c_str();
  input.institutionAddress = "Rue 1\\2";
  input.referringPhysicianName = &referring;
  input.departmentName = "Radiology\\Dental";
  AcquisitionSensorTypeValidation plates(512, false);
  EXPECT_TRUE(adaptation.StartAcquisition(&plates, &input));
  EXPECT_TRUE(adaptation.Close());
  EXPECT_EQ(saver.Messages(), (std::vector<std::string>{"0x721 result 1"}));

  ASSERT_EQ(handed.files.size(), 1u);
  const fs::path folder = root.Path() / "ProgramData/TW/MerovalePlugin/Data";
  EXPECT_EQ(handed.files[0].parent_path(), folder);
  const std::string name = handed.files[0].filename().string();
  const std::string uid = name.substr(0, name.rfind('_'));
  EXPECT_EQ(uid.rfind("2.25.4719306.4.", 0), 0u) << name;
  EXPECT_EQ(storedUid, uid);
  EXPECT_EQ(handed.errors, "");
  EXPECT_EQ(handed.decoded, expected);
}
#endif

} // namespace
