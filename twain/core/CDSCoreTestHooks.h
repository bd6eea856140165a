// Test seams of the data-source core; product code does not include this header.
#pragma once

#include <string>

namespace velor::twain {

// Called with the path of each acquired image before it is processed (a test makes the
// processing fail from here); null, the default, calls nothing.
void SetBeforeImageProcessingForTesting(void (*hook)(const std::string& path));

} // namespace velor::twain
