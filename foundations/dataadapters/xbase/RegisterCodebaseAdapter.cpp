/*
 * Pairs the SolvexCodebase type with the factory function that makes its adapter, hands the pair
 * to the given registrar and passes the result back unchanged.
 */
#include "foundations/dataadapters/xbase/RegisterCodebaseAdapter.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapter.h"

namespace velor::dataadapters {

bool RegisterCodebaseAdapter(AdapterRegistrar registrar)
{
  using namespace VemraDental::DataModule::DataAdapterModule;
  return RegisterAdapters(registrar,
                          {{DataAdapterType::SolvexCodebase,
                            &MakeAdapter<CodebaseCodecModule::SolvexCodebaseDataAdapter>}});
}

} // namespace velor::dataadapters
