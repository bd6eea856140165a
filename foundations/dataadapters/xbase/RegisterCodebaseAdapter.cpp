#include "foundations/dataadapters/xbase/RegisterCodebaseAdapter.h"

#include "foundations/dataadapters/framework/DataAdapterType.h"
#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapter.h"

namespace velor::dataadapters {

namespace {
using namespace VemraDental::DataModule::DataAdapterModule;

std::unique_ptr<DataAdapter> MakeCodebaseAdapter(const std::string& folder)
{
  return std::make_unique<CodebaseCodecModule::SolvexCodebaseDataAdapter>(folder);
}
} // namespace

bool RegisterCodebaseAdapter(AdapterRegistrar registrar)
{
  return registrar != nullptr && registrar(DataAdapterType::SolvexCodebase, &MakeCodebaseAdapter);
}

} // namespace velor::dataadapters
