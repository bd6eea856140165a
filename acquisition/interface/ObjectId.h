// Object ids of the plug-in interface. Every object a plug-in shows to its host (device,
// channels, images, patient, study) is named by one 32-bit id:
//
//   bits 31-27  device index of the module
//   bits 26-23  object kind (ObjectKind)
//   bits 22-16  channel sub-index (channel and image ids only)
//   bits 15-0   image number (image ids only)
//
// The value -1 is never a valid id; every export that takes an id refuses it.
#pragma once

#include <cstdint>

namespace velor::acquisition {

using ObjectId = int32_t;

inline constexpr ObjectId kInvalidObjectId = -1;

enum class ObjectKind : uint32_t
{
  Device = 0,
  Channel = 1,
  Image = 2,
  Patient = 3,
  Study = 4,
};

namespace objectid_detail {
inline constexpr uint32_t kDeviceMask = 0xF8000000u;
inline constexpr uint32_t kKindShift = 23;
inline constexpr uint32_t kKindMask = 0xFu;
inline constexpr uint32_t kSubIndexShift = 16;
inline constexpr uint32_t kSubIndexMask = 0x7Fu;
inline constexpr uint32_t kChannelFlag = 0x80u; // sets bit 23: kind 1
inline constexpr uint32_t kImageKeepMask = 0xF97F0000u;
inline constexpr uint32_t kImageKind = 0x1000000u;
inline constexpr uint32_t kPatientKeepMask = 0xF9800000u;
inline constexpr uint32_t kPatientKind = 0x1800000u;
inline constexpr uint32_t kStudyKeepMask = 0xFA000000u;
inline constexpr uint32_t kStudyKind = 0x2000000u;
inline constexpr uint32_t kChannelOfImageMask = 0xF8FF0000u;
inline constexpr uint32_t kChannelKind = 0x800000u;

constexpr uint32_t Bits(ObjectId id)
{
  return static_cast<uint32_t>(id);
}
constexpr ObjectId Id(uint32_t bits)
{
  return static_cast<ObjectId>(bits);
}
} // namespace objectid_detail

// Construction, from the module's device index.
constexpr ObjectId MakeDeviceId(uint32_t deviceIndex)
{
  return objectid_detail::Id(deviceIndex << 27);
}
constexpr ObjectId MakeChannelId(ObjectId deviceId, uint32_t subIndex)
{
  using namespace objectid_detail;
  return Id(Bits(deviceId) | ((subIndex | kChannelFlag) << kSubIndexShift));
}
constexpr ObjectId MakeImageId(ObjectId channelId, uint32_t imageNumber)
{
  using namespace objectid_detail;
  return Id((Bits(channelId) & kImageKeepMask) | kImageKind | (imageNumber & 0xFFFFu));
}
constexpr ObjectId MakePatientId(uint32_t deviceIndex)
{
  return objectid_detail::Id((deviceIndex << 27) + objectid_detail::kPatientKind);
}
constexpr ObjectId MakeStudyId(uint32_t deviceIndex)
{
  return objectid_detail::Id((deviceIndex << 27) + objectid_detail::kStudyKind);
}

// Derivation, from any id.
constexpr ObjectKind KindOf(ObjectId id)
{
  using namespace objectid_detail;
  return static_cast<ObjectKind>((Bits(id) >> kKindShift) & kKindMask);
}
constexpr bool IsKind(ObjectId id, ObjectKind kind)
{
  return KindOf(id) == kind;
}
constexpr ObjectId DeviceOf(ObjectId id)
{
  return objectid_detail::Id(objectid_detail::Bits(id) & objectid_detail::kDeviceMask);
}
constexpr ObjectId PatientOf(ObjectId id)
{
  using namespace objectid_detail;
  return Id((Bits(id) & kPatientKeepMask) | kPatientKind);
}
constexpr ObjectId StudyOf(ObjectId id)
{
  using namespace objectid_detail;
  return Id((Bits(id) & kStudyKeepMask) | kStudyKind);
}
// The channel of a channel id is the id itself, of an image id its channel; -1 otherwise.
constexpr ObjectId ChannelOf(ObjectId id)
{
  using namespace objectid_detail;
  switch (KindOf(id)) {
  case ObjectKind::Channel:
    return id;
  case ObjectKind::Image:
    return Id((Bits(id) & kChannelOfImageMask) | kChannelKind);
  default:
    return kInvalidObjectId;
  }
}
constexpr uint32_t DeviceIndexOf(ObjectId id)
{
  return objectid_detail::Bits(id) >> 27;
}
constexpr uint32_t SubIndexOf(ObjectId id)
{
  using namespace objectid_detail;
  return (Bits(id) >> kSubIndexShift) & kSubIndexMask;
}
constexpr uint32_t ImageNumberOf(ObjectId id)
{
  return objectid_detail::Bits(id) & 0xFFFFu;
}

} // namespace velor::acquisition
