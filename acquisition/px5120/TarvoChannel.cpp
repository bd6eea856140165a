/*
 * Runs an external program for a patient and turns the DICOM files it leaves in its ready folder
 * into images. Older files are moved aside beforehand; afterwards CollectImages loads each file
 * into a data set, checks its pixel description and passes the pixels to FinishImage. The data
 * set's address serves as the image's word, through which the import, attribute and modality
 * methods get back to the file's rows. held_ is keyed by that word and keeps the data set and path
 * alive until ReleaseImage.
 */
#include "acquisition/px5120/TarvoChannel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "acquisition/framework/FileUtils.h"
#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/core/RegistryReader.h"
#include "foundations/core/TraceLog.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/FolderListing.h"

using namespace velor::core;

namespace velor::acquisition {

namespace {

using namespace VemraDental::DataModule;
using DataAdapterModule::CreateDataAdapter;
using DataAdapterModule::DataAdapter;
using DataAdapterModule::DataFillOptions;

constexpr const char* kSoftwareKey = "Software\\Vemra\\VemraQC";
// Type 0: the DICOM file adapter over the outside access library.
constexpr int32_t kEtiamFileAdapter = 0;
// Pixel data read as one block.
constexpr DataFillOptions kPixelsAsBlock = 0x2;

bool MachineText(const char* value, std::string& out)
{
  return ReadRegistryStringAt(win32::RegistryRoot::LocalMachine, kSoftwareKey, value, out);
}

// The word is the plain address of a data set owned by held_, so it is valid only while its entry
// exists.
PatientDataSet* DataSetOf(ImageWord imageSource)
{
  return reinterpret_cast<PatientDataSet*>(imageSource);
}

// Each failure, including a first row of another type, comes back as null, so callers need a
// single check.
InstanceDataRow* FirstInstance(PatientDataSet* dataSet)
{
  if (dataSet == nullptr)
    return nullptr;
  DataCollection<DataRow*> rows;
  if (!dataSet->GetInstanceRows(rows))
    return nullptr;
  return dynamic_cast<InstanceDataRow*>(rows.GetFirst());
}

CrImageDataRow* FirstCrImage(PatientDataSet* dataSet)
{
  return dynamic_cast<CrImageDataRow*>(FirstInstance(dataSet));
}

// "*.dcm" of the folder in name order (as the system's file search lists them on its own disks).
std::vector<std::string> DicomFilesOf(const std::string& folder)
{
  std::vector<std::string> listed;
  std::vector<std::string> names;
  if (!win32::ListFolder(folder, listed))
    return names;
  std::error_code ec;
  for (std::string& name : listed) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The length test drops a file named only ".dcm". A folder with a matching name is skipped
    // too, and the error code turns a failed file query into a skip instead of an exception.
    if (lower.size() > 4 && lower.ends_with(".dcm") &&
        std::filesystem::is_regular_file(win32::NativePath(folder + "/" + name), ec))
      names.push_back(std::move(name));
  }
  return names;
}

} // namespace

// The path and the data set are separate heap objects because their addresses are handed out as
// words, which must stay the same when ownership moves into held_.
struct TarvoChannel::HeldImage
{
  std::unique_ptr<std::string> path;
  std::unique_ptr<PatientDataSet> dataSet;
};

// Constructor and destructor are defined here, below HeldImage, because destroying the held
// entries needs the complete type.
TarvoChannel::TarvoChannel() = default;
TarvoChannel::~TarvoChannel() = default;

// Follows the file's own rows from instance to series to equipment. If a link is missing, it
// returns false and leaves the caller's row as it was.
bool TarvoChannel::ImportPatientData(EquipmentDataRow* equipment, ImageWord imageSource)
{
  PatientDataSet* dataSet = DataSetOf(imageSource);
  InstanceDataRow* instance = FirstInstance(dataSet);
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* fileEquipment = nullptr;
  if (equipment == nullptr || instance == nullptr ||
      !dataSet->GetSeriesOfInstance(instance, series) || series == nullptr ||
      !dataSet->GetEquipmentOfSeries(series, fileEquipment) || fileEquipment == nullptr)
    return false;
  equipment->Manufacturer = fileEquipment->Manufacturer;
  equipment->ManufacturersModelName = fileEquipment->ManufacturersModelName;
  return true;
}

bool TarvoChannel::FillImageAttributes(InstanceDataRow* instance, ImageWord imageSource)
{
  SetIntraoralAnatomy(instance, imageSource);
  CrImageDataRow* file = FirstCrImage(DataSetOf(imageSource));
  auto* image = dynamic_cast<CrImageDataRow*>(instance);
  // Without a CR row on both sides there is nothing to copy, which does not count as a failure.
  if (file == nullptr || image == nullptr)
    return true;
  image->Ilmo_HolderPosition = file->Ilmo_HolderPosition;
  // The spacing the program writes as Pixel Spacing is the imager's.
  image->ImagerPixelSpacing = file->PixelSpacing;
  // Drops what the row held here, so that the spacing is stated only as the imager's.
  image->PixelSpacing.Clear();
  return true;
}

bool TarvoChannel::StartAcquisition()
{
  return RunExternalAcquisition(*GetDevice());
}

std::string TarvoChannel::GetName()
{
  return "PX5120";
}

// The holder type is compared exactly, so a different spelling or letter case gives no modality,
// just as a missing value does.
int TarvoChannel::GetModality(ImageWord imageSource)
{
  CrImageDataRow* file = FirstCrImage(DataSetOf(imageSource));
  if (file == nullptr || file->Ilmo_HolderType.IsNull())
    return kModalityNone;
  const std::string holder = file->Ilmo_HolderType.GetText(Charset::Utf8);
  if (holder == "IO")
    return kModalityIntraoral;
  if (holder == "PAN")
    return kModalityPanoramic;
  if (holder == "CEPH")
    return kModalityCephalometric;
  return kModalityNone;
}

bool TarvoChannel::GetApplicationPathName(std::string& path)
{
  if (!MachineText("Path", path))
    return false;
  path += "\\IlmoDent\\bin\\VemraDent.exe";
  return true;
}

bool TarvoChannel::GetTempDir(std::string& folder)
{
  if (!MachineText("ImagesPath", folder))
    return false;
  folder += "\\Ready\\";
  return true;
}

bool TarvoChannel::BuildCommandLine(std::string& arguments, const PatientDataRow* patient)
{
  arguments = PatientArgument(patient);
  return true;
}

bool TarvoChannel::PrepareImageFolder(const std::string& folder)
{
  return MoveFilesByPattern(folder, folder + "..\\ReadySav", ".*\\.dcm");
}

bool TarvoChannel::CollectImages(const std::string& folder, uint32_t count)
{
  const std::vector<std::string> files = DicomFilesOf(folder);
  if (files.empty())
    return false;
  uint32_t handed = 0;
  // An unreadable file still uses up one of the count turns. With count 2 and three files of which
  // the first is bad, only the second is handed over and the third is not tried.
  for (size_t i = 0; i < files.size() && i < count; ++i) {
    auto held = std::make_unique<HeldImage>();
    held->path = std::make_unique<std::string>(folder + "\\" + files[i]);
    held->dataSet = std::make_unique<PatientDataSet>();
    std::unique_ptr<DataAdapter> adapter(
        CreateDataAdapter(kEtiamFileAdapter, win32::NativePath(*held->path)));
    DataCollection<InstanceDataRow*> rows;
    DataFillOptions options = kPixelsAsBlock;
    int32_t optionValue = 0;
    int32_t rowAlignment = 1;
    int32_t interleave = 0;
    int32_t sopClass = 0;
    if (!adapter || !adapter->Fill(held->dataSet.get(), rows, &options, optionValue, rowAlignment,
                                   interleave, sopClass)) {
      const velor::core::Status why =
          adapter ? adapter->GetRefusal()
                  : velor::core::Status{velor::core::StatusCode::Internal, "no data adapter"};
      VX_TRACE(TraceLog::ERROR)
      ("%s cannot be read: %s, %s", held->path->c_str(), why.CodeName(), why.Text());
      continue;
    }
    auto* image = dynamic_cast<ImageDataRow*>(rows.GetFirst());
    if (image == nullptr)
      continue;
    const ImagePixelDataType& pixels = image->ImagePixel;
    const int32_t width = pixels.Columns.GetValue();
    const int32_t height = pixels.Rows.GetValue();
    const int32_t samples = pixels.SamplesPerPixel.IsNull() ? 1 : pixels.SamplesPerPixel.GetValue();
    const int32_t bits = pixels.BitsStored.GetValue();
    const int32_t allocated = pixels.BitsAllocated.GetValue();
    const uint32_t size = pixels.PixelData.GetSize();
    // The buffer reads samples as wide as Bits Stored makes them: the file's samples must be
    // that wide, with the stored bits (and the high bit) inside them.
    const bool layoutFits = (allocated == 8 && bits <= 8) || (allocated == 16 && bits > 8);
    const bool highBitFits = pixels.HighBit.IsNull() || (pixels.HighBit.GetValue() >= 0 &&
                                                         pixels.HighBit.GetValue() < allocated);
    // The pixel data must hold the rows the description promises.
    const int32_t sampleBytes = allocated / 8;
    // The sign checks come first because the size is divided by the height. For 300 x 200 with one
    // 16-bit sample a row needs 600 bytes: 120000 bytes pass, while 119999 / 200 rounds down to
    // 599 and is refused.
    if (pixels.PixelData.IsNull() || width <= 0 || height <= 0 || samples <= 0 || bits <= 0 ||
        bits > 16 || !layoutFits || !highBitFits ||
        size / static_cast<uint32_t>(height) <
            static_cast<uint32_t>(width) * static_cast<uint32_t>(sampleBytes * samples)) {
      VX_TRACE(TraceLog::ERROR)("%s holds no usable image", held->path->c_str());
      continue;
    }
    VXBuffer2D buffer(width, height, static_cast<uint32_t>(samples), static_cast<uint32_t>(bits),
                      static_cast<int32_t>(size / static_cast<uint32_t>(height)), true);
    buffer.SetPlane(pixels.PixelData.GetData(), 0);
    // Both words are taken before the move below, which leaves held empty.
    const auto pathWord = reinterpret_cast<ImageWord>(held->path.get());
    const auto dataSetWord = reinterpret_cast<ImageWord>(held->dataSet.get());
    // Entered before FinishImage, so that a release arriving while it runs finds the image. The
    // rows and pixels in use stay where they are, as only the pointer to them moves.
    held_.emplace(dataSetWord, std::move(held));
    // The adapter on the file is gone before ReleaseImage can come to delete that file.
    adapter.reset();
    if (FinishImage(buffer, pathWord, dataSetWord)) {
      ++handed;
    } else if (!IsPendingWrite(dataSetWord)) {
      // With no write pending the entry is dropped at once, and its file stays on disk. While a
      // write is pending the entry must stay for ReleaseImage, although the image is not counted
      // as handed over.
      held_.erase(dataSetWord);
    }
  }
  // Fewer images than the program announced (a file missing or unreadable) is a failure, though
  // every good image has been handed over.
  if (handed < count)
    VX_TRACE(TraceLog::ERROR)("%u of %u images read", handed, count);
  // The first condition matters for a count of 0, where 0 == 0 would otherwise report success with
  // no image.
  return handed > 0 && handed == count;
}

// An unknown word, or one already released, is ignored.
void TarvoChannel::ReleaseImage(ImageWord, ImageWord dataSet)
{
  const auto found = held_.find(dataSet);
  if (found == held_.end())
    return;
  // The file is deleted before the entry is erased, because the entry owns the path. If deletion
  // is not allowed, only the memory is freed.
  if (CanDeleteImageSource(dataSet))
    win32::DeleteFile(*found->second->path);
  held_.erase(found);
}

} // namespace velor::acquisition
