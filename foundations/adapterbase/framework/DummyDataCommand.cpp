/*
 * Hands the None adapter type and the None command kind to the DataCommand base, nothing more.
 */
#include "foundations/adapterbase/framework/DummyDataCommand.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"

namespace VemraDental::DataModule::DataAdapterModule {
DummyDataCommand::DummyDataCommand() : DataCommand(DataAdapterType::None, DataCommandKind::None)
{
}
} // namespace VemraDental::DataModule::DataAdapterModule
