// Which device family produced an acquired image: the image filter and the user's contrast
// setting are chosen by this code.
#pragma once

#include <cstdint>

namespace VemraDental::DataModule {
class InstanceDataRow;

using ClassifiedModality = int32_t;

// Reads the instance, its series and its equipment row; never fails, changes nothing.
ClassifiedModality ClassifyModality(InstanceDataRow* instance);
} // namespace VemraDental::DataModule
