/*
 * Supplies one table of fragment lists with the frame each lookup should give. The rows are put
 * together from a few named fragments that differ in how they start and end, and join makes the
 * expected bytes from the same fragments, so input and answer cannot drift apart.
 */
#include "testing/FragmentedFrames.h"

#include <initializer_list>

namespace velor::testing {

const std::vector<FragmentedFrameCase>& FragmentedFrameCases()
{
  using Fragment = std::vector<uint8_t>;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for parameterised tests.
  static const std::vector<FragmentedFrameCase> cases = [] {
    const Fragment soi = {0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0x02};
    const Fragment soc = {0xFF, 0x4F, 0xFF, 0x51, 0x03, 0x04};
    const Fragment middle = {0x11, 0x22, 0x33, 0x44};
    // Closes JPEG and JPEG 2000 streams alike, since EOI and EOC are both FFD9.
    const Fragment eoi = {0x55, 0x66, 0xFF, 0xD9};
    // The marker is followed by a zero here, so a reader that looks only at the last two bytes
    // sees D9 00 and misses the end.
    const Fragment eoiPadded = {0x55, 0xFF, 0xD9, 0x00};
    // An odd stream evened and then padded to a multiple of four.
    const Fragment eoiTwoPads = {0x55, 0x66, 0xFF, 0xD9, 0x00, 0x00};
    // Ends like a stream but is followed by no stream start: the frame goes on.
    const Fragment endLike = {0x77, 0x88, 0xFF, 0xD9};
    auto join = [](std::initializer_list<Fragment> parts) {
      Fragment bytes;
      for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
      return bytes;
    };
    // Frame numbers count from 0. In the first row fragment 2 starts with FFD8 right after
    // fragment 1 ends with FFD9, so frame 0 is fragments 0 and 1, and frame 1 is fragments 2 to 4.
    // In the start-like row the second soi follows a fragment ending in 01 02, so it continues
    // frame 0. Rows whose markers give another count than announced, such as three streams for two
    // frames, expect an empty result.
    return std::vector<FragmentedFrameCase>{
        {"JPEG, second frame of three fragments",
         {soi, eoi, soi, middle, eoi},
         2,
         1,
         join({soi, middle, eoi})},
        {"JPEG, first frame", {soi, eoi, soi, middle, eoi}, 2, 0, join({soi, eoi})},
        {"end marker before the pad byte",
         {soi, eoiPadded, soi, eoi},
         2,
         0,
         join({soi, eoiPadded})},
        {"the frame after a padded end", {soi, eoiPadded, soi, eoi}, 2, 1, join({soi, eoi})},
        {"JPEG 2000 streams",
         {soc, middle, eoi, soc, eoi, soc, middle, middle, eoi},
         3,
         2,
         join({soc, middle, middle, eoi})},
        {"an end-like fragment inside a frame",
         {soi, endLike, middle, eoi, soi, eoi},
         2,
         0,
         join({soi, endLike, middle, eoi})},
        {"a start-like fragment inside a frame", {soi, soi, eoi, soi, eoi}, 2, 1, join({soi, eoi})},
        {"one frame in all the fragments", {soi, middle, eoi}, 1, 0, join({soi, middle, eoi})},
        {"more streams than frames", {soi, eoi, soi, eoi, soi, eoi}, 2, 0, {}},
        {"fewer streams than frames", {soi, middle, eoi, soi, eoi}, 3, 0, {}},
        {"first fragment starts no stream", {middle, eoi, soi, eoi}, 2, 1, {}},
        {"two pad bytes after the end marker",
         {soi, eoiTwoPads, soi, middle, eoi},
         2,
         0,
         join({soi, eoiTwoPads})},
        {"the frame after two pad bytes",
         {soi, eoiTwoPads, soi, middle, eoi},
         2,
         1,
         join({soi, middle, eoi})},
        // Its markers make three frames where two are announced, the first no stream: nothing is
        // dropped to make them fit.
        {"a leading fragment that ends like a stream", {endLike, soi, eoi, soi, eoi}, 2, 0, {}},
        {"the frame after a leading end-like fragment", {endLike, soi, eoi, soi, eoi}, 2, 1, {}},
    };
  }();
  return cases;
}

} // namespace velor::testing
