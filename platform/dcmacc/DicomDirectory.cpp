/*
 * Reads a DICOMDIR into a tree of patients, studies, series and leaves, and writes a new one for
 * the files of a folder. Opening loads the data set and the file offsets of its records; a browse
 * then makes one record per item of the record sequence and links them, by the stored offsets
 * where they fit the file and otherwise by the order of the items. Records point into the loaded
 * data set and last only until the next browse or the directory's end. Writing goes through DCMTK,
 * after a scan of each file.
 */
#include "platform/dcmacc/DicomDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/oflog/oflog.h>

#include <filesystem>
#include <set>

#include "platform/dcmacc/DataSetFile.h"
#include "platform/dcmacc/ToolkitLog.h"

namespace velor::dcmacc {

namespace {

constexpr uint16_t kDirectoryGroup = 0x0004;
constexpr uint16_t kFirstRecordOffset = 0x1200;
constexpr uint16_t kRecordSequence = 0x1220;
constexpr uint16_t kNextRecordOffset = 0x1400;
constexpr uint16_t kRecordInUse = 0x1410;
constexpr uint16_t kLowerRecordOffset = 0x1420;
constexpr uint16_t kRecordType = 0x1430;
constexpr uint16_t kReferencedFileId = 0x1500;
constexpr uint16_t kInactiveRecord = 0x0000;
constexpr const char* kDirectoryStorageClass = "1.2.840.10008.1.3.10";

// The value is cut at its first zero byte and then stripped of spaces at both ends: "STUDY " gives
// "STUDY", so types compare equal to the plain names. A null node and a value of spaces both give
// an empty string.
std::string Trimmed(const DCT_Node* node)
{
  if (node == nullptr)
    return {};
  std::string text(node->Value().begin(), node->Value().end());
  const size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The value is read low byte first: 78 01 00 00 gives 0x178, or 376. An absent or short element
// gives 0, which in these links means no record, so the chain simply ends.
uint32_t Offset(const DCT_Node* item, uint16_t element)
{
  const DCT_Node* node = item != nullptr ? item->FindNode(kDirectoryGroup, element) : nullptr;
  if (node == nullptr || node->ValueLength() < 4)
    return 0;
  const uint8_t* b = node->ValueBytes();
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

bool InUse(const DCT_Node* item)
{
  const DCT_Node* flag = item->FindNode(kDirectoryGroup, kRecordInUse);
  // A record without the flag counts as in use; only a stored 0 takes it out.
  return flag == nullptr || flag->GetUSValue() != kInactiveRecord;
}

int Level(const std::string& type)
{
  if (type == "PATIENT")
    return 0;
  if (type == "STUDY")
    return 1;
  if (type == "SERIES")
    return 2;
  // Every other type, such as IMAGE, counts as a leaf below a series.
  return 3;
}

// Why the toolkit cannot read the file without harm (see FileScanner), or null when it can.
const char* HarmToToolkitOfFile(const std::string& path)
{
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes))
    return "the file cannot be read";
  return HarmToToolkit(ScanBytes(bytes));
}

// A file of the folder left out of the directory, and why.
struct LeftOut
{
  std::string file;
  const char* reason;
};

bool WriteDicomDir(const std::string& path, const char* profile, std::vector<LeftOut>& leftOut);

} // namespace

std::unique_ptr<DicomDirectory> DicomDirectory::Open(const std::string& path)
{
  std::unique_ptr<DicomDirectory> directory(new DicomDirectory());
  directory->root_ = OpenDataSetFile(path, &directory->layout_);
  if (directory->root_ == nullptr)
    return nullptr;
  // A bare file name gives an empty folder, and the leaves' paths are then relative to the current
  // directory.
  directory->folder_ = std::filesystem::path(path).parent_path().string();
  return directory;
}

bool DicomDirectory::IsDicomDir() const
{
  return Trimmed(root_->FindNode(0x0002, 0x0002)) == kDirectoryStorageClass ||
         root_->FindNode(kDirectoryGroup, kRecordSequence) != nullptr;
}

bool DicomDirectory::Browse()
{
  // The lists hold plain pointers to records owned by records_, so both are emptied together;
  // browsed_ stays false if the sequence is missing.
  records_.clear();
  patients_.records.clear();
  browsed_ = false;
  const DCT_Node* sequence = root_->FindNode(kDirectoryGroup, kRecordSequence);
  if (sequence == nullptr || !sequence->IsSequence())
    return false;
  std::vector<DCT_Node*> items;
  for (const auto& item : sequence->Children())
    items.push_back(item.get());
  // Inactive items get a record too, so that items, records_ and the layout's offsets share one
  // index.
  for (DCT_Node* item : items) {
    auto record = std::make_unique<DirectoryRecord>();
    record->type = Trimmed(item->FindNode(kDirectoryGroup, kRecordType));
    record->node = item;
    record->folder = folder_;
    records_.push_back(std::move(record));
  }
  // LinkByOffsets gives up only before it has filled a list, so LinkByOrder starts with empty
  // ones.
  if (!LinkByOffsets(items))
    LinkByOrder(items);
  browsed_ = true;
  return true;
}

bool DicomDirectory::LinkByOffsets(const std::vector<DCT_Node*>& items)
{
  const std::vector<int64_t>& offsets = layout_.directoryRecords;
  const uint32_t first = Offset(root_.get(), kFirstRecordOffset);
  if (offsets.size() != items.size() || first == 0)
    return false;
  std::map<int64_t, size_t> byOffset;
  for (size_t i = 0; i < offsets.size(); ++i)
    byOffset[offsets[i]] = i;
  if (byOffset.find(first) == byOffset.end())
    return false;

  // Each record joins one list at most, so a loop of offsets ends.
  std::set<size_t> linked;
  // One chain of siblings still to be walked; a null list stands for the top level.
  struct Pending
  {
    uint32_t offset;
    RecordList* list;
  };
  std::vector<Pending> pending{{first, nullptr}};
  std::vector<DirectoryRecord*> top;
  while (!pending.empty()) {
    const Pending chain = pending.back();
    pending.pop_back();
    for (uint32_t offset = chain.offset; offset != 0;) {
      const auto found = byOffset.find(offset);
      // An offset that fits no record ends this chain, as does one met before; the records linked
      // so far stay.
      if (found == byOffset.end() || !linked.insert(found->second).second)
        break;
      DirectoryRecord* record = records_[found->second].get();
      // An inactive record is left out with everything below it, but its next offset is still
      // followed.
      if (InUse(record->node)) {
        if (chain.list != nullptr)
          chain.list->records.push_back(record);
        else
          top.push_back(record);
        pending.push_back({Offset(record->node, kLowerRecordOffset), &record->lower});
      }
      offset = Offset(record->node, kNextRecordOffset);
    }
  }
  // The top level may hold other kinds of record beside patients; the patient list does not show
  // them.
  for (DirectoryRecord* record : top) {
    if (record->type == "PATIENT")
      patients_.records.push_back(record);
  }
  return true;
}

// This relies on each record standing before those below it. The parents are the latest patient,
// study and series: after PATIENT, STUDY, SERIES, IMAGE, a new STUDY clears the series slot, so an
// IMAGE that follows directly joins no list instead of the earlier study's series.
void DicomDirectory::LinkByOrder(const std::vector<DCT_Node*>& items)
{
  DirectoryRecord* parents[3] = {nullptr, nullptr, nullptr};
  for (size_t i = 0; i < items.size(); ++i) {
    DirectoryRecord* record = records_[i].get();
    if (!InUse(record->node))
      continue;
    const int level = Level(record->type);
    if (level == 0)
      patients_.records.push_back(record);
    else if (parents[level - 1] != nullptr)
      parents[level - 1]->lower.records.push_back(record);
    if (level < 3) {
      parents[level] = record;
      for (int below = level + 1; below < 3; ++below)
        parents[below] = nullptr;
    }
  }
}

const char* RecordText(DirectoryRecord* record, uint16_t group, uint16_t element)
{
  if (record == nullptr || record->node == nullptr)
    return nullptr;
  const DCT_Node* node = record->node->FindNode(group, element);
  if (node == nullptr)
    return nullptr;
  std::string text(node->Value().begin(), node->Value().end());
  const size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  // The tag makes the key: (0010,0020) becomes 0x00100020. Asking again replaces the string, which
  // can invalidate the pointer given before.
  std::string& kept = record->texts[(static_cast<uint32_t>(group) << 16) | element];
  kept = std::move(text);
  return kept.c_str();
}

const char* RecordFullPath(DirectoryRecord* record)
{
  if (record == nullptr || record->node == nullptr)
    return nullptr;
  const std::string fileId = Trimmed(record->node->FindNode(kDirectoryGroup, kReferencedFileId));
  if (fileId.empty())
    return nullptr;
  // Every component names an entry of the folder above it: an ID with an empty, "." or ".."
  // component, a leading separator or a drive names no file of the directory's folder.
  std::filesystem::path path(record->folder);
  size_t start = 0;
  // The <= lets a trailing separator yield one last empty component, so an ID that ends in a
  // separator is refused. "IMAGES\IM1" adds two components to the folder.
  while (start <= fileId.size()) {
    size_t end = fileId.find_first_of("\\/", start);
    if (end == std::string::npos)
      end = fileId.size();
    const std::string component = fileId.substr(start, end - start);
    if (component.empty() || component == "." || component == ".." ||
        component.find(':') != std::string::npos)
      return nullptr;
    path /= component;
    start = end + 1;
  }
  record->fullPath = path.string();
  return record->fullPath.c_str();
}

bool CreateDicomDir(const std::string& path, const char* profile)
{
  std::vector<LeftOut> leftOut;
  bool written = false;
  {
    const ToolkitLogScope quiet;
    written = WriteDicomDir(path, profile, leftOut);
  }
  // The files the toolkit would have read to harm are the library's own news for the host, so
  // they are traced once the toolkit's log is the host's again (see ToolkitLog.h), as warnings
  // beside the toolkit's own about the files it refuses.
  if (!leftOut.empty()) {
    OFLogger logger = OFLog::getLogger("dcmacc32.dicomdir");
    for (const LeftOut& file : leftOut)
      OFLOG_WARN(logger, "DICOMDIR " << path << ": left out " << file.file << ": " << file.reason);
  }
  return written;
}

namespace {

bool WriteDicomDir(const std::string& path, const char* profile, std::vector<LeftOut>& leftOut)
{
  const std::string name = profile != nullptr ? profile : "";
  DicomDirInterface::E_ApplicationProfile applicationProfile = DicomDirInterface::AP_GeneralPurpose;
  const bool anyFile = name.empty();
  // STD-GEN-CD and STD-GEN-DVD-RAM keep the general purpose profile; an unknown name fails before
  // anything is written.
  if (name == "STD-DEN-CD")
    applicationProfile = DicomDirInterface::AP_DentalRadiograph;
  else if (!anyFile && name != "STD-GEN-CD" && name != "STD-GEN-DVD-RAM")
    return false;

  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  DicomDirInterface directory;
  if (anyFile) {
    directory.disableTransferSyntaxCheck();
    directory.disableEncodingCheck();
    directory.disableResolutionCheck();
    directory.disableConsistencyCheck();
  }
  directory.enableInventMode();
  if (directory.createNewDicomDir(applicationProfile, path.c_str()).bad())
    return false;
  std::error_code error;
  std::vector<std::string> files;
  // With the error code, a folder that cannot be listed ends the loop instead of throwing, and the
  // files found so far are used.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file() || it->path() == target)
      continue;
    files.push_back(std::filesystem::relative(it->path(), folder).string());
  }
  // Directory iteration has no set order; sorting adds the same files in the same order each time.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    // Files the profile or the file-name rules refuse are left out of the directory (the
    // toolkit says why), and so are those the toolkit cannot read without harm: it loads each
    // file itself, in one go.
    if (const char* harm = HarmToToolkitOfFile((folder / file).string()); harm != nullptr) {
      leftOut.push_back(LeftOut{file, harm});
      continue;
    }
    directory.addDicomFile(file.c_str(), folder.string().c_str());
  }
  // The answer covers only the writing: files left out above do not make it a failure.
  return directory.writeDicomDir(EET_ExplicitLength, EGL_withoutGL).good();
}

} // namespace

} // namespace velor::dcmacc
