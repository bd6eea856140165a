// Built into a copy of the source module for the test of module separation: the module's own
// trace manager and dictionary.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include "foundations/core/TraceLog.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

extern "C" __attribute__((visibility("default"))) void
TestSourceSingletons(const void** traceManager, const void** dictionary, size_t* attributes)
{
  using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDictionary;
  *traceManager = TraceLog::Manager::Instance();
  *dictionary = &DicomDictionary::Instance();
  *attributes = DicomDictionary::Instance().AttributeCount();
}
