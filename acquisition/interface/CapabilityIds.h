// Capability ids of the plug-in interface, named per object kind, and the table of every
// (object kind, capability, value type) that a plug-in of the framework answers. Any other
// combination gives 0 without effect; hosts also use ids that only plug-ins of other device
// families answer (the Host* names).
#pragma once

#include <array>
#include <cstdint>

#include "acquisition/interface/ObjectId.h"
#include "acquisition/interface/PluginInterface.h"

namespace velor::acquisition {

namespace Capability {
// Any object, value type Pointer, answered by the exports themselves.
inline constexpr int32_t DeviceIdOf = 2;
inline constexpr int32_t PatientIdOf = 4; // while open
inline constexpr int32_t StudyIdOf = 5;   // while open

// Device (kind 0).
inline constexpr int32_t Name = 0;     // also a channel's name and an image's file path
inline constexpr int32_t Channels = 3; // device: channel ids; channel: own id; image: its channel
inline constexpr int32_t UserValue = 0x10001;
inline constexpr int32_t Versions = 0x10003;
inline constexpr int32_t TraceLevel = 0x10004;
inline constexpr int32_t ImageFolder = 0x10005;
inline constexpr int32_t InstitutionName = 0x10006;
inline constexpr int32_t InstitutionAddress = 0x10007;
inline constexpr int32_t StationName = 0x10008;
inline constexpr int32_t InstitutionalDepartmentName = 0x10009;
inline constexpr int32_t DeviceInfoText = 0x1000B;
inline constexpr int32_t HostWindow = 0x1000C; // Pointer; as String the configuration text
inline constexpr int32_t ConfigurationText = 0x1000C;
inline constexpr int32_t StoredText = 0x1000D;
inline constexpr int32_t CharacterSetName = 0x1000E;

// Channel (kind 1).
inline constexpr int32_t CorrectionFlags = 0x10005;
inline constexpr int32_t SensorState = 0x10006;
inline constexpr int32_t SensorOption = 0x10007;
inline constexpr int32_t ChannelText10008 = 0x10008;
inline constexpr int32_t ChannelValue10009 = 0x10009;
inline constexpr int32_t ChannelValue1000A = 0x1000A;
inline constexpr int32_t ChannelValue1000B = 0x1000B;
inline constexpr int32_t ChannelPointer1000D = 0x1000D;
inline constexpr int32_t ChannelPointer1000E = 0x1000E;
inline constexpr int32_t ChannelAction1000F = 0x1000F;
inline constexpr int32_t ChannelText10010 = 0x10010;
inline constexpr int32_t DeviceTypeCode = 0x20000;

// Image (kind 2), write only, value type UI4: the host did not take the stored image (its DICOM
// file stays where the plug-in wrote it), so the scanner's own files of the image stay as well.
inline constexpr int32_t KeepImageSource = 0x10019;

// Used by hosts, answered only by plug-ins of other device families.
inline constexpr int32_t HostValue1000F = 0x1000F;
inline constexpr int32_t HostPointer10011 = 0x10011;
inline constexpr int32_t HostPointer10012 = 0x10012;
inline constexpr int32_t HostValue10013 = 0x10013;
inline constexpr int32_t HostPointer10014 = 0x10014;
inline constexpr int32_t HostPointer10016 = 0x10016;
inline constexpr int32_t HostText10017 = 0x10017;
inline constexpr int32_t HostValue10018 = 0x10018;

// Patient (kind 3).
inline constexpr int32_t PatientName = 0x30000; // StringArray, at most 5 components
inline constexpr int32_t PatientId = 0x30001;
inline constexpr int32_t PatientBirthDate = 0x30002; // UI4Array, exactly 3: year, month, day
inline constexpr int32_t PatientSex = 0x30003;       // UI4: 1 male, 2 female, 3 other, 0 none

// Study (kind 4), write only.
inline constexpr int32_t ReferringPhysicianName = 0x40000; // StringArray, at most 5
inline constexpr int32_t StudyId = 0x40001;
inline constexpr int32_t AccessionNumber = 0x40002;
inline constexpr int32_t StudyDescription = 0x40003;
inline constexpr int32_t StudyInstanceUid = 0x40004;
} // namespace Capability

// Person-name components of the StringArray capabilities, in element order.
inline constexpr uint32_t kNameComponentCount = 5; // family, given, middle, prefix, suffix
inline constexpr uint32_t kBirthDateValueCount = 3;
// The hosts read at most this many channel ids.
inline constexpr uint32_t kMaxChannelIds = 8;

// One row of the capability table. valueType 0 means any value type.
struct CapabilityEntry
{
  ObjectKind kind;
  int32_t capability;
  int32_t valueType;
  bool readable;
  bool writable;
};

inline constexpr int32_t kAnyValueType = 0;

// What a plug-in of the framework answers (the channel's hooks are listed: they reach channel
// operations that refuse them unless a channel supplies them; the correction flags only while
// post corrections are on).
inline constexpr std::array<CapabilityEntry, 51> kCapabilityTable = {{
    // any kind; 4 and 5 only while open
    {ObjectKind::Device, Capability::DeviceIdOf, ValueType::Pointer, true, false},
    {ObjectKind::Device, Capability::PatientIdOf, ValueType::Pointer, true, false},
    {ObjectKind::Device, Capability::StudyIdOf, ValueType::Pointer, true, false},
    // device
    {ObjectKind::Device, Capability::Name, ValueType::String, true, false},
    {ObjectKind::Device, Capability::Channels, ValueType::PointerArray, true, false},
    {ObjectKind::Device, Capability::UserValue, ValueType::UI4, true, true},
    {ObjectKind::Device, Capability::Versions, ValueType::StringArray, true, false},
    {ObjectKind::Device, Capability::TraceLevel, ValueType::UI4, true, true},
    {ObjectKind::Device, Capability::ImageFolder, ValueType::String, true, true},
    {ObjectKind::Device, Capability::InstitutionName, ValueType::String, true, true},
    {ObjectKind::Device, Capability::InstitutionAddress, ValueType::String, true, true},
    {ObjectKind::Device, Capability::StationName, ValueType::String, true, true},
    {ObjectKind::Device, Capability::InstitutionalDepartmentName, ValueType::String, true, true},
    {ObjectKind::Device, Capability::DeviceInfoText, ValueType::String, true, false},
    {ObjectKind::Device, Capability::HostWindow, ValueType::Pointer, false, true},
    {ObjectKind::Device, Capability::ConfigurationText, ValueType::String, false, true},
    {ObjectKind::Device, Capability::StoredText, ValueType::String, false, true},
    {ObjectKind::Device, Capability::CharacterSetName, ValueType::String, false, true},
    // channel
    {ObjectKind::Channel, Capability::Name, ValueType::String, true, false},
    {ObjectKind::Channel, Capability::Channels, kAnyValueType, true, false},
    {ObjectKind::Channel, Capability::CorrectionFlags, ValueType::UI4, true, true},
    {ObjectKind::Channel, Capability::SensorState, ValueType::UI4, true, true},
    {ObjectKind::Channel, Capability::SensorOption, ValueType::UI4, true, true},
    {ObjectKind::Channel, Capability::ChannelText10008, ValueType::String, true, false},
    {ObjectKind::Channel, Capability::ChannelValue10009, ValueType::UI4, true, true},
    {ObjectKind::Channel, Capability::ChannelValue1000A, ValueType::UI4, true, true},
    {ObjectKind::Channel, Capability::ChannelValue1000B, ValueType::UI4, true, false},
    {ObjectKind::Channel, Capability::ChannelPointer1000D, ValueType::Pointer, false, true},
    {ObjectKind::Channel, Capability::ChannelPointer1000E, ValueType::Pointer, false, true},
    {ObjectKind::Channel, Capability::ChannelAction1000F, kAnyValueType, false, true},
    {ObjectKind::Channel, Capability::ChannelText10010, ValueType::String, true, false},
    {ObjectKind::Channel, Capability::DeviceTypeCode, ValueType::UI4, true, false},
    // image
    {ObjectKind::Image, Capability::Name, ValueType::String, true, false},
    {ObjectKind::Image, Capability::Channels, ValueType::PointerArray, true, false},
    {ObjectKind::Image, Capability::KeepImageSource, ValueType::UI4, false, true},
    // patient
    {ObjectKind::Patient, Capability::PatientName, ValueType::StringArray, true, true},
    {ObjectKind::Patient, Capability::PatientId, ValueType::String, true, true},
    {ObjectKind::Patient, Capability::PatientBirthDate, ValueType::UI4Array, false, true},
    {ObjectKind::Patient, Capability::PatientSex, ValueType::UI4, false, true},
    // study
    {ObjectKind::Study, Capability::ReferringPhysicianName, ValueType::StringArray, false, true},
    {ObjectKind::Study, Capability::StudyId, ValueType::String, false, true},
    {ObjectKind::Study, Capability::AccessionNumber, ValueType::String, false, true},
    {ObjectKind::Study, Capability::StudyDescription, ValueType::String, false, true},
    {ObjectKind::Study, Capability::StudyInstanceUid, ValueType::String, false, true},
    // set on a channel through an image id: applied to the image's channel
    {ObjectKind::Image, Capability::SensorOption, ValueType::UI4, false, true},
    {ObjectKind::Image, Capability::CorrectionFlags, ValueType::UI4, false, true},
    {ObjectKind::Image, Capability::ChannelValue10009, ValueType::UI4, false, true},
    {ObjectKind::Image, Capability::ChannelValue1000A, ValueType::UI4, false, true},
    {ObjectKind::Image, Capability::ChannelPointer1000D, ValueType::Pointer, false, true},
    {ObjectKind::Image, Capability::ChannelPointer1000E, ValueType::Pointer, false, true},
    {ObjectKind::Image, Capability::ChannelAction1000F, kAnyValueType, false, true},
}};

} // namespace velor::acquisition
