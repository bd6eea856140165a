// Feeds arbitrary bytes to the XML row readers as a request document: every reader must answer,
// never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/services/TransferDataSet.h"

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error() || !document.RootElement())
    return 0;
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
