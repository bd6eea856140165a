/*
 * Holds four constant lists of line segments and hands one out by its type number. Each list runs
 * through channels 0, 1 and 2 in turn, with x rising from 0 to 255 within a channel. The lists are
 * static and constant, so the pointer stays valid for the whole run and the caller has nothing to
 * free.
 */
#include "foundations/processing/lut/PredefinedLutSegments.h"

#include <iterator>

using namespace velor::processing;

namespace {

// Table 3.
const PredefinedSegment kTable3[] = {
    {0, 64, 0, 255, 0},      {64, 128, 255, 168, 0},  {128, 192, 168, 0, 0},
    {192, 255, 0, 255, 0},   {0, 64, 0, 0, 1},        {64, 128, 0, 255, 1},
    {128, 192, 255, 128, 1}, {192, 255, 128, 255, 1}, {0, 4, 1, 1, 2},
    {5, 64, 0, 0, 2},        {64, 128, 0, 0, 2},      {128, 192, 0, 255, 2},
    {192, 255, 255, 255, 2},
};
// Table 4.
const PredefinedSegment kTable4[] = {
    {0, 64, 0, 64, 0},     {64, 128, 64, 255, 0},   {128, 255, 255, 255, 0}, {0, 64, 0, 32, 1},
    {64, 224, 32, 255, 1}, {224, 255, 255, 255, 1}, {0, 24, 0, 6, 2},        {24, 63, 6, 25, 2},
    {63, 88, 25, 0, 2},    {88, 192, 0, 0, 2},      {192, 255, 0, 255, 2},
};
// Table 5.
const PredefinedSegment kTable5[] = {
    {0, 16, 0, 0, 0},     {16, 255, 0, 239, 0}, {0, 16, 0, 0, 1},
    {16, 255, 0, 239, 1}, {0, 255, 0, 255, 2},
};
// Table 6.
const PredefinedSegment kTable6[] = {
    {0, 79, 1, 60, 0},  {79, 170, 60, 150, 0},  {170, 255, 150, 255, 0}, {0, 255, 0, 255, 1},
    {0, 79, 1, 100, 2}, {79, 170, 100, 190, 2}, {170, 255, 190, 255, 2},
};

} // namespace

namespace velor::processing {

// count must not be null, as it is written in each case. An unknown type sets it to 0 along with
// the null result, so a loop over count does nothing.
const PredefinedSegment* PredefinedSegmentsOf(int32_t type, size_t* count)
{
  switch (type) {
  case 3:
    *count = std::size(kTable3);
    return kTable3;
  case 4:
    *count = std::size(kTable4);
    return kTable4;
  case 5:
    *count = std::size(kTable5);
    return kTable5;
  case 6:
    *count = std::size(kTable6);
    return kTable6;
  default:
    *count = 0;
    return nullptr;
  }
}

} // namespace velor::processing
