/*
 * Rewrites a list file from a data set and supplies the connection and select command for reading
 * it. Update checks its inputs, builds a framed document in memory, has the format's writeEntries
 * fill a list element and saves as the last step. The format given at construction decides the
 * document type, the data set kind and the list element. It is held by reference, so it must
 * outlive the adapter.
 */
#include "foundations/dataadapters/xml/ListXmlDataAdapter.h"

#include "foundations/adapterbase/framework/DataAdapterError.h"
#include "foundations/core/Guarded.h"
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/datamodule/dataset/DataSet.h"

namespace velor::dataadapters {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

ListXmlDataAdapter::ListXmlDataAdapter(const ListXmlFormat& format,
                                       std::unique_ptr<XmlFileDataConnection> connection,
                                       std::unique_ptr<ListXmlSelectDataCommand> select,
                                       const std::string& connectionText)
    : format_(format)
{
  // The path has to be set before SetConnection, because the move leaves this pointer empty.
  if (connection) {
    connection->Clear(true);
    if (!connectionText.empty())
      connection->SetFilePath(connectionText);
  }
  SetConnection(std::move(connection));
  SetCommand(DataCommandKind::Select, std::move(select));
}

bool ListXmlDataAdapter::IsInitialized()
{
  return OwnConnection() && OwnCommand(DataCommandKind::Select);
}

DataCommand* ListXmlDataAdapter::GetCommand(int32_t kind) const
{
  // Kinds other than Select go straight to the base class, even if a command was stored for them.
  DataCommand* command = kind == DataCommandKind::Select ? OwnCommand(kind) : nullptr;
  return command ? command : DataAdapter::GetCommand(kind);
}

DataCommand* ListXmlDataAdapter::GetCommand(int32_t kind)
{
  // The cast picks the const overload; a plain call here would call itself without end.
  return static_cast<const ListXmlDataAdapter*>(this)->GetCommand(kind);
}

DataConnection* ListXmlDataAdapter::GetConnection() const
{
  return OwnConnection() ? OwnConnection() : DataAdapter::GetConnection();
}

DataConnection* ListXmlDataAdapter::GetConnection()
{
  return static_cast<const ListXmlDataAdapter*>(this)->GetConnection();
}

bool ListXmlDataAdapter::Update(DataSet* dataSet)
{
  return velor::core::Guarded(false, [&] {
    SolvexTiXmlDocument document(format_.documentType);
    auto* connection = dynamic_cast<XmlFileDataConnection*>(OwnConnection());
    DataAdapterError& error = GetError();
    error.Clear();
    // These refusals return with the error cleared and no code set, unlike the two connection
    // checks below.
    if (!dataSet || dataSet->GetKind() != format_.dataSetKind || !connection ||
        !OwnCommand(DataCommandKind::Select))
      return false;
    if (!connection->IsInitialized()) {
      error.Set(DataAdapterErrorCode::UpdateConnectionNotInitialized, 0, std::string());
      return false;
    }
    if (!connection->Open(false)) {
      error.CopyFrom(connection->GetError());
      return false;
    }
    // FirstChildElement passes over the declaration and the comment, so this is the root element
    // of the frame.
    SolvexTiXmlElement root(document.FirstChildElement());
    XmlCodecModule::IXmlElement* list = root.CreateChild(XmlElementNameText(format_.listElement));
    if (!list || !format_.writeEntries(*dataSet, list))
      return false;
    // From here the document owns the list element. Before this its wrapper does, so a failed
    // writeEntries neither leaks the element nor reaches SaveFile.
    root.LinkChild(list);
    return document.SaveFile(connection->GetFilePath().c_str());
  });
}

} // namespace velor::dataadapters
