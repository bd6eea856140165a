/*
 * Decides from the first 132 bytes whether a file looks like DICOM, without parsing any element.
 * CheckDicomFile gives the reason for a refusal, and IsDicomFile reduces it to a bool.
 */
#include "foundations/dicom/parser/IsDicomFile.h"

#include "foundations/core/ByteOrder.h"
#include "foundations/core/FileUtils.h"

#include <cstdint>
#include <cstring>
#include <fstream>

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {
constexpr size_t kPreambleSize = 128;
constexpr char kMagic[4] = {'D', 'I', 'C', 'M'};
// The first four bytes of a bare data set: the group of its group length element, then 0000.
constexpr uint32_t kMetaGroupStart = 0x0002;
constexpr uint32_t kIdentifyingGroupStart = 0x0008;
} // namespace

Status CheckDicomFile(const std::filesystem::path& path, bool allowRawDataSet)
{
  std::ifstream file(Utf8ToNativePath(path.string()), std::ios::in | std::ios::binary);
  if (!file.is_open())
    return {StatusCode::Io, "the file cannot be opened"};
  uint8_t head[kPreambleSize + sizeof(kMagic)];
  // A full read is required even for a bare data set, so 131 bytes are refused whatever they hold.
  if (!file.read(reinterpret_cast<char*>(head), sizeof(head)))
    return {StatusCode::Truncated, "the file is shorter than a DICOM header"};
  if (std::memcmp(head + kPreambleSize, kMagic, sizeof(kMagic)) == 0)
    return Status::Ok();
  if (!allowRawDataSet)
    return {StatusCode::Unsupported, "no DICM prefix"};
  // Group and element number are compared as one little endian number. Bytes 08 00 00 00 give
  // 0x00000008 and match; 08 00 05 00, the tag (0008,0005), give 0x00050008 and do not.
  const uint32_t start = velor::core::LoadLittle<uint32_t>(head);
  if (start == kMetaGroupStart || start == kIdentifyingGroupStart)
    return Status::Ok();
  return {StatusCode::Unsupported, "neither the DICM prefix nor a data set's first group"};
}

bool IsDicomFile(const std::filesystem::path& path, bool allowRawDataSet)
{
  return CheckDicomFile(path, allowRawDataSet).IsOk();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
