// The run-time binding of the access library: found beside the module that binds it, refused
// when a name is missing, loaded once when two threads ask at once.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"
#include "foundations/dicom/access/EtiamDcmScu32Wrapper.h"

namespace {

namespace codec = VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
namespace services = VemraDental::DataModule::DataAdapterModule::DicomServicesModule;

const std::string kModules = DICOMACCESS_TEST_MODULE_DIR;
constexpr int kFunctionCount = 120;

// A probe module in its own folder beside its own copy of the library.
class Probe
{
public:
  explicit Probe(const std::string& folder) : folder_(kModules + "/" + folder)
  {
    handle_ = dlopen((folder_ + "/AccessProbe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Probe()
  {
    if (handle_ != nullptr)
      dlclose(handle_);
  }
  bool Loaded() const { return handle_ != nullptr; }
  int Call(const char* name) const
  {
    auto function = reinterpret_cast<int (*)()>(dlsym(handle_, name));
    return function != nullptr ? function() : -100;
  }
  int IsDicomFile(const std::string& path) const
  {
    auto function = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "ProbeIsDicomFile"));
    return function != nullptr ? function(path.c_str()) : -100;
  }
  // Whether this folder's library is mapped in the process.
  bool LibraryResident() const
  {
    void* library = dlopen((folder_ + "/dcmacc32.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
      return false;
    dlclose(library);
    return true;
  }
  const std::string& Folder() const { return folder_; }

private:
  std::string folder_;
  void* handle_ = nullptr;
};

TEST(AccessBindingTest, LibraryIsFoundBesideTheBindingModule)
{
  Probe probe("beside");
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  // The program's folder, the search path and the current folder do not hold the library...
  EXPECT_FALSE(codec::IsDcmAcc32Available());
  // ...the binding module's folder does.
  EXPECT_EQ(probe.Call("ProbeAvailable"), 1);
  EXPECT_EQ(probe.Call("ProbeEnsure"), 1);
  EXPECT_EQ(probe.Call("ProbeBoundCount"), kFunctionCount);
  EXPECT_EQ(probe.IsDicomFile(std::string(DICOMACCESS_TEST_DICOM_FILE)), 1);
  EXPECT_TRUE(probe.LibraryResident());
}

TEST(AccessBindingTest, LibraryMissingANameIsNeverUsed)
{
  Probe probe("partial");
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  EXPECT_EQ(probe.Call("ProbeAvailable"), 1); // it loads...
  EXPECT_EQ(probe.Call("ProbeEnsure"), 0);    // ...but is not bound
  EXPECT_EQ(probe.Call("ProbeBoundCount"), 0);
  EXPECT_EQ(probe.IsDicomFile(std::string(DICOMACCESS_TEST_DICOM_FILE)), -1);
  EXPECT_FALSE(probe.LibraryResident());
  EXPECT_EQ(probe.Call("ProbeEnsure"), 0); // and stays refused
}

TEST(AccessBindingTest, AvailabilityLoadsNothingForGood)
{
  Probe probe("lazy");
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(probe.Call("ProbeAvailable"), 1);
    EXPECT_FALSE(probe.LibraryResident());
  }
  EXPECT_EQ(probe.Call("ProbeBoundCount"), 0);
  EXPECT_EQ(probe.Call("ProbeEnsure"), 1);
  EXPECT_TRUE(probe.LibraryResident());
  EXPECT_EQ(probe.Call("ProbeAvailable"), 1); // a temporary copy does not unload the instance
  EXPECT_TRUE(probe.LibraryResident());
  EXPECT_EQ(probe.Call("ProbeBoundCount"), kFunctionCount);
}

// The writer's thread and the host's thread can reach the first load together.
TEST(AccessBindingTest, TwoThreadsDoTheFirstLoadAtOnce)
{
  Probe probe("threads");
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  std::atomic<int> ready{0};
  int results[2] = {-1, -1};
  auto run = [&](int index) {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    results[index] = probe.IsDicomFile(std::string(DICOMACCESS_TEST_DICOM_FILE));
  };
  std::thread first(run, 0);
  std::thread second(run, 1);
  first.join();
  second.join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
  EXPECT_EQ(probe.Call("ProbeBoundCount"), kFunctionCount);
}

TEST(AccessBindingTest, BindingLooksUpEveryNameInOrder)
{
  codec::EtiamDcmAcc32Wrapper wrapper;
  EXPECT_FALSE(wrapper.BindFunctions()); // nothing loaded
  ASSERT_TRUE(wrapper.Load(kModules + "/partial/dcmacc32.so"));
  EXPECT_FALSE(wrapper.BindFunctions());
  EXPECT_EQ(codec::DcmAcc32::dcAccDump, nullptr);
  // The names after the missing one were still looked up.
  EXPECT_NE(codec::DcmAcc32::dcAccDumpToStream, nullptr);
  EXPECT_NE(codec::DcmAcc32::dcCreateDicomdir, nullptr);
  EXPECT_NE(codec::DcmAcc32::dcFindElementIdType, nullptr);
  ASSERT_TRUE(wrapper.Load(kModules + "/beside/dcmacc32.so"));
  EXPECT_TRUE(wrapper.BindFunctions());
  EXPECT_NE(codec::DcmAcc32::dcAccDump, nullptr);
}

TEST(AccessBindingTest, NetworkBindingLooksUpSeventeenEntries)
{
  services::EtiamDcmScu32Wrapper wrapper;
  EXPECT_FALSE(wrapper.BindFunctions());
  ASSERT_TRUE(wrapper.Load(kModules + "/network/NetworkLibrary.so"));
  EXPECT_TRUE(wrapper.BindFunctions());
  EXPECT_NE(wrapper.freeResponseList, nullptr);
  EXPECT_EQ(wrapper.setVerbose, wrapper.storeSetVerbose); // one name, two entries
  EXPECT_EQ(wrapper.setDebug, wrapper.storeSetDebug);
  EXPECT_STREQ(wrapper.getErrorString(1), "error");

  ASSERT_TRUE(wrapper.Load(kModules + "/network/NetworkLibraryPartial.so"));
  EXPECT_FALSE(wrapper.BindFunctions());
  EXPECT_EQ(wrapper.getSvcErrorString, nullptr);
  EXPECT_NE(wrapper.freeResponseList, nullptr);
}

} // namespace
