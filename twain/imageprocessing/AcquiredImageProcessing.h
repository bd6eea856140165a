#pragma once

#include <cstdint>
#include <functional>

#include "foundations/core/Status.h"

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

// Steps after reading: input is a view over the decoded frame, given up to the processing (inverted
// in place when monochrome1, and the filter may work in it); output receives the finished image.
// True when output holds it.
bool ProcessAcquiredImage(VXBuffer2D& input, bool monochrome1, int32_t modalityCode,
                          VXImage& output);

// Where processing an acquired image stopped: the step ("kernels", "inversion", "filter",
// "output", "ramp", "mirror", "caption"), for the filter step its trace name and the filter's
// own step, and the reason.
struct ProcessingFailure
{
  const char* step = "";
  const char* filter = "";
  const char* filterStep = "";
  velor::core::Status reason;
};

// ProcessAcquiredImage, answering where and why it failed. inputDone, when given, is called as
// soon as the input is read no more (before the output is made where the steps allow it), so
// that the caller can give the decoded frame back early; the input is not touched after it.
velor::core::Status ProcessAcquiredImage(VXBuffer2D& input, bool monochrome1, int32_t modalityCode,
                                         VXImage& output, ProcessingFailure& failure,
                                         const std::function<void()>& inputDone = {});

} // namespace velor::twain
