/*
 * Empties a parameter's name on Clear; its group and value stay.
 */
#include "foundations/adapterbase/framework/DataCommandParameter.h"

namespace VemraDental::DataModule::DataAdapterModule {
void DataCommandParameter::Clear(bool /*flag*/)
{
  name_.clear();
}
} // namespace VemraDental::DataModule::DataAdapterModule
