#pragma once

#include <cstdint>
#include <memory>

#include "foundations/processing/framework/Algorithm.h"

namespace velor::processing {

// Filters by identifier: the generic filters 10001-10012 and the modality filters and image
// adjustments 20001-20049. The caller owns the filter. Null for any other identifier and when
// memory runs out. Null tools: the process-wide kernel instance. The cephalometric filters of
// the first and second versions (20025-20036) always take the process-wide instance.
std::unique_ptr<Algorithm> CreateFilterById(int32_t id, BufferTools* tools);
std::unique_ptr<Algorithm> CreateGenericFilter(int32_t id, BufferTools* tools);
std::unique_ptr<Algorithm> CreateModalityFilter(int32_t id, BufferTools* tools);

} // namespace velor::processing
