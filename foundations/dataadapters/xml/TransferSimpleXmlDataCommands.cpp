/*
 * Carries one transfer request between its row and its XML file, with commands to read, write and
 * delete it. The connection supplies the file path; the target data set or the source row must be
 * set on the command before Execute. Each Execute checks both the connection and the rows before
 * it touches the file. The document type stands for the kind of destination in both directions: a
 * DICOM store document goes with a DICOM server, a file copy document with a file repository.
 */
#include "foundations/dataadapters/xml/TransferSimpleXmlDataCommands.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/core/FileUtils.h"
#include "foundations/core/Guarded.h"
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/services/TransferDataSet.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule {

namespace {

constexpr int32_t kType = DataAdapterType::TransferSimpleXml;
constexpr int32_t kNotInitialized = 76;
constexpr int32_t kNotAccessible = 77;
constexpr int32_t kNotWritable = 78;

TransferDataRow* TransferRow(DataRow* row)
{
  // The kind is compared first because the static_cast checks nothing itself.
  return row && row->GetKind() == DataRowKindTransfer ? static_cast<TransferDataRow*>(row)
                                                      : nullptr;
}

// The request file path of a connection fit for a command of this adapter, or null.
TransferSimpleXmlDataConnection* RequestConnection(DataCommand& command, DataConnection* connection)
{
  // The adapter type must match, and a command that carries parameters is refused, since none of
  // these commands uses them.
  if (!connection || connection->GetAdapterType() != kType || !connection->IsInitialized() ||
      !command.GetParameters().empty())
    return nullptr;
  return dynamic_cast<TransferSimpleXmlDataConnection*>(connection);
}

} // namespace

TransferSimpleXmlDataConnection::TransferSimpleXmlDataConnection()
    : XmlFileDataConnection(kType, {kNotInitialized, kNotAccessible, kNotWritable, kNotAccessible})
{
}

TransferSimpleXmlSelectDataCommand::TransferSimpleXmlSelectDataCommand()
    : DataCommand(kType, DataCommandKind::Select)
{
}

void TransferSimpleXmlSelectDataCommand::Clear(bool flag)
{
  if (flag)
    DataCommand::Clear(true);
}

bool TransferSimpleXmlSelectDataCommand::CanExecute()
{
  return GetTarget() && GetTarget()->GetKind() == DataSetKindTransferRequests;
}

bool TransferSimpleXmlSelectDataCommand::Execute(DataConnection* connection)
{
  return velor::core::Guarded(false, [&] {
    TransferSimpleXmlDataConnection* requests = RequestConnection(*this, connection);
    auto* target = dynamic_cast<TransferDataSet*>(GetTarget());
    if (!CanExecute() || !requests || !target)
      return false;
    const std::string& path = requests->GetRequestFilePath();
    SolvexTiXmlDocument document(path);
    SolvexTiXmlElement root(document.RootElement());
    // A file that fails to load and one without a root element are both refused before any row is
    // made.
    if (document.Error() || !root.Element())
      return false;
    // Other documents can share the same root element, so the type decides whether this is a
    // transfer request at all.
    const XmlDocumentType type = document.GetDocumentType();
    if (type != XmlDocumentDicomStore && type != XmlDocumentFileCopy)
      return false;
    // The destination's kind is not read from the entries but follows from the document type, so
    // the row can be made before the content is decoded.
    DestinationDataRow* destination = target->NewDestinationRow(
        type == XmlDocumentDicomStore ? DestinationKindDicomServer : DestinationKindFileRepository);
    TransferDataRow* transfer = target->NewTransferRow();
    if (!destination || !transfer ||
        !XmlCodecModule::TransferRequestFromXml(&root, target, transfer, destination, false))
      return false;
    // The row remembers its file, because the adapter's Update takes the path from the row and
    // refuses a row without one.
    transfer->RequestFilePath.SetValue(path);
    return true;
  });
}

// The kind is passed in, so one body can serve more than one command kind; whichever it is, the
// whole file is written anew.
TransferSimpleXmlWriteDataCommand::TransferSimpleXmlWriteDataCommand(int32_t kind)
    : DataCommand(kType, kind)
{
}

void TransferSimpleXmlWriteDataCommand::Clear(bool flag)
{
  if (flag)
    DataCommand::Clear(true);
}

bool TransferSimpleXmlWriteDataCommand::CanExecute()
{
  TransferDataRow* transfer = TransferRow(GetSourceRow());
  if (!transfer)
    return false;
  // What must be present depends on the transfer: a series transfer without a series is refused
  // even if it has an instance, and the other way round.
  const bool hasRows = TransferDataRow::IsSeriesTransfer(transfer)
                           ? TransferDataRow::GetSeries(transfer) != nullptr
                           : TransferDataRow::GetInstance(transfer) != nullptr;
  return hasRows && TransferDataRow::GetDestination(transfer) != nullptr;
}

bool TransferSimpleXmlWriteDataCommand::Execute(DataConnection* connection)
{
  return velor::core::Guarded(false, [&] {
    TransferSimpleXmlDataConnection* requests = RequestConnection(*this, connection);
    if (!CanExecute() || !requests)
      return false;
    TransferDataRow* transfer = TransferRow(GetSourceRow());
    DestinationDataRow* destination = TransferDataRow::GetDestination(transfer);
    // Every destination that is not a DICOM server is written as a file copy, the counterpart of
    // the choice made when reading.
    SolvexTiXmlDocument document(destination->GetRowType() == DataRowTypeDicomServer
                                     ? XmlDocumentDicomStore
                                     : XmlDocumentFileCopy);
    // This wraps the root element that the document's constructor has already made, so the request
    // is written straight into the frame.
    SolvexTiXmlElement root(document.FirstChildElement());
    // SaveFile runs only if the conversion succeeded, so a failed one leaves the request file
    // unwritten.
    return XmlCodecModule::TransferRequestToXml(transfer, destination, &root, false) &&
           document.SaveFile(requests->GetRequestFilePath().c_str());
  });
}

TransferSimpleXmlDeleteDataCommand::TransferSimpleXmlDeleteDataCommand()
    : DataCommand(kType, DataCommandKind::Delete)
{
}

void TransferSimpleXmlDeleteDataCommand::Clear(bool flag)
{
  if (flag)
    DataCommand::Clear(true);
}

bool TransferSimpleXmlDeleteDataCommand::CanExecute()
{
  // Unlike writing, deleting needs no series, instance or destination; a transfer row is enough.
  return TransferRow(GetSourceRow()) != nullptr;
}

bool TransferSimpleXmlDeleteDataCommand::Execute(DataConnection* connection)
{
  return velor::core::Guarded(false, [&] {
    TransferSimpleXmlDataConnection* requests = RequestConnection(*this, connection);
    // The file removed is the connection's, not one looked up in the row, so the caller must point
    // the connection at the row's file first, as the adapter's Update does.
    return CanExecute() && requests && RemoveFile(requests->GetRequestFilePath());
  });
}

} // namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule
