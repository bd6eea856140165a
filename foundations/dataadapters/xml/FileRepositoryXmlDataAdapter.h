#pragma once

#include <string>

#include "foundations/dataadapters/xml/ListXmlDataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

class FileRepositoryXmlDataConnection : public velor::dataadapters::XmlFileDataConnection
{
public:
  FileRepositoryXmlDataConnection();
};

class FileRepositoryXmlSelectDataCommand : public velor::dataadapters::ListXmlSelectDataCommand
{
public:
  FileRepositoryXmlSelectDataCommand();
};

// The list of file repositories: one XML file of document type FileRepositories, every
// repository one entry element under the "filerepositories" list element.
class FileRepositoryXmlDataAdapter : public velor::dataadapters::ListXmlDataAdapter
{
public:
  explicit FileRepositoryXmlDataAdapter(const std::string& connectionText);
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
