// What keeps the UIDs of one module apart from every other module's: its own counter and a
// component that no other module loaded into the process shares.
#pragma once

#include <cstdint>
#include <string>

#include "foundations/core/Mutex.h"

namespace velor::datamodule {
class UIDModuleState
{
public:
  UIDModuleState();
  UIDModuleState(const UIDModuleState&) = delete;
  UIDModuleState& operator=(const UIDModuleState&) = delete;

  // The counter before its increment (1 first); 0 is skipped when the counter wraps.
  uint32_t NextCounter();
  // Drawn once when the state is built.
  uint32_t ModuleComponent() const { return moduleComponent_; }

private:
  VemraDental::Mutex mutex_;
  uint32_t counter_ = 1;
  uint32_t moduleComponent_;
};

// This module's state, built on first use and kept until the module unloads.
UIDModuleState& ThisModuleUIDState();

// The machine-and-moment part of a UID: the volume serial (when known), the local time in the
// DT form, the process id, the module component and the counter, dot-separated. When that would
// take a UID past 64 characters the serial is left out.
std::string MachineMomentPart(UIDModuleState& state, size_t prefixLength);

// A stable non-zero 32-bit value from the text of a machine id.
uint32_t VolumeSerialFromMachineId(const std::string& machineId);
} // namespace velor::datamodule
