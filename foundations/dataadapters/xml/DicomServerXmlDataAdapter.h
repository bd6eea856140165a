#pragma once

#include <string>

#include "foundations/dataadapters/xml/ListXmlDataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

class DicomServerXmlDataConnection : public velor::dataadapters::XmlFileDataConnection
{
public:
  DicomServerXmlDataConnection();
};

class DicomServerXmlSelectDataCommand : public velor::dataadapters::ListXmlSelectDataCommand
{
public:
  DicomServerXmlSelectDataCommand();
};

// The list of DICOM servers: one XML file of document type DicomServers, every server one entry
// element under the "dicomservers" list element.
class DicomServerXmlDataAdapter : public velor::dataadapters::ListXmlDataAdapter
{
public:
  explicit DicomServerXmlDataAdapter(const std::string& connectionText);
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
