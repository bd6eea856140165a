#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"

#include <atomic>
#include <mutex>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {

namespace DcmAcc32 {
#define DCMACC_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/dcmacc/DcmAccFunctions.inc"
#undef DCMACC_FUNCTION
} // namespace DcmAcc32

namespace {

constexpr const char* kLibraryName = "dcmacc32.dll";

// Made on first use: a module may load the library from its own static initialisers, before
// this file's have run.
EtiamDcmAcc32Wrapper& TheLibrary()
{
  static EtiamDcmAcc32Wrapper library;
  return library;
}
std::once_flag gFirstLoad;
std::atomic<bool> gBound{false};

template <typename Entry>
bool Bind(const ExternalLibrary& library, Entry& entry, const char* name)
{
  entry = reinterpret_cast<Entry>(library.GetFunction(name));
  return entry != nullptr;
}

void ClearEntries()
{
#define DCMACC_FUNCTION(name) DcmAcc32::name = nullptr;
#include "platform/dcmacc/DcmAccFunctions.inc"
#undef DCMACC_FUNCTION
}

} // namespace

bool EtiamDcmAcc32Wrapper::BindFunctions()
{
  if (!IsLoaded())
    return false;
  bool all = true;
#define DCMACC_FUNCTION(name) all = Bind(*this, DcmAcc32::name, #name) && all;
#include "platform/dcmacc/DcmAccFunctions.inc"
#undef DCMACC_FUNCTION
  return all;
}

bool EnsureDcmAcc32Loaded()
{
  // The host's thread and a plug-in's writer thread can both come here first, and loading
  // unloads before it loads: only one of them may do it.
  std::call_once(gFirstLoad, [] {
    EtiamDcmAcc32Wrapper& library = TheLibrary();
    gBound = library.Load(kLibraryName) && library.BindFunctions();
    if (!gBound) {
      // Nothing of a library with a missing name is kept or ever called.
      ClearEntries();
      library.Unload();
    }
  });
  return gBound;
}

bool IsDcmAcc32Available()
{
  // Once bound, the library stays loaded for the life of the process: loading it again by name
  // would only find it, after searching the folders for it on every adapter made.
  if (gBound)
    return true;
  ExternalLibrary library;
  return library.Load(kLibraryName);
}

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
