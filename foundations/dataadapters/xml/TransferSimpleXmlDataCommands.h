#pragma once

#include <string>

#include "foundations/adapterbase/framework/DataCommand.h"
#include "foundations/dataadapters/xml/XmlFileDataConnection.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule {

// The request file of one transfer: a connection only checks its path, nothing stays open.
class TransferSimpleXmlDataConnection : public velor::dataadapters::XmlFileDataConnection
{
public:
  TransferSimpleXmlDataConnection();

  const std::string& GetRequestFilePath() const { return GetFilePath(); }
  void SetRequestFilePath(const std::string& path) { SetFilePath(path); }
};

// Reads one request file into a transfer data set.
class TransferSimpleXmlSelectDataCommand : public DataCommand
{
public:
  TransferSimpleXmlSelectDataCommand();
  void Clear(bool flag) override;
  bool CanExecute() override;
  bool Execute(DataConnection* connection) override;
};

// Writes the whole request file of the source transfer row; insert and update do the same.
class TransferSimpleXmlWriteDataCommand : public DataCommand
{
public:
  explicit TransferSimpleXmlWriteDataCommand(int32_t kind);
  void Clear(bool flag) override;
  bool CanExecute() override;
  bool Execute(DataConnection* connection) override;
};

class TransferSimpleXmlInsertDataCommand : public TransferSimpleXmlWriteDataCommand
{
public:
  TransferSimpleXmlInsertDataCommand() : TransferSimpleXmlWriteDataCommand(DataCommandKind::Insert)
  {
  }
};

class TransferSimpleXmlUpdateDataCommand : public TransferSimpleXmlWriteDataCommand
{
public:
  TransferSimpleXmlUpdateDataCommand() : TransferSimpleXmlWriteDataCommand(DataCommandKind::Update)
  {
  }
};

// Deletes the request file of the source transfer row.
class TransferSimpleXmlDeleteDataCommand : public DataCommand
{
public:
  TransferSimpleXmlDeleteDataCommand();
  void Clear(bool flag) override;
  bool CanExecute() override;
  bool Execute(DataConnection* connection) override;
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule
