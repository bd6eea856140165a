// The command of an adapter that has none: its kind matches no operation, so Execute fails.
#pragma once

#include "foundations/adapterbase/framework/DataCommand.h"

namespace VemraDental::DataModule::DataAdapterModule {
class DummyDataCommand : public DataCommand
{
public:
  DummyDataCommand();
};
} // namespace VemraDental::DataModule::DataAdapterModule
