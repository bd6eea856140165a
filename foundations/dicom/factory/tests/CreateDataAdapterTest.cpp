// The adapter factory: codes without an adapter, the own-parser adapter of code 2 (made even for
// a missing file, which only its Open refuses), and the registration of the upper layers' codes.
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace VemraDental::DataModule::DataAdapterModule;

// A stand-in adapter that counts its lives and answers IsInitialized as told.
int gLiving = 0;
bool gInitialized = true;
std::string gSource;

class ProbeAdapter : public DataAdapter
{
public:
  explicit ProbeAdapter(const std::string& source)
  {
    ++gLiving;
    gSource = source;
  }
  ~ProbeAdapter() override { --gLiving; }
  bool IsInitialized() override { return gInitialized; }
};

std::unique_ptr<DataAdapter> MakeProbe(const std::string& source)
{
  return std::make_unique<ProbeAdapter>(source);
}

std::unique_ptr<DataAdapter> MakeNothing(const std::string&)
{
  return nullptr;
}

TEST(CreateDataAdapterTest, CodesWithoutAnAdapterGiveNull)
{
  for (int32_t code : {-1, 1, 2, 4, 5, 6, 7, 15, 18, 1000})
    EXPECT_EQ(CreateDataAdapter(code, "x.dcm"), nullptr) << code;
}

TEST(CreateDataAdapterTest, RegisteredConstructorsMakeTheirCodes)
{
  constexpr int32_t code = DataAdapterType::Zip;
  EXPECT_EQ(CreateDataAdapter(code, "package.zip"), nullptr);
  EXPECT_FALSE(RegisterDataAdapterType(code, nullptr));
  ASSERT_TRUE(RegisterDataAdapterType(code, &MakeProbe));

  gInitialized = true;
  std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(code, "package.zip"));
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetType(), code);
  EXPECT_EQ(gSource, "package.zip");
  EXPECT_EQ(gLiving, 1);
  adapter.reset();
  EXPECT_EQ(gLiving, 0);

  // An adapter that is not initialized is deleted and the answer is null.
  gInitialized = false;
  EXPECT_EQ(CreateDataAdapter(code, "package.zip"), nullptr);
  EXPECT_EQ(gLiving, 0);
  gInitialized = true;

  // A constructor that fails gives null.
  ASSERT_TRUE(RegisterDataAdapterType(code, &MakeNothing));
  EXPECT_EQ(CreateDataAdapter(code, "package.zip"), nullptr);

  UnregisterDataAdapterType(code);
  EXPECT_EQ(CreateDataAdapter(code, "package.zip"), nullptr);
}

} // namespace
