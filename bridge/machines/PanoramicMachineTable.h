#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velor::bridge {

// The panoramic and cephalometric units, each with the digitizer or cephalometric module that
// took the image, and the hardware code the host knows them by.
struct PanoramicMachine
{
  uint32_t machineNumber;
  const char* modelName;
  const char* unitManufacturer;
  const char* digitizerName;
  const char* digitizerManufacturer;
  uint32_t hardwareCode;
};

inline constexpr uint32_t kUnknownHardware = 255;

// The rows in table order.
std::span<const PanoramicMachine> PanoramicMachines();

// A row's text matches when its first n characters are the n characters of the given text
// (an empty text matches every row).
bool PrefixMatches(const char* rowText, const std::string& given);

// Lookups over the rows in order (the table's own rows unless others are given); 255 when no
// row matches.
using MachineRows = std::span<const PanoramicMachine>;
uint32_t HardwareCodeByModel(const std::string& modelName, MachineRows rows = PanoramicMachines());
uint32_t HardwareCodeByModelAndDigitizer(const std::string& modelName,
                                         const std::string& digitizerName,
                                         MachineRows rows = PanoramicMachines());
uint32_t HardwareCodeByMachineNumber(uint32_t machineNumber,
                                     MachineRows rows = PanoramicMachines());
// The first row with the number; a later row with the same number whose model name begins with
// the initial of text (without case) replaces it. Null when no row has the number.
const PanoramicMachine* MachineByNumberAndInitial(uint32_t machineNumber, const char* text,
                                                  MachineRows rows = PanoramicMachines());

} // namespace velor::bridge
