/*
 * Gives NumberDataType its text conversions, one overload per number type. The work goes to the
 * string helpers, and only the double form passes the format flags on.
 */
#include "foundations/datamodule/values/NumberDataType.h"

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule {

std::string FormatNumber(unsigned char value, std::ios_base::fmtflags)
{
  return FormatInt(static_cast<int32_t>(value), false, false);
}

std::string FormatNumber(int32_t value, std::ios_base::fmtflags)
{
  return FormatInt(value, false, false);
}

std::string FormatNumber(uint32_t value, std::ios_base::fmtflags)
{
  return FormatUInt(value, false, false);
}

std::string FormatNumber(double value, std::ios_base::fmtflags flags)
{
  return FormatDouble(value, flags);
}

// The unnamed pointer is never read; its type selects the overload, as a return type cannot.
unsigned char ParseNumber(const std::string& text, unsigned char*)
{
  int32_t value = 0;
  StringToInt(text, value);
  // Keeps only the low eight bits: 300 becomes 44.
  return static_cast<unsigned char>(value);
}

int32_t ParseNumber(const std::string& text, int32_t*)
{
  int32_t value = 0;
  StringToInt(text, value);
  return value;
}

uint32_t ParseNumber(const std::string& text, uint32_t*)
{
  uint32_t value = 0;
  StringToUnsigned(text, value);
  return value;
}

double ParseNumber(const std::string& text, double*)
{
  double value = 0;
  StringToDouble(text, value);
  return value;
}

} // namespace VemraDental::DataModule
