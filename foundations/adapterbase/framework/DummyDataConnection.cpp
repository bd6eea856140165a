/*
 * Hands the None adapter type to the DataConnection base; the constructor body adds nothing to
 * that.
 */
#include "foundations/adapterbase/framework/DummyDataConnection.h"

#include "foundations/adapterbase/framework/DataAdapterType.h"

namespace VemraDental::DataModule::DataAdapterModule {
DummyDataConnection::DummyDataConnection() : DataConnection(DataAdapterType::None)
{
}
} // namespace VemraDental::DataModule::DataAdapterModule
