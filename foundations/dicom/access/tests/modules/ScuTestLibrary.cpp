// Stand-in network library exporting the names the network binding looks up.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <cstdint>

// Answers the network library's calls with fixed results and no side effects, so code that binds
// these names can run without a network. The integer functions return 0 whatever their arguments,
// and the two error lookups return constant strings that the caller must not free. The functions
// share no state and need no order of calls. C linkage keeps the names unmangled for the lookup,
// and default visibility exports them even where the build hides symbols.
#define SCU_EXPORT extern "C" __attribute__((visibility("default")))

SCU_EXPORT const char* etDcmGetSvcErrorString(int32_t)
{
  return "service";
}
SCU_EXPORT const char* etDcmGetErrorString(int32_t)
{
  return "error";
}
SCU_EXPORT int32_t etDcmSetTimeout(int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmSetConnectionTimeout(int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmSetLogPath(const char*)
{
  return 0;
}
SCU_EXPORT int32_t etDcmCleanupLogFiles(int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmSetVerbose(int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmSetDebug(int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmEchoEx(const char*, const char*, const char*, int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmStoreFilesEx(const char*, const char*, const char*, int32_t,
                                     const char* const*, int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmEnhancedStoreFiles(const char*, const char*, const char*, int32_t,
                                           const char* const*, int32_t, void*)
{
  return 0;
}
SCU_EXPORT int32_t etDcmBwlmSetVerbose(int32_t)
{
  return 0;
}
SCU_EXPORT int32_t etDcmBwlmSetDebug(int32_t)
{
  return 0;
}
// Leaves both output pointers unwritten, so the caller still sees the values it put there.
SCU_EXPORT int32_t etDcmBwlmGetWorklistEx(const char*, const char*, const char*, int32_t,
                                          const char*, void**, int32_t*)
{
  return 0;
}
SCU_EXPORT int32_t etDcmBwlmFreeRspList(void*)
{
  return 0;
}
