#pragma once

#include <cstdint>
#include <string>

#include "foundations/dataadapters/framework/DataCommand.h"
#include "foundations/dataadapters/framework/DataConnection.h"
#include "foundations/dataadapters/xml/XmlVocabulary.h"

namespace VemraDental::DataModule {
class DataSet;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {
class IXmlElement;
} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule

namespace velor::dataadapters {

// What sets the DICOM server list apart from the file repository list: the codes, the document
// and list element kinds, and how one entry goes between its row and its XML element.
struct ListXmlFormat
{
  int32_t adapterType;
  int32_t dataSetKind;
  VemraDental::DataModule::DataAdapterModule::XmlDocumentType documentType;
  int32_t listElement;
  // A new row of the data set from one entry element, added to it; false at the first failure.
  bool (*readEntry)(VemraDental::DataModule::DataSet& dataSet,
                    VemraDental::DataModule::DataAdapterModule::XmlCodecModule::IXmlElement* entry);
  // Every row of the data set as an entry element under the list element.
  bool (*writeEntries)(
      VemraDental::DataModule::DataSet& dataSet,
      VemraDental::DataModule::DataAdapterModule::XmlCodecModule::IXmlElement* list);
};

// The list file of a list adapter: a connection only checks its path, nothing stays open.
class ListXmlDataConnection : public VemraDental::DataModule::DataAdapterModule::DataConnection
{
public:
  explicit ListXmlDataConnection(int32_t adapterType);
  void Clear(bool flag) override;
  bool IsInitialized() override { return !listFilePath_.empty(); }
  bool Open(bool mode) override { return DoOpen(mode); }
  bool Close() override { return true; }
  // Reading: the file must exist. Writing: its folder must exist and be writable.
  bool DoOpen(bool mode) override;

  const std::string& GetListFilePath() const { return listFilePath_; }
  void SetListFilePath(const std::string& path) { listFilePath_ = path; }

private:
  std::string listFilePath_;
};

// Reads the whole list file into the target data set, which it empties first.
class ListXmlSelectDataCommand : public VemraDental::DataModule::DataAdapterModule::DataCommand
{
public:
  explicit ListXmlSelectDataCommand(const ListXmlFormat& format);
  void Clear(bool flag) override;
  bool CanExecute() override;
  bool Execute(VemraDental::DataModule::DataAdapterModule::DataConnection* connection) override;

private:
  const ListXmlFormat& format_;
};

} // namespace velor::dataadapters
