// The codec tests' programs use the buffer classes' file operations: this program's codec table
// is installed before any test runs, as a module's entry point does.
#include "foundations/vxcodec/VXImageCodecRegistry.h"

namespace {

const bool theCodecsInstalled = (velor::vxcodec::InstallImageCodecs(), true);

} // namespace
