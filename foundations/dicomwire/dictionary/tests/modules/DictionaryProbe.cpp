// A minimal module over one form of the dictionary, loaded by the tests to show that every
// module keeps its own dictionary.
// The exports of this test module are found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <cstdint>
#include <cstring>

using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomAttribute;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDictionary;

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

// The id of the tag in this module's dictionary; its name goes to name (cut to nameSize - 1).
PROBE_EXPORT int32_t DictionaryProbeLookup(uint32_t tag, char* name, uint32_t nameSize)
{
  const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(tag);
  if (name != nullptr && nameSize > 0) {
    std::strncpy(name, entry.name.c_str(), nameSize - 1);
    name[nameSize - 1] = '\0';
  }
  return entry.id;
}

PROBE_EXPORT const void* DictionaryProbeInstance()
{
  return &DicomDictionary::Instance();
}

PROBE_EXPORT uint32_t DictionaryProbeEntryCount()
{
  return static_cast<uint32_t>(DicomDictionary::Instance().AttributeCount());
}
