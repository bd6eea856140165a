// Test seams of the UID generator; product code does not include this header.
#pragma once

#include "foundations/datamodule/text/date_time.h"

namespace velor::datamodule {
// Replaces the clock the generator reads (null restores the system clock).
void SetUIDClockForTest(VemraDental::DataModule::date_time (*clock)());
} // namespace velor::datamodule
