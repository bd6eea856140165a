#pragma once

#include <string_view>

// The storage SOP classes this system writes.
namespace velor::dicom {

inline constexpr std::string_view kSecondaryCaptureImageStorage = "1.2.840.10008.5.1.4.1.1.7";

} // namespace velor::dicom
