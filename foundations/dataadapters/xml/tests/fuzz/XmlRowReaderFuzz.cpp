// Feeds arbitrary bytes to the XML readers: the row readers as a request document, the implant
// library reader as the library's text and the two list adapters as a list file. Every reader must
// answer, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "foundations/dataadapters/xml/DicomServerXmlDataAdapter.h"
#include "foundations/dataadapters/xml/FileRepositoryXmlDataAdapter.h"
#include "foundations/dataadapters/xml/ImplantXmlDataAdapter.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/services/DicomServerDataSet.h"
#include "foundations/datamodule/services/FileRepositoryDataSet.h"
#include "foundations/datamodule/services/ImplantDataSet.h"
#include "foundations/datamodule/services/TransferDataSet.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

namespace {

void FeedListAdapters(const uint8_t* data, size_t size)
{
  const std::string path = velor::testing::FuzzMemoryInput(data, size);
  if (path.empty())
    return;
  DicomServerDataSet servers;
  XmlCodecModule::DicomServerXmlDataAdapter(path).FillRows(&servers);
  FileRepositoryDataSet repositories;
  XmlCodecModule::FileRepositoryXmlDataAdapter(path).FillRows(&repositories);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FeedListAdapters(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error() || !document.RootElement())
    return 0;
  // Parsed text: the implant reader takes it as the library itself and touches no file.
  ImplantDataSet implants;
  XmlCodecModule::ImplantXmlDataAdapter(text).FillRows(&implants);

  SolvexTiXmlElement root(document.RootElement());
  for (int32_t kind : {DestinationKindDicomServer, DestinationKindFileRepository}) {
    TransferDataSet set;
    XmlCodecModule::TransferRequestFromXml(&root, &set, set.NewTransferRow(),
                                           set.NewDestinationRow(kind), kind == 1);
  }
  TransferDataSet set;
  for (XmlCodecModule::IXmlElement* child = root.NextChild(nullptr); child;
       child = root.NextChild(child)) {
    XmlCodecModule::XmlReadInstanceSopClass(child);
    XmlCodecModule::XmlReadRow(child, set.NewInstanceRow(static_cast<SOPClass::Enum>(1)));
    XmlCodecModule::XmlReadRow(child, set.NewPatientRow());
  }
  return 0;
}
