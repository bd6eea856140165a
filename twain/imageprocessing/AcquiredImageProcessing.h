#pragma once

#include <cstdint>

class VXBuffer2D;
class VXImage;

// The image part of turning an acquired file into the image a TWAIN application receives: the
// MONOCHROME1 inversion, the filter the user's contrast setting selects for the modality, the
// mirror, the output bit depth and the model caption.

namespace velor::twain {

// Converts the image in place to the "TwainBitsPerPixel" depth (8 when absent) through a linear
// ramp; false when either depth lies outside 8 to 16 (the image is then empty).
bool ConvertToBitsPerPixelSelected(VXImage& image);

struct ModalityFilterRow;

// The filter the user's contrast setting (read from the registry now) selects for a modality
// row; value receives the setting, 0 when it is absent.
int32_t SelectedFilterId(const ModalityFilterRow& row, int32_t& value);

// Steps after reading: input is a view over the decoded frame (inverted in place when
// monochrome1), output receives the finished image. True when output holds it.
bool ProcessAcquiredImage(VXBuffer2D& input, bool monochrome1, int32_t modalityCode,
                          VXImage& output);

} // namespace velor::twain
