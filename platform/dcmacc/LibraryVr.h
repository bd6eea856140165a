#pragma once

#include <cstdint>

// The library's own VR numbering, and its map to the toolkit's VRs.
namespace velor::dcmacc {

constexpr int32_t kVrUL = 0;
constexpr int32_t kVrUI = 1;
constexpr int32_t kVrOB = 9;
constexpr int32_t kVrSQ = 10;
constexpr int32_t kVrOW = 22;
constexpr int32_t kVrUN = 29;

// The toolkit's VR (a DcmEVR value) for a library code; the toolkit's "unknown" for a code
// outside the table.
int ToToolkitVr(int32_t libraryVr);
// The library code for a toolkit VR; UN for one the library does not number.
int32_t FromToolkitVr(int toolkitVr);
// The library code the toolkit's dictionary gives a tag (private tags without their creator:
// UN).
int32_t DictionaryVr(uint16_t group, uint16_t element);
// True for a code of the table.
bool IsKnownVr(int32_t libraryVr);

} // namespace velor::dcmacc
