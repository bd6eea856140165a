// The adapter factory: codes without an adapter, the own-parser adapter of code 2 (made even for
// a missing file, which only its Open refuses), and the registration of the upper layers' codes.
#include "foundations/dicom/factory/CreateDataAdapter.h"

#include "foundations/dicom/reading/SolvexFileDataAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using namespace VemraDental::DataModule::DataAdapterModule;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::SolvexFileDataAdapter;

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

// Constructors and initialisation checks that throw instead of answering.
std::unique_ptr<DataAdapter> MakeThrowingBadAlloc(const std::string&)
{
  throw std::bad_alloc();
}

std::unique_ptr<DataAdapter> MakeThrowingRuntimeError(const std::string&)
{
  throw std::runtime_error("adapter constructor failed");
}

class ThrowingCheckAdapter : public ProbeAdapter
{
public:
  using ProbeAdapter::ProbeAdapter;
  bool IsInitialized() override { throw std::runtime_error("cannot tell"); }
};

std::unique_ptr<DataAdapter> MakeThrowingCheck(const std::string& source)
{
  return std::make_unique<ThrowingCheckAdapter>(source);
}

TEST(CreateDataAdapterTest, CodesWithoutAnAdapterGiveNull)
{
  for (int32_t code : {-1, 1, 4, 5, 6, 7, 15, 18, 1000})
    EXPECT_EQ(CreateDataAdapter(code, "x.dcm"), nullptr) << code;
}

// The table is fixed: a code outside it cannot be registered, so it never makes an adapter.
TEST(CreateDataAdapterTest, CodesOutsideTheTableCannotBeRegistered)
{
  for (int32_t code : {-1, 1, 4, 5, 6, 7, 15, 18, 1000}) {
    EXPECT_FALSE(RegisterDataAdapterType(code, &MakeProbe)) << code;
    EXPECT_EQ(CreateDataAdapter(code, "x.dcm"), nullptr) << code;
    EXPECT_EQ(gLiving, 0) << code;
  }
  for (int32_t code : {8, 9, 10, 11, 12, 13, 14, 16, 17}) {
    ASSERT_TRUE(RegisterDataAdapterType(code, &MakeProbe)) << code;
    std::unique_ptr<DataAdapter> adapter(CreateDataAdapter(code, "x"));
    EXPECT_NE(adapter, nullptr) << code;
    UnregisterDataAdapterType(code);
    EXPECT_EQ(CreateDataAdapter(code, "x"), nullptr) << code;
  }
}

// Every code of the table: an adapter that is not initialized is deleted and gives null.
TEST(CreateDataAdapterTest, AnAdapterNotInitializedIsDeletedForEveryCode)
{
  gInitialized = false;
  for (int32_t code : {0, 2, 3, 8, 9, 10, 11, 12, 13, 14, 16, 17}) {
    ASSERT_TRUE(RegisterDataAdapterType(code, &MakeProbe)) << code;
    EXPECT_EQ(CreateDataAdapter(code, "x"), nullptr) << code;
    EXPECT_EQ(gLiving, 0) << code;
    UnregisterDataAdapterType(code);
  }
  gInitialized = true;
}

TEST(CreateDataAdapterTest, OwnParserAdapterIsMadeForAMissingFileAndKeepsItsCode)
{
  std::unique_ptr<DataAdapter> adapter(
      CreateDataAdapter(DataAdapterType::SolvexFile, "/nonexistent/folder/image.dcm"));
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetType(), DataAdapterType::SolvexFile);
  auto* file = dynamic_cast<SolvexFileDataAdapter*>(adapter.get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetPath(), "/nonexistent/folder/image.dcm");
  EXPECT_FALSE(file->Open(0, std::string()));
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

// No exception leaves the factory: whatever the constructor or the check throws, the answer is
// null and nothing made is left alive.
TEST(CreateDataAdapterTest, AConstructorOrCheckThatThrowsGivesNull)
{
  const struct
  {
    const char* what;
    DataAdapterConstructor constructor;
  } cases[] = {
      {"bad_alloc in the constructor", &MakeThrowingBadAlloc},
      {"runtime_error in the constructor", &MakeThrowingRuntimeError},
      {"runtime_error in IsInitialized", &MakeThrowingCheck},
  };
  for (const auto& c : cases) {
    for (int32_t code : {DataAdapterType::SolvexFile, DataAdapterType::Jpeg}) {
      ASSERT_TRUE(RegisterDataAdapterType(code, c.constructor)) << c.what;
      DataAdapter* adapter = nullptr;
      EXPECT_NO_THROW(adapter = CreateDataAdapter(code, "x")) << c.what << " code " << code;
      EXPECT_EQ(adapter, nullptr) << c.what << " code " << code;
      EXPECT_EQ(gLiving, 0) << c.what << " code " << code;
      UnregisterDataAdapterType(code);
    }
  }
}

TEST(CreateDataAdapterTest, ABuiltInCodeReturnsToItsAdapterAfterAStandIn)
{
  ASSERT_TRUE(RegisterDataAdapterType(DataAdapterType::SolvexFile, &MakeProbe));
  std::unique_ptr<DataAdapter> probe(CreateDataAdapter(DataAdapterType::SolvexFile, "a.dcm"));
  EXPECT_NE(dynamic_cast<ProbeAdapter*>(probe.get()), nullptr);
  probe.reset();
  UnregisterDataAdapterType(DataAdapterType::SolvexFile);
  std::unique_ptr<DataAdapter> own(CreateDataAdapter(DataAdapterType::SolvexFile, "a.dcm"));
  EXPECT_NE(dynamic_cast<SolvexFileDataAdapter*>(own.get()), nullptr);
}

} // namespace
