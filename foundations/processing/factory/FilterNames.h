#pragma once

#include <cstdint>
#include <string>

// The names of the filter identifiers: upper-case, compared exactly (case-sensitive). The
// generic filters 10001-10012 and the modality filters 20001-20049 are looked up separately.

namespace velor::processing {

// 10001-10012 for the twelve generic names, 0 for any other text.
int32_t GenericFilterIdFromName(const std::string& name);
// 20001-20049 for the forty-nine modality names, 0 for any other text (generic names give 0).
int32_t FilterIdFromName(const std::string& name);
// The modality name of 20001-20049, else the default text (generic identifiers too).
std::string FilterNameFromId(int32_t id, const std::string& defaultText);

} // namespace velor::processing
