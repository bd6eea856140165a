#include "foundations/dataadapters/zip/RegisterXmlAndZipAdapters.h"

#include "foundations/dataadapters/framework/DataAdapterType.h"
#include "foundations/dataadapters/xml/DicomServerXmlDataAdapter.h"
#include "foundations/dataadapters/xml/FileRepositoryXmlDataAdapter.h"
#include "foundations/dataadapters/xml/ImplantXmlDataAdapter.h"
#include "foundations/dataadapters/xml/TransferSimpleXmlDataAdapter.h"
#include "foundations/dataadapters/zip/ZipDataAdapter.h"

namespace velor::dataadapters {

namespace {
using namespace VemraDental::DataModule::DataAdapterModule;

template <typename A>
std::unique_ptr<DataAdapter> Make(const std::string& source)
{
  return std::make_unique<A>(source);
}
} // namespace

bool RegisterXmlAndZipAdapters(AdapterRegistrar registrar)
{
  if (!registrar)
    return false;
  const bool transfer = registrar(DataAdapterType::TransferSimpleXml,
                                  &Make<XmlServicesModule::TransferSimpleXmlDataAdapter>);
  const bool zip = registrar(DataAdapterType::Zip, &Make<ZipModule::ZipDataAdapter>);
  const bool implant =
      registrar(DataAdapterType::ImplantXml, &Make<XmlCodecModule::ImplantXmlDataAdapter>);
  const bool servers =
      registrar(DataAdapterType::DicomServerXml, &Make<XmlCodecModule::DicomServerXmlDataAdapter>);
  const bool repositories = registrar(DataAdapterType::FileRepositoryXml,
                                      &Make<XmlCodecModule::FileRepositoryXmlDataAdapter>);
  return transfer && zip && implant && servers && repositories;
}

} // namespace velor::dataadapters
