#pragma once

#include <cstdint>

#include "foundations/core/ExternalLibrary.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomServicesModule {

// The DICOM network library: verification, storage to a peer and worklist queries. The binding
// is kept ready for a network client; no module loads it.
class EtiamDcmScu32Wrapper : public ExternalLibrary
{
public:
  using ErrorText = const char* (*)(int32_t code);
  using SetNumber = int32_t (*)(int32_t value);
  using SetText = int32_t (*)(const char* text);
  using Echo = int32_t (*)(const char* callingAe, const char* calledAe, const char* host,
                           int32_t port);
  using StoreFiles = int32_t (*)(const char* callingAe, const char* calledAe, const char* host,
                                 int32_t port, const char* const* files, int32_t fileCount);
  using EnhancedStoreFiles = int32_t (*)(const char* callingAe, const char* calledAe,
                                         const char* host, int32_t port, const char* const* files,
                                         int32_t fileCount, void* options);
  using GetWorklist = int32_t (*)(const char* callingAe, const char* calledAe, const char* host,
                                  int32_t port, const char* queryFile, void** responses,
                                  int32_t* responseCount);
  using FreeResponses = int32_t (*)(void* responses);

  EtiamDcmScu32Wrapper() = default;
  ~EtiamDcmScu32Wrapper() override = default;

  // The 17 lookups in order (the verbose and debug switches twice); true only when all found.
  bool BindFunctions() override;

  ErrorText getSvcErrorString = nullptr;
  ErrorText getErrorString = nullptr;
  SetNumber setTimeout = nullptr;
  SetNumber setConnectionTimeout = nullptr;
  SetText setLogPath = nullptr;
  SetNumber cleanupLogFiles = nullptr;
  SetNumber setVerbose = nullptr;
  SetNumber setDebug = nullptr;
  Echo echoEx = nullptr;
  SetNumber storeSetVerbose = nullptr;
  SetNumber storeSetDebug = nullptr;
  StoreFiles storeFilesEx = nullptr;
  EnhancedStoreFiles enhancedStoreFiles = nullptr;
  SetNumber worklistSetVerbose = nullptr;
  SetNumber worklistSetDebug = nullptr;
  GetWorklist getWorklistEx = nullptr;
  FreeResponses freeResponseList = nullptr;
};

} // namespace VemraDental::DataModule::DataAdapterModule::DicomServicesModule
