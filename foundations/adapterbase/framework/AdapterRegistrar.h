// How an adapter folder registers its adapters with the adapter factory: the factory's
// registration function is passed in by the module entry point that links the factory (this
// layer cannot include it).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"

namespace velor::dataadapters {

using AdapterConstructor =
    std::unique_ptr<VemraDental::DataModule::DataAdapterModule::DataAdapter> (*)(
        const std::string& source);
using AdapterRegistrar = bool (*)(int32_t typeCode, AdapterConstructor constructor);

// The factory's constructor of adapter type A, which takes the source as its one argument.
template <typename A>
std::unique_ptr<VemraDental::DataModule::DataAdapterModule::DataAdapter>
MakeAdapter(const std::string& source)
{
  return std::make_unique<A>(source);
}

struct AdapterRegistration
{
  int32_t typeCode;
  AdapterConstructor constructor;
};

// Hands every registration to the registrar in order, the rest too after one fails; false
// without a registrar or when any registration fails.
inline bool RegisterAdapters(AdapterRegistrar registrar,
                             std::initializer_list<AdapterRegistration> registrations)
{
  if (!registrar) {
    return false;
  }
  bool all = true;
  for (const AdapterRegistration& registration : registrations) {
    all = registrar(registration.typeCode, registration.constructor) && all;
  }
  return all;
}

} // namespace velor::dataadapters
