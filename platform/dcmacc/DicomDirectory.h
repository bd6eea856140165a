#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dcmacc/DCT_Node.h"
#include "platform/dcmacc/FileScanner.h"

namespace velor::dcmacc {

struct DirectoryRecord;

// The records of one level under a record (or the patients of a directory).
struct RecordList
{
  std::vector<DirectoryRecord*> records;
};

// One directory record: its item in the directory's tree and the records below it.
struct DirectoryRecord
{
  std::string type; // "PATIENT", "STUDY", "SERIES", "IMAGE" ...
  DCT_Node* node = nullptr;
  RecordList lower;
  // Texts handed out, kept for the life of the directory.
  std::map<uint32_t, std::string> texts;
  std::string folder; // the directory's folder
  std::string fullPath;
};

// An open DICOMDIR: the file read into a tree, and its record hierarchy once browsed.
class DicomDirectory
{
public:
  static std::unique_ptr<DicomDirectory> Open(const std::string& path);

  // True when the file's media storage class is the directory's, or it holds directory records.
  bool IsDicomDir() const;
  // Links the records by their offsets (by their order and kinds when the offsets do not
  // resolve); true when a hierarchy was built.
  bool Browse();
  RecordList* Patients() { return browsed_ ? &patients_ : nullptr; }
  const std::string& Folder() const { return folder_; }

private:
  DicomDirectory() = default;
  bool LinkByOffsets(const std::vector<DCT_Node*>& items);
  void LinkByOrder(const std::vector<DCT_Node*>& items);

  std::unique_ptr<DCT_Node> root_;
  FileLayout layout_;
  std::string folder_;
  std::vector<std::unique_ptr<DirectoryRecord>> records_;
  RecordList patients_;
  bool browsed_ = false;
};

// The text of an element of the record (value bytes up to the first zero byte), null when the
// record lacks it.
const char* RecordText(DirectoryRecord* record, uint16_t group, uint16_t element);
// The referenced file's path: the directory's folder and the record's file id components.
const char* RecordFullPath(DirectoryRecord* record);

// Writes a DICOMDIR at path for every DICOM file below its folder that the profile accepts
// ("STD-GEN-CD", "STD-GEN-DVD-RAM", "STD-DEN-CD"; null or empty: no profile's restrictions).
// True when the directory was written.
bool CreateDicomDir(const std::string& path, const char* profile);

} // namespace velor::dcmacc
