#pragma once

#include <cstdint>
#include <string>

#include "foundations/adapterbase/framework/DataCommand.h"
#include "foundations/dataadapters/xml/XmlFileDataConnection.h"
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

// The codes of the list files' connections.
inline constexpr XmlFileErrorCodes kListFileErrors{79, 80, 81, 82};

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
