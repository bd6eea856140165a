#pragma once

#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule {

// The transfer request files: one XML file per request, named by its transfer row. FillRows reads
// the file of the connection text; Update writes, rewrites or deletes the file of every changed
// transfer row of a transfer data set.
class TransferSimpleXmlDataAdapter : public DataAdapter
{
public:
  explicit TransferSimpleXmlDataAdapter(const std::string& connectionText);

  bool IsInitialized() override;
  DataCommand* GetCommand(int32_t kind) const override;
  DataCommand* GetCommand(int32_t kind) override;
  DataConnection* GetConnection() const override;
  DataConnection* GetConnection() override;
  bool GetChanges(DataSet* dataSet, DataCollection<DataRow*>& rows) override;
  bool Update(DataSet* dataSet) override;
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule
