/*
 * Fills a table of function pointers from a loaded module, looking each export up by name. The
 * module must be loaded first; otherwise the lookup answers false and leaves the pointers as they
 * were.
 */
#include "foundations/dicom/access/EtiamDcmScu32Wrapper.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomServicesModule {

namespace {

// The process-wide binding, never loaded.
EtiamDcmScu32Wrapper gDcmScu32;

template <typename Entry>
bool Bind(const ExternalLibrary& library, Entry& entry, const char* name)
{
  // The cast is unchecked: the signature comes only from the member's declared type, which must
  // match the export.
  entry = reinterpret_cast<Entry>(library.GetFunction(name));
  return entry != nullptr;
}

} // namespace

bool EtiamDcmScu32Wrapper::BindFunctions()
{
  if (!IsLoaded())
    return false;
  bool all = Bind(*this, getSvcErrorString, "etDcmGetSvcErrorString");
  // Bind stands left of && so that it runs even after an earlier miss; reversed, the first missing
  // name would skip all later lookups.
  all = Bind(*this, getErrorString, "etDcmGetErrorString") && all;
  all = Bind(*this, setTimeout, "etDcmSetTimeout") && all;
  all = Bind(*this, setConnectionTimeout, "etDcmSetConnectionTimeout") && all;
  all = Bind(*this, setLogPath, "etDcmSetLogPath") && all;
  all = Bind(*this, cleanupLogFiles, "etDcmCleanupLogFiles") && all;
  all = Bind(*this, setVerbose, "etDcmSetVerbose") && all;
  all = Bind(*this, setDebug, "etDcmSetDebug") && all;
  all = Bind(*this, echoEx, "etDcmEchoEx") && all;
  all = Bind(*this, storeSetVerbose, "etDcmSetVerbose") && all;
  all = Bind(*this, storeSetDebug, "etDcmSetDebug") && all;
  all = Bind(*this, storeFilesEx, "etDcmStoreFilesEx") && all;
  all = Bind(*this, enhancedStoreFiles, "etDcmEnhancedStoreFiles") && all;
  all = Bind(*this, worklistSetVerbose, "etDcmBwlmSetVerbose") && all;
  all = Bind(*this, worklistSetDebug, "etDcmBwlmSetDebug") && all;
  all = Bind(*this, getWorklistEx, "etDcmBwlmGetWorklistEx") && all;
  all = Bind(*this, freeResponseList, "etDcmBwlmFreeRspList") && all;
  return all;
}

} // namespace VemraDental::DataModule::DataAdapterModule::DicomServicesModule
