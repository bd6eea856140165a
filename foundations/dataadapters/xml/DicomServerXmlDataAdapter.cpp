/*
 * Stores a data set of DICOM servers as an XML list and reads it back. The shared list classes do
 * the general work; the format table below gives them the document and element names and two
 * callbacks, one turning an entry into a row, the other writing the rows under the list element.
 * The connection, command and adapter constructors only bind that table and the adapter type.
 */
#include "foundations/dataadapters/xml/DicomServerXmlDataAdapter.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/services/DicomServerDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

namespace {

// The row joins the data set only after its element was read without error; a data set of another
// type answers false.
bool ReadServer(DataSet& dataSet, IXmlElement* entry)
{
  auto* servers = dynamic_cast<DicomServerDataSet*>(&dataSet);
  DicomServerDataRow* row = servers ? servers->NewDicomServerRow() : nullptr;
  return row && XmlReadDicomServer(entry, row->DicomServer) && servers->AddDicomServer(row);
}

// Stops at the first row that cannot be written; entries written before it are not taken back
// here.
bool WriteServers(DataSet& dataSet, IXmlElement* list)
{
  auto* servers = dynamic_cast<DicomServerDataSet*>(&dataSet);
  DataCollection<DataRow*> rows;
  if (!servers || !servers->GetDicomServers(rows))
    return false;
  for (DataRow* row : rows.Items()) {
    // The cast is unchecked: it relies on GetDicomServers returning DICOM server rows only.
    if (!XmlWriteDicomServer(static_cast<DicomServerDataRow*>(row)->DicomServer, list))
      return false;
  }
  return true;
}

const velor::dataadapters::ListXmlFormat kFormat{DataAdapterType::DicomServerXml,
                                                 DataSetKindDicomServers,
                                                 XmlDocumentDicomServers,
                                                 XmlElementDicomServers,
                                                 &ReadServer,
                                                 &WriteServers};

} // namespace

DicomServerXmlDataConnection::DicomServerXmlDataConnection()
    : XmlFileDataConnection(DataAdapterType::DicomServerXml, velor::dataadapters::kListFileErrors)
{
}

DicomServerXmlSelectDataCommand::DicomServerXmlSelectDataCommand()
    : ListXmlSelectDataCommand(kFormat)
{
}

DicomServerXmlDataAdapter::DicomServerXmlDataAdapter(const std::string& connectionText)
    : ListXmlDataAdapter(kFormat, std::make_unique<DicomServerXmlDataConnection>(),
                         std::make_unique<DicomServerXmlSelectDataCommand>(), connectionText)
{
}

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
