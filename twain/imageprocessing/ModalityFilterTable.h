#pragma once

#include <array>
#include <cstdint>

// What the data source does with an acquired image of each modality code: which contrast
// setting picks its filter, the filters by setting value, the filter when the value is absent
// or not listed, whether the image is mirrored left to right and which caption it gets.
namespace velor::twain {

// Caption groups; None: no caption.
enum class CaptionGroup : int32_t
{
  None = -1,
  Ceph12 = 0, // codes 2 and 3
  Ceph3,      // code 4
  Pano1,      // code 5
  Pano2,      // code 6
  Io6a,       // codes 13 and 17
  Io6b,       // codes 14 and 18
  Io7a,       // codes 15 and 19
  Io7b,       // codes 16 and 20
  Cr,         // codes 30, 31 and 32
};
inline constexpr int32_t kCaptionGroupCount = 9;

struct ModalityFilterRow
{
  std::array<int32_t, 4> codes; // 0 ends the list
  const char* registryKey;      // below "Software"
  const char* registryValue;
  const char* traceName;          // "apply %d <traceName> filter"
  std::array<int32_t, 4> filters; // by value 0..3; 0: no filter for that value
  int32_t defaultFilter;
};

// The row of a modality code; null for a code that is not enhanced.
const ModalityFilterRow* FindModalityRow(int32_t code);
// The filter for a contrast value that was read (present) or not.
int32_t SelectFilterId(const ModalityFilterRow& row, bool present, int32_t value);
// Intraoral sensor codes (11 to 20 and 22) and computed-radiography panoramic (31).
bool IsMirroredCode(int32_t code);
CaptionGroup CaptionGroupOf(int32_t code);

} // namespace velor::twain
