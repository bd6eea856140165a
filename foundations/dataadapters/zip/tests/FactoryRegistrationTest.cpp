// The XML and zip adapters reach callers only through the adapter factory, once a module's entry
// point has registered them there.
#include <gtest/gtest.h>

#include <memory>

#include "foundations/dataadapters/xml/DicomServerXmlDataAdapter.h"
#include "foundations/dataadapters/xml/FileRepositoryXmlDataAdapter.h"
#include "foundations/dataadapters/xml/ImplantXmlDataAdapter.h"
#include "foundations/dataadapters/xml/TransferSimpleXmlDataAdapter.h"
#include "foundations/dataadapters/zip/RegisterXmlAndZipAdapters.h"
#include "foundations/dataadapters/zip/ZipDataAdapter.h"
#include "foundations/datamodule/services/ImplantDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"

namespace VemraDental::DataModule::DataAdapterModule {
namespace {

// Checks that the factory returns an adapter, that its dynamic type is A and that it reports the
// code it was made for. The cast catches a code bound to the wrong class, which the reported code
// alone might not show.
template <typename A>
bool MadeAs(int32_t code, const std::string& source)
{
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(code, source));
  return adapter && dynamic_cast<A*>(adapter.get()) && adapter->GetType() == code;
}

TEST(FactoryRegistration, TheFactoryMakesEveryRegisteredCode)
{
  // Registrations live in the factory, outside this test. Codes left by earlier code would make
  // the null check below fail, so they are removed first.
  for (int32_t code : {8, 9, 10, 11, 16})
    UnregisterDataAdapterType(code);
  // Null before registration and an adapter after it shows that the call in between did the work.
  EXPECT_EQ(CreateDataAdapter(DataAdapterType::ImplantXml, "library.xml"), nullptr);
  ASSERT_TRUE(velor::dataadapters::RegisterXmlAndZipAdapters(&RegisterDataAdapterType));
  EXPECT_TRUE(MadeAs<XmlCodecModule::ImplantXmlDataAdapter>(8, "library.xml"));
  EXPECT_TRUE(MadeAs<XmlServicesModule::TransferSimpleXmlDataAdapter>(9, "request.xml"));
  EXPECT_TRUE(MadeAs<XmlCodecModule::DicomServerXmlDataAdapter>(10, "servers.xml"));
  EXPECT_TRUE(MadeAs<XmlCodecModule::FileRepositoryXmlDataAdapter>(11, "repositories.xml"));
  EXPECT_TRUE(MadeAs<ZipModule::ZipDataAdapter>(16, "package.zip"));

  // The implant library made by the factory reads a library given as text.
  std::unique_ptr<DataAdapter> implants(CreateDataAdapter(
      DataAdapterType::ImplantXml,
      R"(<implantfile><manufacturer id="m"><brand id="b"><implant id="i" /></brand>)"
      R"(</manufacturer></implantfile>)"));
  // Checked with ASSERT because the pointer is dereferenced next.
  ASSERT_NE(implants, nullptr);
  ImplantDataSet set;
  EXPECT_TRUE(implants->FillRows(&set));
  // Takes the codes out again, so tests running later in the same process do not find them
  // registered.
  for (int32_t code : {8, 9, 10, 11, 16})
    UnregisterDataAdapterType(code);
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule
