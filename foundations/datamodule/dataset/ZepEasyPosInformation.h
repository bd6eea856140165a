// Positions of the six values of the intra-oral positioning-aid element.
#pragma once

#include <cstdint>

namespace VemraDental::DataModule {
namespace ZepEasyPosInformation {
enum Enum : uint32_t
{
  Value1 = 0,
  Value2,
  Value3,
  Value4,
  Value5,
  Value6
};
} // namespace ZepEasyPosInformation
} // namespace VemraDental::DataModule
