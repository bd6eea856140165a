/*
 * Resets a connection's error on Clear without closing the connection.
 */
#include "foundations/adapterbase/framework/DataConnection.h"

namespace VemraDental::DataModule::DataAdapterModule {
void DataConnection::Clear(bool /*flag*/)
{
  error_.Clear();
}
} // namespace VemraDental::DataModule::DataAdapterModule
