/*
 * Runs a scan through the VistaScan programs, using registry entries, ini files and image files as
 * the link to them. After the path, folder and command line steps, PrepareImageFolder clears away
 * earlier jobs and writes a new numbered job file, LaunchProcess starts the program and waits for
 * its configuration process, and CollectImages picks up the descriptions that carry the new job's
 * identifier. HandOver keeps each image with its base path in held_ and passes their addresses on
 * as image words. Later calls read the path back through such a word, until DeleteScanFiles drops
 * the entry.
 */
#include "acquisition/duerr/VistaScanChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "acquisition/cr/miscellaneous.h"
#include "acquisition/duerr/VSBackupCallback.h"
#include "acquisition/duerr/VSDatFileJobFilter.h"
#include "acquisition/duerr/VSJobNameFileFilter.h"
#include "acquisition/duerr/VistaScanFiles.h"
#include "acquisition/framework/QueueFilesCallback.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "platform/win32/ExitGate.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"

using namespace velor::core;

namespace velor::acquisition {

namespace {

using namespace VemraDental::DataModule;

constexpr const char* kSoftwareKey = "Software\\Duerr\\VistaScan";
// Written into each new job file and looked for in PrepareImageFolder to find this system's
// earlier ones; with another name here, older job files would no longer be recognized.
constexpr const char* kJobName = "Vemra Solvex";
constexpr const char* kConfigProgram = "VistaScanConfig.exe";
constexpr uint32_t kWaitSliceMs = 100;

bool ReadVistaScanValue(const char* name, std::string& out)
{
  return ReadRegistryStringAt(win32::RegistryRoot::LocalMachine, kSoftwareKey, name, out);
}

// The word is the address of the string that HandOver allocated, so it can be read only while
// held_ keeps that entry.
const std::string& BaseOf(ImageWord base)
{
  return *reinterpret_cast<const std::string*>(base);
}

// Every row reversed left to right, in place.
void MirrorRows(VXBuffer2D& image)
{
  const int32_t width = image.GetWidth();
  const int32_t sampleBytes = image.GetContainerBits() <= 8 ? 1 : 2;
  for (uint32_t plane = 0; plane < image.GetChannels(); ++plane) {
    uint8_t* rows = image.GetPlanePtr(plane);
    if (rows == nullptr)
      continue;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
      // Rows start a stride apart, counted in bytes, while only width samples are reversed, so
      // padding at the end of a row stays where it is.
      uint8_t* row = rows + static_cast<size_t>(y) * image.GetStride();
      if (sampleBytes == 1) {
        std::reverse(row, row + width);
      } else {
        auto* samples = reinterpret_cast<uint16_t*>(row);
        std::reverse(samples, samples + width);
      }
    }
  }
}

} // namespace

bool VistaScanChannel::ImportPatientData(EquipmentDataRow*, ImageWord)
{
  return true;
}

bool VistaScanChannel::FillImageAttributes(InstanceDataRow* instance, ImageWord imageSource)
{
  return ReadImageSpacing(instance, imageSource);
}

bool VistaScanChannel::ReadImageSpacing(InstanceDataRow* instance, ImageWord base)
{
  SetIntraoralAnatomy(instance, base);
  const std::string dat = BaseOf(base) + ".dat";
  int64_t down = 37516;
  int64_t across = 37850;
  ReadIniNumber("imageinfo", "Res_Y", dat, "37516", down);
  ReadIniNumber("imageinfo", "Res_X", dat, "37850", across);
  if (auto* image = dynamic_cast<CrImageDataRow*>(instance)) {
    // The entries count millionths of a millimetre: the default 37516 gives 0.037516 mm. DICOM's
    // row spacing is the distance between rows, so Res_Y goes here.
    image->ImagerPixelSpacing[PixelAxes::Row].SetValue(static_cast<double>(down) * 0.000001);
    image->ImagerPixelSpacing[PixelAxes::Column].SetValue(static_cast<double>(across) * 0.000001);
  }
  return true;
}

bool VistaScanChannel::StartAcquisition()
{
  return RunExternalAcquisition(*GetDevice());
}

std::string VistaScanChannel::GetName()
{
  return "VistaScan";
}

bool VistaScanChannel::FinishImage(VXBuffer2D& image, ImageWord sourceWord, ImageWord imageSource)
{
  if (ClassifyScanImage(BaseOf(imageSource)) == kModalityPanoramic) {
    VX_TRACE(TraceLog::INFORMATION)("Apply VerticalFlipBuffer on CRPANO ( #2275 )");
    // Done before the base class step, so that step gets the mirrored pixels. The reversal is in
    // place: a second pass over the same image would undo it.
    MirrorRows(image);
  }
  return AcquisitionChannelCR::FinishImage(image, sourceWord, imageSource);
}

int VistaScanChannel::GetModality(ImageWord imageSource)
{
  return ClassifyScanImage(BaseOf(imageSource));
}

void VistaScanChannel::DeleteScanFiles(ImageWord, ImageWord base)
{
  const auto found = held_.find(base);
  if (found == held_.end())
    return;
  // The files go only when the base class allows it, but the entry goes either way. It is erased
  // last because path refers into it; afterwards the words of this image must not be used.
  if (CanDeleteImageSource(base)) {
    const std::string& path = *found->second.base;
    for (const char* extension : {".xyz", ".bmp", ".dat", ".txt"})
      FileUtils::DeleteFile(path + extension);
  }
  held_.erase(found);
}

bool VistaScanChannel::GetApplicationPathName(std::string& path)
{
  std::string command;
  const bool read = ReadVistaScanValue("VistaScanEasyApp", command);
  if (read) {
    // Cuts at the last blank: "C:\Scan\app.exe /x" gives "C:\Scan\app.exe".
    const auto blank = command.rfind(' ');
    path = blank == std::string::npos ? command : command.substr(0, blank);
  }
  VX_TRACE(TraceLog::INFORMATION)
  ("GetApplicationPathName returns %s (path = %s)\n", read ? "true" : "false", path.c_str());
  return read;
}

bool VistaScanChannel::GetTempDir(std::string& folder)
{
  std::string ini;
  if (!ReadVistaScanValue("IniFile", ini))
    return false;
  folder = "C:\\Temp";
  ReadIniString("Scanner", "ImagePath", folder, ini);
  // Only the check below uses the trimmed copy; the folder is returned as the ini file gives it,
  // or as C:\Temp when it has no entry.
  std::string trimmed = folder;
  while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/'))
    trimmed.pop_back();
  // A missing folder yields INVALID_FILE_ATTRIBUTES, which has every bit set, so the directory bit
  // alone would take it for a folder.
  const bool exists = (win32::GetFileAttributes(trimmed) & win32::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                      win32::GetFileAttributes(trimmed) != win32::INVALID_FILE_ATTRIBUTES;
  VX_TRACE(TraceLog::INFORMATION)
  ("GetTempDir returns %s (path = %s)\n", exists ? "true" : "false", folder.c_str());
  return exists;
}

bool VistaScanChannel::BuildCommandLine(std::string& arguments, const PatientDataRow*)
{
  arguments = " /VistaScanEasy /CloseOnCloseScan";
  return true;
}

bool VistaScanChannel::PrepareImageFolder(const std::string& imageFolder)
{
  const std::string backup = imageFolder + "\\ImagesSav";
  if (!FileUtils::CreateDirectory(backup))
    return false;
  std::string jobs;
  if (!ReadVistaScanValue("VistaScanEasyJobs", jobs))
    return false;
  uint32_t highest = 0;
  VSBackupCallback callback(imageFolder, backup, highest);
  VSJobNameFileFilter ours(kJobName);
  // The walk must end before a number is taken: the callback raises highest for each job file it
  // visits, whoever wrote it, but backs up and deletes only those that pass ours. The new job file
  // is written afterwards, so it is not swept up with the old ones.
  if (!FileUtils::WalkDirectory(jobs, "VSJob[0-9]*\\.ini", callback, &ours, kWalkCaseInsensitive))
    return false;
  char identifier[32];
  // At least three digits: a highest number of 41 gives VSJob042, 1234 gives VSJob1235, and a
  // folder without jobs VSJob001.
  std::snprintf(identifier, sizeof identifier, "VSJob%.3u", highest + 1);
  jobIdentifier_ = identifier;
  jobFilePath_ = jobs + "\\" + jobIdentifier_ + ".ini";
  WriteIniString("Parameter", "Scanmode", "-1", jobFilePath_);
  WriteIniString("Parameter", "IdentifierString", jobIdentifier_, jobFilePath_);
  WriteIniString("Parameter", "JobName", kJobName, jobFilePath_);
  WriteIniString("Parameter", "AutoClose", "1", jobFilePath_);
  return true;
}

bool VistaScanChannel::LaunchProcess(uint32_t& exitCode, const std::string& path,
                                     const std::string& arguments)
{
  // The program's path is quoted: a blank in it would otherwise make another program of it.
  if (win32::WinExec(win32::QuoteProgramPath(path) + " " + arguments, 1) < 32)
    return false;
  win32::ProcessHandle config = FindProcessByName(kConfigProgram);
  if (config.Valid()) {
    // A configuration process that never ends is stopped after the longest wait, when this
    // process started it; one the user started is only waited for and goes on. Which it is is
    // seen now, while the program that started ours may still run. The wait goes in slices:
    // when the host process exits meanwhile, the scan stops here.
    const bool ours = win32::StartedByThisProcess(config.Id());
    const uint32_t limitMs = ProgramTimeoutMs();
    uint32_t waited = 0;
    // Starts as a timeout, so a stop requested before the first wait is not taken for a normal
    // end.
    uint32_t result = win32::WAIT_TIMEOUT;
    win32::ExitGate::Arm();
    while (waited < limitMs && !StopRequested() &&
           (result = config.Wait(std::min(kWaitSliceMs, limitMs - waited))) ==
               win32::WAIT_TIMEOUT) {
      // A full slice is added even after a shorter last one: a limit of 250 ms waits 100, 100 and
      // 50, and 300 ends the loop.
      waited += kWaitSliceMs;
      win32::ExitGate::Checkpoint();
    }
    if (result != win32::WAIT_OBJECT_0) {
      if (!ours) {
        VX_TRACE(TraceLog::ERROR)
        ("%s (%d) %s; this process did not start it, so it goes on", kConfigProgram,
         static_cast<int>(config.Id()),
         StopRequested() ? "is no longer waited for: the acquisition was given up"
                         : "did not end in time");
        return false;
      }
      if (StopRequested())
        VX_TRACE(TraceLog::ERROR)("The acquisition was given up: %s is stopped", kConfigProgram);
      else
        VX_TRACE(TraceLog::ERROR)
      ("%s did not end within %u s and is stopped", kConfigProgram, limitMs / 1000);
      config.Terminate();
      config.Wait(5000);
      return false;
    }
  }
  // Not a count: CollectImages ignores the number, but zero would make the shared sequence skip
  // collection.
  exitCode = 1;
  return true;
}

bool VistaScanChannel::CollectImages(const std::string& folder, uint32_t)
{
  QueueFilesCallback descriptions;
  VSDatFileJobFilter ofJob(jobIdentifier_);
  FileUtils::WalkDirectory(folder, ".*\\.dat", descriptions, &ofJob, kWalkCaseInsensitive);

  bool result = true;
  for (const std::string& dat : descriptions.Files()) {
    const std::string base = dat.substr(0, dat.rfind('.'));
    bool ok = false;
    int64_t height = 0;
    int64_t width = 0;
    int64_t bits = 0;
    if (ReadIniNumber("imageinfo", "Pixel_Y", dat, "", height) &&
        ReadIniNumber("imageinfo", "Pixel_X", dat, "", width) &&
        ReadIniNumber("imageinfo", "BitsPerPixel", dat, "", bits)) {
      auto image = std::make_unique<VXImage>();
      velor::core::Status why;
      if (ReadScanRaw(base + ".xyz", static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                      static_cast<uint16_t>(bits), *image, why))
        ok = HandOver(std::move(image), base);
      else
        VX_TRACE(TraceLog::ERROR)
      ("%s.xyz not read: %s, %s", base.c_str(), why.CodeName(), why.Text());
    }
    // A bitmap that loads sets ok anew, so a scan with only a bitmap can still count as collected;
    // an absent one leaves the raw image's result.
    auto bitmap = std::make_unique<VXImage>();
    velor::core::Status why;
    if (LoadScanBitmap(base + ".bmp", *bitmap, why))
      ok = HandOver(std::move(bitmap), base);
    else if (why.Code() != velor::core::StatusCode::Io) // most scans come without a bitmap
      VX_TRACE(TraceLog::ERROR)
    ("%s.bmp not read: %s, %s", base.c_str(), why.CodeName(), why.Text());
    // One failure makes the whole result false, but the remaining descriptions are still handled.
    result = result && ok;
  }
  return result;
}

bool VistaScanChannel::HandOver(std::unique_ptr<VXImage> image, const std::string& base)
{
  HeldImage held{std::move(image), std::make_unique<std::string>(base)};
  VXImage& pixels = *held.image;
  const auto imageWord = reinterpret_cast<ImageWord>(held.image.get());
  const auto baseWord = reinterpret_cast<ImageWord>(held.base.get());
  // Moving held changes who owns the image and the string, not where they are, so both words and
  // the pixels reference taken above still point to them.
  held_.emplace(baseWord, std::move(held));
  const bool ok = FinishImage(pixels, imageWord, baseWord);
  // An image that never reached the writer is not coming back through the device.
  if (!ok && !IsPendingWrite(baseWord))
    held_.erase(baseWord);
  return ok;
}

} // namespace velor::acquisition
