#pragma once

#include <memory>

#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/dataadapters/xml/ListXmlDataCommands.h"

namespace velor::dataadapters {

// The body of the DICOM server and file repository list adapters: a connection to the list file
// and a select command. FillRows is the framework's select path; Update rewrites the whole file
// from every row of the data set, whatever the rows' states, and changes no state.
class ListXmlDataAdapter : public VemraDental::DataModule::DataAdapterModule::DataAdapter
{
public:
  bool IsInitialized() override;
  VemraDental::DataModule::DataAdapterModule::DataCommand* GetCommand(int32_t kind) const override;
  VemraDental::DataModule::DataAdapterModule::DataCommand* GetCommand(int32_t kind) override;
  VemraDental::DataModule::DataAdapterModule::DataConnection* GetConnection() const override;
  VemraDental::DataModule::DataAdapterModule::DataConnection* GetConnection() override;
  bool Update(VemraDental::DataModule::DataSet* dataSet) override;

protected:
  // Takes the connection and the select command; a non-empty text is the list file path.
  ListXmlDataAdapter(const ListXmlFormat& format, std::unique_ptr<XmlFileDataConnection> connection,
                     std::unique_ptr<ListXmlSelectDataCommand> select,
                     const std::string& connectionText);

private:
  const ListXmlFormat& format_;
};

} // namespace velor::dataadapters
