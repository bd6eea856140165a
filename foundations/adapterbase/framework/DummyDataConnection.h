// The connection of an adapter that has none: never initialized, never opens.
#pragma once

#include "foundations/adapterbase/framework/DataConnection.h"

namespace VemraDental::DataModule::DataAdapterModule {
class DummyDataConnection : public DataConnection
{
public:
  DummyDataConnection();
  bool IsInitialized() override { return false; }
  bool Open(bool) override { return false; }
  bool Close() override { return false; }
  bool DoOpen(bool) override { return false; }
};
} // namespace VemraDental::DataModule::DataAdapterModule
