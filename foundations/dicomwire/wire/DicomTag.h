#pragma once

#include <cstdint>

// Tags as constants: tags::PixelData is (7FE0,0010). They come from the standard rows of the
// dictionary (see DicomTags.inc), are the same in every dictionary form and need no dictionary
// at run time, so any library may use them.
namespace velor::dicom {

struct Tag
{
  uint16_t group = 0;
  uint16_t element = 0;

  // group << 16 | element: one number to switch on or sort by.
  constexpr uint32_t Key() const { return (static_cast<uint32_t>(group) << 16) | element; }
  friend constexpr bool operator==(Tag, Tag) = default;
};

constexpr uint32_t TagKey(uint16_t group, uint16_t element)
{
  return Tag{group, element}.Key();
}

namespace tags {
#define DICOM_TAG(keyword, group, element) inline constexpr Tag keyword{group, element};
#include "foundations/dicomwire/wire/DicomTags.inc"
#undef DICOM_TAG
} // namespace tags

} // namespace velor::dicom
