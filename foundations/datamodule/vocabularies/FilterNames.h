// The filter factory's names of its filters and look-up tables, by identifier: generic filters
// 10001 to 10012, look-up tables and modality filters 20001 to 20049. Names are case-sensitive.
#pragma once

#include <cstdint>
#include <string>

namespace velor::datamodule {

// 0 when no generic filter has that name.
int32_t GenericFilterIdFromName(const std::string& name);
// 0 when no look-up table or modality filter has that name (generic names give 0 too).
int32_t FilterIdFromName(const std::string& name);
// The name of 20001 to 20049, else the default text.
void FilterNameFromId(std::string& out, int32_t id, const std::string& defaultText);

} // namespace velor::datamodule
