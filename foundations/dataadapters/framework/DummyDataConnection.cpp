/*
 * Builds a connection tied to no data adapter, passing DataAdapterType::None to the DataConnection
 * base.
 */
#include "foundations/dataadapters/framework/DummyDataConnection.h"

#include "foundations/dataadapters/framework/DataAdapterType.h"

namespace VemraDental::DataModule::DataAdapterModule {
DummyDataConnection::DummyDataConnection() : DataConnection(DataAdapterType::None)
{
}
} // namespace VemraDental::DataModule::DataAdapterModule
