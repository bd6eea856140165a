#pragma once

#include <cstdint>

namespace velor::dcmacc::test {

// How many steps the toolkit has taken along its lists of elements and items in this program so
// far (every move of a list's position, whoever asked for it). Zero when the toolkit is not a
// shared library whose calls to its list can be counted.
uint64_t ToolkitListSteps();

} // namespace velor::dcmacc::test
