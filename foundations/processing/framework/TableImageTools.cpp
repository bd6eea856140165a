/*
 * Supports table fills with double-to-integer conversions that test the limits before they cast,
 * and with checks that let a table plane be copied only between matching planes.
 */
#include "foundations/processing/framework/TableImageTools.h"

#include <cmath>
#include <limits>

#include "foundations/imaging/VXPixelType.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace velor::processing {

int32_t TruncToInt32(double value)
{
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 2147483647.0) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= -2147483648.0) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

uint32_t TruncToUInt32(double value)
{
  // Negative values join NaN here, because casting -1.0 or less to an unsigned type is undefined.
  if (std::isnan(value) || value <= 0.0) {
    return 0;
  }
  if (value >= 4294967295.0) {
    return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

bool TableIsValid(const VXImage& table)
{
  return table.GetWidth() != 0 && table.IsValid();
}

uint32_t TableInputBits(const VXImage& table)
{
  if (!TableIsValid(table)) {
    return 0;
  }
  // A table of 256 entries gives 8: the number 256 takes 9 bits to write, one more than its
  // highest index 255.
  return BitsNeeded(table.GetWidth()) - 1;
}

bool CopyTablePlane(const VXImage& source, uint32_t sourceChannel, VXImage& destination,
                    uint32_t destinationChannel)
{
  VXBuffer2D from;
  VXBuffer2D to;
  if (!source.GetPlane(from, sourceChannel) || !destination.GetPlane(to, destinationChannel)) {
    return false;
  }
  if (from.GetPlanePtr(0) == nullptr || to.GetPlanePtr(0) == nullptr ||
      from.GetBits() != to.GetBits()) {
    return false;
  }
  return from.CopyTo(to);
}

} // namespace velor::processing
