// FillRawImage end to end (own-parser read, MONOCHROME1 inversion, the filter the registry
// selects, mirror, reduction to 8 or 16 bits, caption) followed by the packed bitmap of the
// native transfer, for every modality code the data source enhances at each contrast value, on
// phantoms of the real sizes: 3000 x 1500 16-bit panoramic, 2400 x 3000 cephalometric, 1600 x
// 1200 12-bit intraoral, 2500 x 2000 plates. Anchors of the same size in the same run: DCMTK's
// loadFile of the same file, OpenCV's CLAHE and GaussianBlur. The product's goal is every row
// under 100 ms on one core.
//
// Where the own-parser adapter is not built, the rows time the same steps from the decoded
// frame (read excluded) and say so. With --memory the program gives instead the peak resident
// size of one FillRawImage per modality code beside 4x the image's bytes.

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dctk.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"
#include "foundations/imaging/LargeBlockCache.h"
#include "foundations/imaging/VXBitmap.h"
#include "foundations/imaging/VXImage.h"
#include "platform/win32/MemoryHandle.h"
#include "platform/win32/Registry.h"
#include "twain/imageprocessing/AcquiredImageProcessing.h"
#include "twain/imageprocessing/FillRawImage.h"
#include "twain/imageprocessing/ModalityFilterTable.h"

using namespace velor::twain;

namespace {

namespace fs = std::filesystem;

struct Phantom
{
  const char* name;
  int32_t width;
  int32_t height;
  int32_t bits;
};

const Phantom kPanoramic{"pano 3000x1500/16", 3000, 1500, 16};
const Phantom kCeph{"ceph 2400x3000/16", 2400, 3000, 16};
const Phantom kIntraoral{"io 1600x1200/12", 1600, 1200, 12};
const Phantom kPlate{"plate 2500x2000/16", 2500, 2000, 16};

// How a file of each modality code is written so that the data source classifies it so.
struct CodeFile
{
  int32_t code;
  const Phantom* phantom;
  const char* sopClass;
  const char* modality;
  const char* model;      // (0008,1090)
  const char* processing; // (0018,1401), empty for none
  const char* plate;      // (0018,1260), CR only
  bool monochrome1;
};

constexpr const char* kDxProcessing = "1.2.840.10008.5.1.4.1.1.1.1.1";
constexpr const char* kIoProcessing = "1.2.840.10008.5.1.4.1.1.1.3.1";
constexpr const char* kCr = "1.2.840.10008.5.1.4.1.1.1";

const std::vector<CodeFile> kCodes = {
    {2, &kCeph, kDxProcessing, "DX", "Vemra 510C", "", "", false},
    {3, &kCeph, kDxProcessing, "DX", "Vemra 510C", "3", "", false},
    {4, &kCeph, kDxProcessing, "DX", "V610-C", "", "", false},
    {5, &kPanoramic, kDxProcessing, "PX", "VT500", "", "", false},
    {6, &kPanoramic, kDxProcessing, "PX", "V610", "", "", false},
    {11, &kIntraoral, kIoProcessing, "IO", "Zep 5 HS", "", "", false},
    {12, &kIntraoral, kIoProcessing, "IO", "Zep 5 HR", "", "", false},
    {13, &kIntraoral, kIoProcessing, "IO", "Zep 6", "", "", false},
    {14, &kIntraoral, kIoProcessing, "IO", "Zep 6 ACCESS", "", "", false},
    {15, &kIntraoral, kIoProcessing, "IO", "Vemra Zep 460", "", "", false},
    {16, &kIntraoral, kIoProcessing, "IO", "Vemra Zep 360", "", "", false},
    {17, &kIntraoral, kIoProcessing, "IO", "Zep 6", "2", "", false},
    {18, &kIntraoral, kIoProcessing, "IO", "Zep 6 ACCESS", "2", "", false},
    {19, &kIntraoral, kIoProcessing, "IO", "Vemra Zep 460", "2", "", false},
    {20, &kIntraoral, kIoProcessing, "IO", "Vemra Zep 360", "2", "", false},
    {22, &kIntraoral, kIoProcessing, "IO", "Vemra Zep 480", "", "", false},
    {30, &kPlate, kCr, "CR", "", "", "Vemra IO", true},
    {31, &kPlate, kCr, "CR", "", "", "Vemra PANO", true},
    {32, &kPlate, kCr, "CR", "", "", "Vemra CEPH", true},
};

// A radiograph-like phantom: a gradient, a bright elliptic jaw with teeth-like stripes, noise.
std::vector<uint16_t> MakePixels(const Phantom& p)
{
  std::vector<uint16_t> pixels(static_cast<size_t>(p.width) * p.height);
  std::mt19937 random(7);
  const int32_t top = (1 << p.bits) - 1;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      double v = 0.2 + 0.3 * x / p.width;
      const double dx = (x - p.width / 2.0) / (p.width * 0.4);
      const double dy = (y - p.height / 2.0) / (p.height * 0.3);
      if (dx * dx + dy * dy < 1.0)
        v = 0.6 + 0.2 * ((x / 40) % 2);
      v += (static_cast<int32_t>(random() % 201) - 100) / 4000.0;
      pixels[static_cast<size_t>(y) * p.width + x] =
          static_cast<uint16_t>(std::clamp(v, 0.0, 1.0) * top);
    }
  }
  return pixels;
}

bool WriteDicom(const std::string& path, const CodeFile& c, const std::vector<uint16_t>& pixels)
{
  DcmFileFormat file;
  DcmDataset* ds = file.getDataset();
  char uid[100];
  ds->putAndInsertString(DCM_SOPClassUID, c.sopClass);
  ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
  ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid));
  ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid));
  ds->putAndInsertString(DCM_Modality, c.modality);
  ds->putAndInsertString(DCM_Manufacturer, "Solvex");
  if (*c.model != '\0')
    ds->putAndInsertString(DCM_ManufacturerModelName, c.model);
  if (*c.processing != '\0')
    ds->putAndInsertString(DCM_AcquisitionDeviceProcessingCode, c.processing);
  if (*c.plate != '\0')
    ds->putAndInsertString(DCM_PlateType, c.plate);
  ds->putAndInsertString(DCM_ImagerPixelSpacing, "0.1\\0.1");
  ds->putAndInsertString(DCM_PhotometricInterpretation,
                         c.monochrome1 ? "MONOCHROME1" : "MONOCHROME2");
  ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  ds->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(c.phantom->height));
  ds->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(c.phantom->width));
  ds->putAndInsertUint16(DCM_BitsAllocated, 16);
  ds->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(c.phantom->bits));
  ds->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(c.phantom->bits - 1));
  ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
  ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(),
                              static_cast<unsigned long>(pixels.size()));
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

fs::path WorkFolder()
{
  static const fs::path folder = [] {
    fs::path root =
        fs::temp_directory_path() / ("velor_bench_pipeline_" + std::to_string(getpid()));
    fs::create_directories(root / "files");
    setenv("VELOR_SYSTEM_ROOT", root.c_str(), 1);
    return root;
  }();
  return folder;
}

void SetUserDword(const std::string& key, const std::string& value, uint32_t number)
{
  win32::RegistrySetDword(win32::RegistryRoot::CurrentUser, "Software\\" + key, value, number);
}

bool OwnParserReads(const std::string& path)
{
  namespace DA = VemraDental::DataModule::DataAdapterModule;
  std::unique_ptr<DA::DataAdapter> adapter(DA::CreateDataAdapter(2, path));
  return adapter != nullptr;
}

// The native transfer's bitmap of the finished image, made and freed.
void PackedBitmap(const VXImage& image)
{
  VXBitmap bitmap;
  win32::MemoryHandle handle = nullptr;
  if (bitmap.SetFromBuffer(image) && bitmap.GetPackedDib(handle))
    win32::FreeMemory(handle);
}

struct Source
{
  std::string path;
  VXImage frame; // the decoded frame, for the rows that cannot read files
  cv::Mat mat;
};

std::map<int32_t, std::unique_ptr<Source>>& Sources()
{
  static std::map<int32_t, std::unique_ptr<Source>> sources;
  return sources;
}

Source& SourceOf(const CodeFile& c)
{
  auto& slot = Sources()[c.code];
  if (slot)
    return *slot;
  slot = std::make_unique<Source>();
  const std::vector<uint16_t> pixels = MakePixels(*c.phantom);
  slot->path = (WorkFolder() / "files" / ("code" + std::to_string(c.code) + ".dcm")).string();
  WriteDicom(slot->path, c, pixels);
  slot->frame.Allocate(c.phantom->width, c.phantom->height, 1,
                       static_cast<uint32_t>(c.phantom->bits), 0);
  for (int32_t y = 0; y < c.phantom->height; ++y)
    std::memcpy(slot->frame.GetPlanePtr(0) + static_cast<ptrdiff_t>(y) * slot->frame.GetStride(),
                pixels.data() + static_cast<size_t>(y) * c.phantom->width,
                static_cast<size_t>(c.phantom->width) * 2);
  slot->mat = cv::Mat(c.phantom->height, c.phantom->width, CV_16U);
  std::memcpy(slot->mat.data, pixels.data(), pixels.size() * 2);
  return *slot;
}

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS"), 0 when absent.
uint64_t StatusKilobytes(const std::string& field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return 0;
}

// The peak resident size of one FillRawImage per modality code, each in a process of its own
// (forked before the call, the cache of large blocks drained first, so that no earlier call's
// memory nor its cached blocks are counted):
// the peak over the resident size before the call, the free memory the parent's heap held
// given back first, beside 4x the image's bytes. "cached MB" is what the cache of large blocks
// holds mapped after the call (image planes and scratch given back; pages never touched are
// mapped but not resident, so it may exceed the peak).
int MemoryFigures()
{
  std::printf(
      "\nPeak resident size of one FillRawImage per modality code (every contrast "
      "value, 8-bit result), each in a fresh process; goal: at most 4x the image's bytes\n");
  std::printf("%-6s %-20s %10s %10s %10s %7s %12s  %s\n", "code", "image", "image MB", "before MB",
              "peak+ MB", "x image", "cached MB", "goal");
  std::fflush(stdout);
  int failures = 0;
  for (const CodeFile& c : kCodes) {
    Source& source = SourceOf(c);
    const velor::twain::ModalityFilterRow* row = velor::twain::FindModalityRow(c.code);
    int32_t values = 0;
    for (int32_t filter : row->filters)
      values += filter != 0 ? 1 : 0;
    for (int32_t value = 0; value < std::max(values, 1); ++value) {
      SetUserDword("Solvex", "TwainBitsPerPixel", 8);
      SetUserDword(row->registryKey, row->registryValue, static_cast<uint32_t>(value));
      std::fflush(stdout);
      // The parent's cached blocks are given back before the fork: the child would otherwise
      // reuse pages resident before its figure starts, shared with the parent, and count less
      // than a data source processing its first image.
      velor::imaging::LargeBlockCache::Drain();
      const pid_t child = fork();
      if (child == 0) {
        // Free memory the parent's heap still holds (the phantoms' temporaries) is given back
        // first: the call would otherwise reuse those resident pages unseen, and the figure would
        // depend on what the codes set up before it left behind. Writing 5 to clear_refs then
        // starts the peak (VmHWM) again from the present size.
        malloc_trim(0);
        {
          std::ofstream clear("/proc/self/clear_refs");
          clear << "5";
        }
        const uint64_t before = StatusKilobytes("VmRSS");
        bool done = false;
        {
          VXImage image;
          float spacing = 0.25f;
          done = FillRawImage(source.path, image, spacing);
        }
        const uint64_t peak = StatusKilobytes("VmHWM");
        const double imageMb =
            c.phantom->width * static_cast<double>(c.phantom->height) * 2.0 / 1e6;
        const double grownMb =
            peak > before ? static_cast<double>(peak - before) * 1024.0 / 1e6 : 0.0;
        const std::string size = std::to_string(c.phantom->width) + "x" +
                                 std::to_string(c.phantom->height) + "/" +
                                 std::to_string(c.phantom->bits);
        std::printf("%-6s %-20s %10.1f %10.1f %10.1f %7.2f %12.1f  %s\n",
                    (std::to_string(c.code) + " c" + std::to_string(value)).c_str(), size.c_str(),
                    imageMb, static_cast<double>(before) * 1024.0 / 1e6, grownMb, grownMb / imageMb,
                    static_cast<double>(velor::imaging::LargeBlockCache::CachedBytes()) / 1e6,
                    !done ? "FillRawImage failed" : (grownMb <= 4.0 * imageMb ? "met" : "over"));
        std::fflush(stdout);
        _exit(done ? 0 : 1);
      }
      int status = 0;
      if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 0)
        ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  // --memory: the peak resident size per modality code instead of the timings.
  bool memory = false;
  for (int i = 1; i < argc; ++i)
    memory = memory || std::string(argv[i]) == "--memory";
  if (memory) {
    WorkFolder();
    const int result = MemoryFigures();
    std::error_code error;
    fs::remove_all(WorkFolder(), error);
    return result;
  }
  benchmark::Initialize(&argc, argv);
  WorkFolder();
  velor::bench::PeerTable table(5);
  bool reads = true;
  for (const CodeFile& c : kCodes) {
    Source& source = SourceOf(c);
    reads = reads && OwnParserReads(source.path);
  }
  // Anchors per size: our own parser's read (inside every FillRawImage row) beside DCMTK's
  // loadFile of the same file, and OpenCV's GaussianBlur.
  std::map<const Phantom*, bool> anchored;
  for (const CodeFile& c : kCodes) {
    if (anchored[c.phantom])
      continue;
    anchored[c.phantom] = true;
    Source* source = &SourceOf(c);
    if (reads) {
      table.Add(
          std::string("own-parser read ") + c.phantom->name,
          [source] {
            namespace DM = VemraDental::DataModule;
            namespace DA = VemraDental::DataModule::DataAdapterModule;
            std::unique_ptr<DA::DataAdapter> adapter(DA::CreateDataAdapter(2, source->path));
            DM::PatientDataSet dataSet;
            DM::DataCollection<DM::InstanceDataRow*> instances;
            DA::DataFillOptions options = DA::FillOption::LoadPixelData;
            int32_t frame = 0;
            int32_t alignment = 1;
            int32_t interleave = 0;
            int32_t sopClass = 0;
            adapter->Fill(&dataSet, instances, &options, frame, alignment, interleave, sopClass);
          },
          [source] {
            DcmFileFormat file;
            file.loadFile(source->path.c_str());
            const Uint16* data = nullptr;
            file.getDataset()->findAndGetUint16Array(DCM_PixelData, data);
          },
          "DCMTK loadFile of the same file");
    }
    table.Add(
        std::string("anchor OpenCV GaussianBlur 5x5 ") + c.phantom->name,
        [source] {
          cv::Mat out;
          cv::GaussianBlur(source->mat, out, cv::Size(5, 5), 0);
        },
        {}, "an anchor, no peer");
  }
  for (const CodeFile& c : kCodes) {
    const velor::twain::ModalityFilterRow* row = velor::twain::FindModalityRow(c.code);
    int32_t values = 0;
    for (int32_t filter : row->filters)
      values += filter != 0 ? 1 : 0;
    for (int32_t value = 0; value < values; ++value) {
      for (uint32_t bits : {8u, 16u}) {
        if (bits == 16 && value != 0)
          continue; // the 16-bit reduction once per code
        Source* source = &SourceOf(c);
        const std::string name = std::string(reads ? "FillRawImage " : "Process (no read) ") +
                                 std::to_string(c.code) + " c" + std::to_string(value) + " " +
                                 std::to_string(bits) + "b " + c.phantom->name;
        const CodeFile code = c;
        auto ours = [source, code, reads] {
          VXImage image;
          if (reads) {
            float spacing = 0.25f;
            FillRawImage(source->path, image, spacing);
          } else {
            VXImage input;
            source->frame.DuplicateInto(input, 0);
            velor::twain::ProcessAcquiredImage(input, code.monochrome1, code.code, image);
          }
          PackedBitmap(image);
        };
        auto peer = [source] {
          cv::Mat out;
          cv::createCLAHE(2.0, cv::Size(8, 8))->apply(source->mat, out);
        };
        // The settings this row runs with are the user's choice, written by the settings
        // program, not by the data source: they are written untimed, before each call.
        auto settings = [bits, row, value] {
          SetUserDword("Solvex", "TwainBitsPerPixel", bits);
          SetUserDword(row->registryKey, row->registryValue, static_cast<uint32_t>(value));
        };
        table.Add(name, ours, peer, "OpenCV CLAHE 8x8 of the same size", settings);
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  table.Print(reads ? "The data source's pipeline per modality code and contrast value"
                    : "The data source's pipeline per modality code and contrast value "
                      "(the own-parser adapter is not built: read excluded)");
  benchmark::Shutdown();
  std::error_code error;
  fs::remove_all(WorkFolder(), error);
  return 0;
}
