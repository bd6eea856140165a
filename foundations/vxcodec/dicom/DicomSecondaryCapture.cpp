#include "foundations/vxcodec/dicom/DicomSecondaryCapture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "foundations/imaging/VXInterlacer.h"

namespace {

const char kRoot[] = "2.25.71395028461730592846";
const char kSecondaryCaptureClass[] = "1.2.840.10008.5.1.4.1.1.7";

bool HasLongLength(const char* vr, uint32_t paddedLength)
{
  return std::strcmp(vr, "OB") == 0 || std::strcmp(vr, "OW") == 0 || std::strcmp(vr, "SQ") == 0 ||
         std::strcmp(vr, "UN") == 0 || paddedLength >= 65536;
}

bool IsTextVr(const char* vr)
{
  static const char* const kText[] = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO",
                                      "LT", "PN", "SH", "ST", "TM", "UC", "UT"};
  for (const char* name : kText)
    if (vr[0] == name[0] && vr[1] == name[1])
      return true;
  return false;
}

void AppendUInt16(std::string& out, uint16_t value)
{
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void AppendUInt32(std::string& out, uint32_t value)
{
  AppendUInt16(out, static_cast<uint16_t>(value & 0xFFFF));
  AppendUInt16(out, static_cast<uint16_t>(value >> 16));
}

// A number unique to this file: the clock, the process's random source and a counter mixed
// together, kept below 10^18 and without a leading zero so the UID component is valid.
std::string UniqueComponent()
{
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  uint64_t x = seed ^
               static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
               (++counter * 0x9E3779B97F4A7C15ull);
  // splitmix64 finaliser
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  const uint64_t low = 100000000000000000ull; // 10^17
  return std::to_string(low + x % (9 * low));
}

} // namespace

void DicomAppendElement(std::string& group, uint16_t groupNumber, uint16_t element, const char* vr,
                        const void* value, uint32_t length)
{
  const uint32_t padded = length + (length & 1u);
  AppendUInt16(group, groupNumber);
  AppendUInt16(group, element);
  group.append(vr, 2);
  if (HasLongLength(vr, padded)) {
    AppendUInt16(group, 0);
    AppendUInt32(group, padded);
  } else {
    AppendUInt16(group, static_cast<uint16_t>(padded));
  }
  if (length != 0)
    group.append(static_cast<const char*>(value), length);
  // Odd values are padded to even length: text with a space, as the standard wants for
  // character strings, UIDs and binary values with a zero byte.
  if ((length & 1u) != 0)
    group.push_back(IsTextVr(vr) ? ' ' : '\0');
}

void DicomAppendText(std::string& group, uint16_t groupNumber, uint16_t element, const char* vr,
                     const std::string& text)
{
  DicomAppendElement(group, groupNumber, element, vr, text.data(),
                     static_cast<uint32_t>(text.size()));
}

void DicomAppendBinary(std::string& group, uint16_t groupNumber, uint16_t element, const char* vr,
                       uint32_t value)
{
  std::string bytes;
  if (std::strcmp(vr, "US") == 0)
    AppendUInt16(bytes, static_cast<uint16_t>(value));
  else
    AppendUInt32(bytes, value);
  DicomAppendElement(group, groupNumber, element, vr, bytes.data(),
                     static_cast<uint32_t>(bytes.size()));
}

bool DicomWriteGroup(FILE* file, uint16_t groupNumber, const std::string& group)
{
  std::string header;
  DicomAppendBinary(header, groupNumber, 0x0000, "UL", static_cast<uint32_t>(group.size()));
  return std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
         std::fwrite(group.data(), 1, group.size(), file) == group.size();
}

DicomSecondaryCaptureUids DicomMakeSecondaryCaptureUids()
{
  // Same shape under the root as before, with a component of its own for every file.
  const std::string base = std::string(kRoot) + "." + UniqueComponent() + ".1";
  DicomSecondaryCaptureUids uids;
  uids.study = base;
  uids.series = base + ".17";
  uids.instance = base + ".17.1.17";
  return uids;
}

bool DicomWriteSecondaryCapture(void* user, FILE* file, VXBuffer2D* buffer,
                                VXImageProgressCallback callback)
{
  if (file == nullptr || buffer == nullptr)
    return false;
  const uint32_t channels = buffer->GetChannels();
  if (channels != 1 && channels != 3)
    return false;
  const uint32_t container = buffer->GetContainerBits();
  if (container != 8 && container != 16)
    return false;
  const int width = buffer->GetWidth();
  const int height = buffer->GetHeight();
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || !buffer->IsValid())
    return false;
  const uint32_t bits = buffer->GetBits();
  const std::string photometric = channels == 1 ? "MONOCHROME2" : "RGB";

  char date[40];
  char time[40];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  std::snprintf(time, sizeof time, "%02d%02d%02d.000", local.tm_hour, local.tm_min, local.tm_sec);
  const DicomSecondaryCaptureUids uids = DicomMakeSecondaryCaptureUids();

  char preamble[128] = {};
  if (std::fwrite(preamble, 1, sizeof preamble, file) != sizeof preamble ||
      std::fwrite("DICM", 1, 4, file) != 4)
    return false;

  std::string group;
  const uint8_t version[2] = {0x00, 0x01};
  DicomAppendElement(group, 0x0002, 0x0001, "OB", version, 2);
  DicomAppendText(group, 0x0002, 0x0002, "UI", kSecondaryCaptureClass);
  DicomAppendText(group, 0x0002, 0x0003, "UI", uids.instance);
  DicomAppendText(group, 0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
  DicomAppendText(group, 0x0002, 0x0012, "UI", kRoot);
  DicomAppendText(group, 0x0002, 0x0013, "SH", "VXImage DICOM");
  if (!DicomWriteGroup(file, 0x0002, group))
    return false;

  // Besides the fixed values, the attributes a Secondary Capture image must carry even when
  // unknown (accession number, manufacturer, study id, patient orientation, laterality) are
  // written empty, so that DICOM validators accept the file.
  group.clear();
  DicomAppendText(group, 0x0008, 0x0008, "CS", "DERIVED\\PRIMARY");
  DicomAppendText(group, 0x0008, 0x0012, "DA", date);
  DicomAppendText(group, 0x0008, 0x0013, "TM", time);
  DicomAppendText(group, 0x0008, 0x0016, "UI", kSecondaryCaptureClass);
  DicomAppendText(group, 0x0008, 0x0018, "UI", uids.instance);
  DicomAppendText(group, 0x0008, 0x0020, "DA", date);
  DicomAppendText(group, 0x0008, 0x0023, "DA", date);
  DicomAppendText(group, 0x0008, 0x0030, "TM", time);
  DicomAppendText(group, 0x0008, 0x0033, "TM", time);
  DicomAppendText(group, 0x0008, 0x0050, "SH", "");
  DicomAppendText(group, 0x0008, 0x0060, "CS", "OT");
  DicomAppendText(group, 0x0008, 0x0064, "CS", "SI");
  DicomAppendText(group, 0x0008, 0x0070, "LO", "");
  DicomAppendText(group, 0x0008, 0x0090, "PN", "Anonymized");
  if (!DicomWriteGroup(file, 0x0008, group))
    return false;

  group.clear();
  DicomAppendText(group, 0x0010, 0x0010, "PN", "Anonymized");
  DicomAppendText(group, 0x0010, 0x0020, "LO", "314159265");
  DicomAppendText(group, 0x0010, 0x0030, "DA", date);
  DicomAppendText(group, 0x0010, 0x0040, "CS", "M");
  if (!DicomWriteGroup(file, 0x0010, group))
    return false;

  group.clear();
  DicomAppendText(group, 0x0020, 0x000D, "UI", uids.study);
  DicomAppendText(group, 0x0020, 0x000E, "UI", uids.series);
  DicomAppendText(group, 0x0020, 0x0010, "SH", "");
  DicomAppendText(group, 0x0020, 0x0011, "IS", "1");
  DicomAppendText(group, 0x0020, 0x0013, "IS", "1");
  DicomAppendText(group, 0x0020, 0x0020, "CS", "");
  DicomAppendText(group, 0x0020, 0x0060, "CS", "");
  if (!DicomWriteGroup(file, 0x0020, group))
    return false;

  group.clear();
  DicomAppendBinary(group, 0x0028, 0x0002, "US", channels);
  DicomAppendText(group, 0x0028, 0x0004, "CS", photometric);
  if (channels > 1)
    DicomAppendBinary(group, 0x0028, 0x0006, "US", 0);
  DicomAppendBinary(group, 0x0028, 0x0010, "US", static_cast<uint32_t>(height));
  DicomAppendBinary(group, 0x0028, 0x0011, "US", static_cast<uint32_t>(width));
  DicomAppendBinary(group, 0x0028, 0x0100, "US", container);
  DicomAppendBinary(group, 0x0028, 0x0101, "US", bits);
  DicomAppendBinary(group, 0x0028, 0x0102, "US", bits - 1);
  DicomAppendBinary(group, 0x0028, 0x0103, "US", 0);
  if (!DicomWriteGroup(file, 0x0028, group))
    return false;

  // Pixel block: rows of interleaved samples, 16-bit samples as little-endian words.
  const size_t rowBytes = static_cast<size_t>(width) * (container / 8) * channels;
  const size_t blockBytes = rowBytes * static_cast<size_t>(height);
  if (blockBytes > 0xFFFFFFF0u)
    return false;
  std::vector<uint8_t> block(blockBytes);
  std::unique_ptr<VXInterlacer> interlacer = CreateImageInterlacer(*buffer, 0);
  if (!interlacer)
    return false;
  for (int y = 0; y < height; ++y) {
    if (!interlacer->WriteRows(y, block.data() + rowBytes * static_cast<size_t>(y),
                               static_cast<int32_t>(rowBytes), 1))
      return false;
    if (callback != nullptr && !callback(buffer, y, user))
      return false;
  }
  group.clear();
  DicomAppendElement(group, 0x7FE0, 0x0010, "OW", block.data(),
                     static_cast<uint32_t>(block.size()));
  return DicomWriteGroup(file, 0x7FE0, group);
}
