/*
 * Builds a command tied to no data adapter, passing None to the base as type and kind.
 */
#include "foundations/dataadapters/framework/DummyDataCommand.h"

#include "foundations/dataadapters/framework/DataAdapterType.h"

namespace VemraDental::DataModule::DataAdapterModule {
DummyDataCommand::DummyDataCommand() : DataCommand(DataAdapterType::None, DataCommandKind::None)
{
}
} // namespace VemraDental::DataModule::DataAdapterModule
