#include "foundations/core/Mutex.h"

// The mutex is header-only; this unit keeps the one-source-per-class layout.
