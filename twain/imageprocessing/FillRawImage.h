#pragma once

#include <string>

class VXImage;

namespace velor::twain {

// Turns one DICOM file that a plug-in wrote into the image a TWAIN application receives: read
// through the own parser, frame 0, pixel spacing, then the processing of
// ProcessAcquiredImage. The spacing (millimetres, 0.25 by default) is written as soon as the
// file has yielded an instance. True when image holds the finished image.
bool FillRawImage(const std::string& path, VXImage& image, float& pixelSpacing);

} // namespace velor::twain
