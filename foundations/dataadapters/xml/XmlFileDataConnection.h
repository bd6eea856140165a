#pragma once

#include <cstdint>
#include <string>

#include "foundations/adapterbase/framework/DataConnection.h"

namespace velor::dataadapters {

// The error codes an XML file connection reports, one set per adapter kind.
struct XmlFileErrorCodes
{
  int32_t notInitialized; // no path
  int32_t folderMissing;  // writing: the file's folder does not exist
  int32_t folderReadOnly; // writing: the file's folder is not writable
  int32_t fileMissing;    // reading: no file at the path
};

// The connection of the adapters that keep one XML file per call: it only checks the file's path,
// nothing stays open between calls.
class XmlFileDataConnection : public VemraDental::DataModule::DataAdapterModule::DataConnection
{
public:
  XmlFileDataConnection(int32_t adapterType, const XmlFileErrorCodes& codes);
  void Clear(bool flag) override;
  bool IsInitialized() override { return !filePath_.empty(); }
  bool Open(bool mode) override { return DoOpen(mode); }
  bool Close() override { return true; }
  // Reading (mode true): the file must exist. Writing: its folder must exist and be writable. A
  // failure leaves its code and message in the connection's error.
  bool DoOpen(bool mode) override;

  const std::string& GetFilePath() const { return filePath_; }
  void SetFilePath(const std::string& path) { filePath_ = path; }

private:
  XmlFileErrorCodes codes_;
  std::string filePath_;
};

} // namespace velor::dataadapters
