#pragma once

#include <cstdint>

#include "foundations/imaging/VXImage.h"

// Helpers shared by the one-row table images of look-up tables and histograms, and the
// conversions from floating values to integers that every table fill uses.

namespace velor::processing {

// Truncation toward zero, saturated to the int32 range (NaN gives 0), so that a degenerate
// curve never turns into undefined behaviour.
int32_t TruncToInt32(double value);
// Truncation toward zero, saturated to 0..2^32 - 1 (NaN gives 0).
uint32_t TruncToUInt32(double value);

// log2 of the entry count of a valid table image, 0 otherwise.
uint32_t TableInputBits(const VXImage& table);
bool TableIsValid(const VXImage& table);

// One-plane views of both tables, then a plain copy; false when a plane is absent or the planes
// differ in bits.
bool CopyTablePlane(const VXImage& source, uint32_t sourceChannel, VXImage& destination,
                    uint32_t destinationChannel);

} // namespace velor::processing
