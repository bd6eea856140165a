#pragma once

#include <cstdint>
#include <vector>

namespace velor::testing {

// Encapsulated pixel data without an offset table, its frames split over several fragments: the
// readers find each frame by its stream's markers (a frame opens with a fragment that starts with
// SOI FFD8 or SOC FF4F right after one that ends with EOI or EOC FFD9, perhaps followed by a few
// zero pad bytes). Markers that do not make exactly the announced frames give nothing. One table
// for every reader, so that they find the same frames.
struct FragmentedFrameCase
{
  const char* what;
  std::vector<std::vector<uint8_t>> fragments;
  int32_t frames;                // Number of Frames
  int32_t frame;                 // the frame asked for
  std::vector<uint8_t> expected; // its fragments joined; empty when nothing is found
};

const std::vector<FragmentedFrameCase>& FragmentedFrameCases();

} // namespace velor::testing
