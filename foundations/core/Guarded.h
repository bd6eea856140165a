#pragma once

// The exception guard around calls into outside libraries (TinyXML, DCMTK, and the C libraries
// libpng, libtiff and minizip with the containers filled around them): defined once, beside the
// access library that needs it first, which lies below this folder.

#include "platform/dcmacc/Guarded.h"

namespace velor::core {

using velor::dcmacc::Guarded;

} // namespace velor::core
