/*
 * Stores a data set of file repositories as an XML list and reads it back. The shared list classes
 * are given a format table with the adapter type, data set kind, document and element names, and
 * two callbacks: one makes a row from an entry, the other writes the rows under the list element.
 * The constructors at the end pass on this table and the matching connection and command.
 */
#include "foundations/dataadapters/xml/FileRepositoryXmlDataAdapter.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/services/FileRepositoryDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

namespace {

// A data set of another type yields no row and the answer false. The row is added last, so a
// repository that could not be read never enters the data set.
bool ReadRepository(DataSet& dataSet, IXmlElement* entry)
{
  auto* repositories = dynamic_cast<FileRepositoryDataSet*>(&dataSet);
  FileRepositoryDataRow* row = repositories ? repositories->NewFileRepositoryRow() : nullptr;
  return row && XmlReadFileRepository(entry, row->FileRepository) &&
         repositories->AddFileRepository(row);
}

// An empty list of repositories is a success; the first row that fails to write ends the loop with
// false.
bool WriteRepositories(DataSet& dataSet, IXmlElement* list)
{
  auto* repositories = dynamic_cast<FileRepositoryDataSet*>(&dataSet);
  DataCollection<DataRow*> rows;
  if (!repositories || !repositories->GetFileRepositories(rows))
    return false;
  for (DataRow* row : rows.Items()) {
    // The cast is unchecked and relies on GetFileRepositories returning file repository rows only.
    if (!XmlWriteFileRepository(static_cast<FileRepositoryDataRow*>(row)->FileRepository, list))
      return false;
  }
  return true;
}

const velor::dataadapters::ListXmlFormat kFormat{DataAdapterType::FileRepositoryXml,
                                                 DataSetKindFileRepositories,
                                                 XmlDocumentFileRepositories,
                                                 XmlElementFileRepositories,
                                                 &ReadRepository,
                                                 &WriteRepositories};

} // namespace

FileRepositoryXmlDataConnection::FileRepositoryXmlDataConnection()
    : XmlFileDataConnection(DataAdapterType::FileRepositoryXml,
                            velor::dataadapters::kListFileErrors)
{
}

FileRepositoryXmlSelectDataCommand::FileRepositoryXmlSelectDataCommand()
    : ListXmlSelectDataCommand(kFormat)
{
}

FileRepositoryXmlDataAdapter::FileRepositoryXmlDataAdapter(const std::string& connectionText)
    : ListXmlDataAdapter(kFormat, std::make_unique<FileRepositoryXmlDataConnection>(),
                         std::make_unique<FileRepositoryXmlSelectDataCommand>(), connectionText)
{
}

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
