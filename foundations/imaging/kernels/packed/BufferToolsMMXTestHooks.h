#pragma once

#include <cstdint>

namespace velor::imaging {

// Hooks for the tests of the packed kind: the product never calls them.

// Makes IsMmxPresent and IsSseIntegerPresent report the given answers (1 present, 0 absent, -1
// ask the processor again), so both vector paths and the factory's downgrades can be run on one
// machine.
void SetProcessorFeaturesForTest(int32_t mmx, int32_t sseInteger);

} // namespace velor::imaging
