/*
 * Pairs the zip package adapter and the four XML adapters with their type codes and hands the
 * pairs to whichever registrar the caller supplies, so the same table serves the real factory and
 * a recording function in a test.
 */
#include "foundations/dataadapters/zip/RegisterXmlAndZipAdapters.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/xml/DicomServerXmlDataAdapter.h"
#include "foundations/dataadapters/xml/FileRepositoryXmlDataAdapter.h"
#include "foundations/dataadapters/xml/ImplantXmlDataAdapter.h"
#include "foundations/dataadapters/xml/TransferSimpleXmlDataAdapter.h"
#include "foundations/dataadapters/zip/ZipDataAdapter.h"

namespace velor::dataadapters {

bool RegisterXmlAndZipAdapters(AdapterRegistrar registrar)
{
  using namespace VemraDental::DataModule::DataAdapterModule;
  // MakeAdapter turns each class into a constructor function taking the source string, so a class
  // listed here must be constructible from one string. A null registrar gives false.
  return RegisterAdapters(
      registrar,
      {
          {DataAdapterType::TransferSimpleXml,
           &MakeAdapter<XmlServicesModule::TransferSimpleXmlDataAdapter>},
          {DataAdapterType::Zip, &MakeAdapter<ZipModule::ZipDataAdapter>},
          {DataAdapterType::ImplantXml, &MakeAdapter<XmlCodecModule::ImplantXmlDataAdapter>},
          {DataAdapterType::DicomServerXml,
           &MakeAdapter<XmlCodecModule::DicomServerXmlDataAdapter>},
          {DataAdapterType::FileRepositoryXml,
           &MakeAdapter<XmlCodecModule::FileRepositoryXmlDataAdapter>},
      });
}

} // namespace velor::dataadapters
