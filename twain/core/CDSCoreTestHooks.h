// Test seams of the data-source core; product code does not include this header.
#pragma once

#include <string>

namespace velor::twain {

// Called with the path of each acquired image before it is processed (a test makes the
// processing fail from here); null, the default, calls nothing.
void SetBeforeImageProcessingForTesting(void (*hook)(const std::string& path));
// Called on the acquiring thread as a new acquisition begins, before the stop of the last one is
// cleared (a test holds the thread there); null, the default, calls nothing.
void SetBeforeAcquisitionForTesting(void (*hook)());
// Called on the loading thread once the plug-ins of an enable are loaded (a test begins the
// process's exit from here); null, the default, calls nothing.
void SetAfterLoadingForTesting(void (*hook)());

} // namespace velor::twain
