/*
 * Runs the external scanner program for one channel and turns the raw files it leaves into images.
 * StartAcquisition checks the registry settings and writes the target path into the scanner's ini
 * file; CollectImages reads that path back, so the ini entry links the two steps. Each loaded file
 * is kept in held_ under the address of its header, and that address is the image word that
 * FillImageAttributes, GetModality and ReleaseImage work from. An entry must therefore stay in
 * held_ until its image is released or has failed without a pending write.
 */
#include "acquisition/merovale/MerovaleChannel.h"

#include "acquisition/cr/miscellaneous.h"
#include "acquisition/framework/FileUtils.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "platform/win32/ProfileFile.h"
#include "platform/win32/SystemRoot.h"

#include <charconv>
#include <cstdlib>

using namespace velor::core;

namespace velor::acquisition {

namespace {

using namespace VemraDental::DataModule;

constexpr const char* kSoftwareKey = "SOFTWARE\\Ilmo\\Dental HS";
constexpr const char* kImageKey = "SOFTWARE\\Ilmo\\Dental HS\\Image";
constexpr const char* kProgramName = "Scanner_interface.exe";
constexpr const char* kDefaultName = "Merovale HS";
constexpr size_t kMaxNameLength = 127;

bool MachineText(const char* key, const char* value, std::string& out, const std::string& fallback)
{
  return ReadMachineRegistryString(key, value, out, fallback, false);
}

// The spacing as the scanner's program entered it: the shortest decimal that reads back as the
// header's float (0.04, not the 0.039999999105930328 a plain widening gives).
double EnteredDecimal(float value)
{
  char text[32];
  // to_chars writes no terminating zero, and strtod needs one. The shortest form of a float is far
  // below 32 characters, so there is room to add it.
  const auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

} // namespace

bool MerovaleChannel::ImportPatientData(EquipmentDataRow*, ImageWord)
{
  return true;
}

// The anatomy is set for whatever row is passed in; spacing and holder position need a CR image
// row and a header. Lacking either is not an error, and the result is still true.
bool MerovaleChannel::FillImageAttributes(InstanceDataRow* instance, ImageWord imageSource)
{
  SetIntraoralAnatomy(instance, imageSource);
  auto* image = dynamic_cast<CrImageDataRow*>(instance);
  const auto* header = reinterpret_cast<const MerovaleRawImage*>(imageSource);
  if (image == nullptr || header == nullptr)
    return true;
  // Row spacing is the distance from one row to the next, hence the spacing down the image; column
  // spacing is the one across.
  image->ImagerPixelSpacing[PixelAxes::Row].SetValue(EnteredDecimal(header->SpacingDown()));
  image->ImagerPixelSpacing[PixelAxes::Column].SetValue(EnteredDecimal(header->SpacingAcross()));
  if (header->HolderPosition() != 0)
    image->Ilmo_HolderPosition.SetValue(header->HolderPosition());
  return true;
}

bool MerovaleChannel::StartAcquisition()
{
  int32_t fileFormat = 0;
  int32_t header = 1;
  ReadMachineRegistryDword(kImageKey, "FileFormat", fileFormat, 0, 0, 1000, false);
  ReadMachineRegistryDword(kImageKey, "Header", header, 1, 0, 1000, false);
  // Only FileFormat 0 together with Header 1 goes on. Any other pair is reported on the channel
  // and ends the attempt before the ini file is touched.
  if (fileFormat != 0 || header != 1) {
    GetDevice()->ReportMessageA(GetChannelId(), 0, "Config error",
                                "Merovale acquisition software is not properly configured.\r\n"
                                "Acquisition process will stop.");
    return false;
  }
  std::string ini;
  std::string folder;
  if (!GetScannerIniPath(ini) || !GetTempDir(folder))
    return false;
  // The path has to be in the ini file before the run starts. A folder D:\img gives D:\img\cr.raw,
  // from which CollectImages later derives the file names.
  if (!win32::WritePrivateProfileString("SCAN INIT", "Image Path", folder + "\\cr.raw", ini))
    return false;
  return RunExternalAcquisition(*GetDevice());
}

std::string MerovaleChannel::GetName()
{
  // Read once per loaded module.
  static const std::string name = [this] {
    std::string text = kDefaultName;
    std::string ini;
    if (GetScannerIniPath(ini)) {
      const std::string read = win32::GetPrivateProfileString(
          "SCANNER GLOBAL", "Scanner description", kDefaultName, ini);
      // An empty description keeps the default name; a longer one is cut to 127 bytes.
      if (!read.empty())
        text = read.substr(0, kMaxNameLength);
    }
    return text;
  }();
  return name;
}

int MerovaleChannel::GetModality(ImageWord imageSource)
{
  const auto* header = reinterpret_cast<const MerovaleRawImage*>(imageSource);
  return header ? header->GetModality() : kModalityNone;
}

bool MerovaleChannel::GetApplicationFolder(std::string& folder)
{
  folder = win32::SpecialFolderPath(win32::SpecialFolder::Windows).string();
  const bool windows = !folder.empty();
  // The registry read is a statement of its own so that it also happens when the Windows folder
  // was found; inside the final || it would be skipped.
  const bool read =
      ReadRegistryStringAt(win32::RegistryRoot::LocalMachine, kSoftwareKey, "AppPath", folder);
  if (!windows && !read)
    VX_TRACE(TraceLog::ERROR)("Can't get Application path!");
  VX_TRACE(TraceLog::INFORMATION)("Application path : %s", folder.c_str());
  return windows || read;
}

// Succeeds if either the application folder or DataPath is available. The file name is appended
// even on failure, so callers must test the result before using path.
bool MerovaleChannel::GetScannerIniPath(std::string& path)
{
  const bool application = GetApplicationFolder(path);
  const bool data =
      ReadRegistryStringAt(win32::RegistryRoot::LocalMachine, kSoftwareKey, "DataPath", path);
  path += "\\TORVIK.ini";
  if (!application && !data)
    VX_TRACE(TraceLog::ERROR)("Can't get torvik path!");
  VX_TRACE(TraceLog::INFORMATION)("torvik path : %s", path.c_str());
  return application || data;
}

bool MerovaleChannel::GetApplicationPathName(std::string& path)
{
  std::string folder;
  if (!GetApplicationFolder(folder))
    return false;
  path = folder + "\\" + kProgramName;
  return true;
}

// The device's work folder is the fallback for ImgPath. Without a device the fallback is empty,
// and the result is still true.
bool MerovaleChannel::GetTempDir(std::string& folder)
{
  folder = GetDevice() ? GetDevice()->GetWorkFolder() : std::string();
  MachineText(kSoftwareKey, "ImgPath", folder, folder);
  VX_TRACE(TraceLog::INFORMATION)("Image path : %s", folder.c_str());
  return true;
}

bool MerovaleChannel::BuildCommandLine(std::string& arguments, const PatientDataRow* patient)
{
  arguments = PatientArgument(patient);
  return true;
}

// Moves earlier scans out of the way, for D:\img into D:\ReadySav, so that they are not taken for
// new ones. The pattern covers cr.raw as well as the numbered cr1.raw, cr2.raw.
bool MerovaleChannel::PrepareImageFolder(const std::string& folder)
{
  return MoveFilesByPattern(folder, folder + "\\..\\ReadySav", "cr.*\\.raw");
}

bool MerovaleChannel::CollectImages(const std::string&, uint32_t count)
{
  std::string ini;
  if (!GetScannerIniPath(ini))
    return false;
  std::string base = win32::GetPrivateProfileString("SCAN INIT", "Image Path", "C:\\Temp", ini);
  if (const auto raw = base.find(".raw"); raw != std::string::npos)
    base.resize(raw);

  bool result = true;
  for (uint32_t i = 0; i < count; ++i) {
    // With base D:\img\cr, a single image is D:\img\cr.raw, while three are cr1.raw, cr2.raw and
    // cr3.raw. One failed image makes the final result false but does not stop the others.
    const std::string name = base + (count > 1 ? std::to_string(i + 1) : "") + ".raw";
    VX_TRACE(TraceLog::INFORMATION)("New Image =%s", name.c_str());
    HeldImage held;
    held.pixels = std::make_unique<std::vector<uint8_t>>();
    std::string why;
    // The header is checked against the file before its pixels are read: a short or damaged
    // file gives no image and is kept.
    if (!MerovaleRawImage::Load(name, held.header, *held.pixels, why)) {
      VX_TRACE(TraceLog::ERROR)("Image %s not read: %s", name.c_str(), why.c_str());
      result = false;
      continue;
    }
    const MerovaleRawImage& header = *held.header;
    VX_TRACE(TraceLog::INFORMATION)("Image size=%xx%x", header.Width(), header.Height());
    VXBuffer2D buffer(static_cast<int32_t>(header.Width()), static_cast<int32_t>(header.Height()),
                      1, header.Bits(), static_cast<int32_t>(header.Width() * header.SampleBytes()),
                      true);
    buffer.SetPlane(held.pixels->data(), 0);
    // Both addresses are taken before the move empties held. Moving the owning pointers does not
    // move what they point to, so the words and the header reference stay valid.
    const auto pixelsWord = reinterpret_cast<ImageWord>(held.pixels.get());
    const auto headerWord = reinterpret_cast<ImageWord>(held.header.get());
    held_.emplace(headerWord, std::move(held));
    // The image is already in held_ at this point, so a ReleaseImage call made from here on finds
    // it. Dropping a failed image below frees its memory but leaves its raw file on disk.
    const bool ok = FinishImage(buffer, pixelsWord, headerWord);
    // An image that never reached the writer is not coming back through the device.
    if (!ok && !IsPendingWrite(headerWord))
      held_.erase(headerWord);
    result = result && ok;
  }
  return result;
}

// Looks the image up by its header word alone; an unknown word is ignored. The memory is freed in
// either case, the raw file is deleted only if CanDeleteImageSource agrees.
void MerovaleChannel::ReleaseImage(ImageWord, ImageWord header)
{
  const auto found = held_.find(header);
  if (found == held_.end())
    return;
  // The file has to be dealt with before the erase, because its path comes from the header that
  // the erase destroys.
  if (CanDeleteImageSource(header))
    FileUtils::DeleteFile(found->second.header->Path());
  held_.erase(found);
}

} // namespace velor::acquisition
