/*
 * Finds the host's hardware code for an X-ray unit by model name, by model and digitizer, or by
 * machine number. The lookups scan the rows in order, and the code lookups stop at the first
 * match, so the order of the table is part of the result.
 */
#include "bridge/machines/PanoramicMachineTable.h"

#include <cctype>
#include <cstring>

namespace velor::bridge {
namespace {

// The rows come from the included list, where each PANORAMIC_MACHINE entry expands to one
// initializer in the struct's field order.
constexpr PanoramicMachine kMachines[] = {
#define PANORAMIC_MACHINE(number, model, maker, digitizer, digitizerMaker, code)                   \
  {number, model, maker, digitizer, digitizerMaker, code},
#include "bridge/machines/PanoramicMachines.inc"
#undef PANORAMIC_MACHINE
};

} // namespace

std::span<const PanoramicMachine> PanoramicMachines()
{
  return kMachines;
}

bool PrefixMatches(const char* rowText, const std::string& given)
{
  if (rowText == nullptr)
    return given.empty();
  // The given text must be the beginning of the row's text: "Pano" matches a row "Panoura", not
  // the reverse. Checking the length first keeps the comparison inside the row's text.
  const size_t length = std::strlen(rowText);
  return given.size() <= length && std::memcmp(rowText, given.data(), given.size()) == 0;
}

uint32_t HardwareCodeByModel(const std::string& modelName, MachineRows rows)
{
  // An empty model name matches the first row.
  for (const PanoramicMachine& row : rows) {
    if (PrefixMatches(row.modelName, modelName))
      return row.hardwareCode;
  }
  return kUnknownHardware;
}

uint32_t HardwareCodeByModelAndDigitizer(const std::string& modelName,
                                         const std::string& digitizerName, MachineRows rows)
{
  for (const PanoramicMachine& row : rows) {
    // A row whose digitizer is not known matches on the model alone, so a file that names its
    // detector's maker still finds the unit.
    const bool digitizerKnown = row.digitizerName != nullptr && row.digitizerName[0] != '\0';
    if (PrefixMatches(row.modelName, modelName) &&
        (!digitizerKnown || PrefixMatches(row.digitizerName, digitizerName)))
      return row.hardwareCode;
  }
  return kUnknownHardware;
}

uint32_t HardwareCodeByMachineNumber(uint32_t machineNumber, MachineRows rows)
{
  for (const PanoramicMachine& row : rows) {
    if (row.machineNumber == machineNumber)
      return row.hardwareCode;
  }
  return kUnknownHardware;
}

const PanoramicMachine* MachineByNumberAndInitial(uint32_t machineNumber, const char* text,
                                                  MachineRows rows)
{
  const PanoramicMachine* found = nullptr;
  for (const PanoramicMachine& row : rows) {
    if (row.machineNumber != machineNumber)
      continue;
    if (found == nullptr) {
      found = &row;
      continue;
    }
    // Later matches replace earlier ones, so the last fitting row wins. Without a text, the first
    // row stays.
    if (text != nullptr && text[0] != '\0' && row.modelName[0] != '\0' &&
        std::tolower(static_cast<unsigned char>(row.modelName[0])) ==
            std::tolower(static_cast<unsigned char>(text[0])))
      found = &row;
  }
  return found;
}

} // namespace velor::bridge
