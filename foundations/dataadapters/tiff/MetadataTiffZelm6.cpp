/*
 * Extracts the acquisition record embedded as text in a TIFF file and transfers its date, comment,
 * teeth and model name to data set rows. Read fetches the record and the image size from the
 * decoder; Parse picks the sensor or camera family from the file name, upgrades the record step by
 * step to the current layout and copies the wanted fields into `area_`. The getters and Apply work
 * from that area alone, so a successful Read or Parse must come before Apply. Any failure leaves
 * the area zeroed and `valid_` false.
 */
#include "foundations/dataadapters/tiff/MetadataTiffZelm6.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "foundations/core/ByteOrder.h"
#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/dataset/ClassifyModality.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/datamodule/text/date_time.h"
#include "foundations/vxcodec/tiff/VXDecoderTiff.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

namespace {

using velor::core::LoadLittle;
using velor::core::StoreLittle;

// Record types by the first letter of the file name; 0 is no record.
constexpr int32_t kNoRecord = 0;
// The sensor types differ in which bytes the upgrades carry over and in their default spacings;
// the two camera types are read alike.
constexpr int32_t kSensorTypeR = 1;
constexpr int32_t kSensorTypeB = 2;
constexpr int32_t kCameraTypeS = 3;
constexpr int32_t kSensorTypeP = 4;
constexpr int32_t kSensorTypeT = 5;
constexpr int32_t kCameraTypeC = 6;

// A sensor record is worked on in an area of the largest layout (version 9); a camera record in
// one of the current camera layout. Content beyond these sizes is not read.
constexpr size_t kSensorRecordSize = 354;
constexpr size_t kCameraRecordSize = 289;
// 48 bytes is the size of sensor version 1, the first with a magic. 56 bytes is where the text of
// the oldest camera layout ends (24 + 32).
constexpr size_t kSensorMinimum = 48;
constexpr size_t kCameraMinimum = 56;
// The first layout had no magic and 45 or 46 bytes.
constexpr size_t kOldestSensorShort = 45;
constexpr size_t kOldestSensorLong = 46;

// The version is added to the base, so version 8 is stored as 0x5408.
constexpr uint16_t kSensorMagicBase = 0x5400;
constexpr int32_t kSensorCurrentVersion = 8;
constexpr int32_t kSensorLastVersion = 9;
constexpr uint16_t kCameraMagicCurrent = 0x5403;
constexpr uint16_t kCameraMagicDayFirst = 0x5402;

// Current sensor layout.
constexpr size_t kSensorDate = 2;
constexpr size_t kSensorText = 10;
// The teeth follow the 256-byte text field directly: 10 + 256 = 266.
constexpr size_t kSensorTeeth = 266;
constexpr size_t kSensorUpgradeFlag = 275;
constexpr size_t kSensorModelFlag1 = 334;
constexpr size_t kSensorModelFlag2 = 336;
constexpr size_t kSensorSpacing1 = 340;
constexpr size_t kSensorSpacing2 = 344;
// These 4 bytes end the area: 350 + 4 = 354, which is kSensorRecordSize.
constexpr size_t kSensorLastValue = 350;

// Current camera layout.
constexpr size_t kCameraDate = 16;
constexpr size_t kCameraTeeth = 24;
constexpr size_t kCameraText = 32;

constexpr const char* kCameraModel = "ZMB";

using SensorRecord = std::array<uint8_t, kSensorRecordSize>;
using CameraRecord = std::array<uint8_t, kCameraRecordSize>;

template <size_t N, size_t M>
void CopyBytes(std::array<uint8_t, N>& to, size_t toOffset, const std::array<uint8_t, M>& from,
               size_t fromOffset, size_t count)
{
  // The offsets are tested first so that the subtractions cannot wrap around. Parse catches the
  // exception and reports the record as unreadable.
  if (toOffset > N || fromOffset > M || count > N - toOffset || count > M - fromOffset)
    throw std::out_of_range("record copy outside its area");
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(fromOffset), count,
              to.begin() + static_cast<std::ptrdiff_t>(toOffset));
}

bool IsDigit(uint8_t c)
{
  return c >= '0' && c <= '9';
}

int32_t RecordTypeOfFileName(const std::string& path)
{
  // Both separators are accepted, whatever the platform. A path that ends in a separator has no
  // file name and so no record type.
  const size_t separator = path.find_last_of("\\/");
  const size_t start = separator == std::string::npos ? 0 : separator + 1;
  if (start >= path.size())
    return kNoRecord;
  // Case does not matter: "scans/r0001.tif" gives kSensorTypeR. The cast is needed because toupper
  // is undefined for negative char values.
  switch (std::toupper(static_cast<unsigned char>(path[start]))) {
  case 'R':
    return kSensorTypeR;
  case 'B':
  case 'F':
  case 'H':
  case 'N':
  case 'X':
  case 'Y':
    return kSensorTypeB;
  case 'S':
    return kCameraTypeS;
  case 'P':
    return kSensorTypeP;
  case 'T':
    return kSensorTypeT;
  case 'C':
    return kCameraTypeC;
  default:
    return kNoRecord;
  }
}

bool IsCameraType(int32_t type)
{
  return type == kCameraTypeS || type == kCameraTypeC;
}

// Two-digit years from 70 on belong to the 1900s: no record was written before 1970 or will be
// after 2069.
void StoreCentury(uint8_t* to, uint8_t firstYearDigit)
{
  // "98" becomes 1998 and "05" becomes 2005. A character that is no digit also gets "20";
  // ParseDate rejects such a date later.
  const bool nineteen = firstYearDigit == '7' || firstYearDigit == '8' || firstYearDigit == '9';
  to[0] = nineteen ? '1' : '2';
  to[1] = nineteen ? '9' : '0';
}

// Camera records with two-digit years were only ever written in the 1900s.
enum class Century
{
  FromYear,
  Nineteen
};

// A date stored as day, month and two-digit year (2 characters each at the given offsets)
// becomes century, year, month, day at `to`.
template <size_t N, size_t M>
void StoreFullDate(std::array<uint8_t, N>& to, size_t toOffset, const std::array<uint8_t, M>& from,
                   size_t day, size_t month, size_t year, Century century)
{
  // StoreCentury writes through a bare pointer and `from[year]` is not range checked, so both are
  // tested here; CopyBytes checks the rest.
  if (toOffset + 2 > N || year >= M)
    throw std::out_of_range("record date outside its area");
  // With "24.12.98" at offset 2, the day is at 2, the month at 5 and the year at 8, and the result
  // is "19981224".
  StoreCentury(to.data() + toOffset, century == Century::Nineteen ? uint8_t{'9'} : from[year]);
  CopyBytes(to, toOffset + 2, from, year, 2);
  CopyBytes(to, toOffset + 4, from, month, 2);
  CopyBytes(to, toOffset + 6, from, day, 2);
}

void StoreMagic(SensorRecord& record, int32_t version)
{
  StoreLittle<uint16_t>(record.data(), static_cast<uint16_t>(kSensorMagicBase + version));
}

// A sensor record during its upgrade. Each step builds the next layout in a zeroed area and then
// replaces the bytes, so a field without a source reads as zero.
struct SensorState
{
  SensorRecord bytes{};
  // The size of the content in its present layout, at most kSensorRecordSize. Versions 7 and 9
  // find their last fields by counting back from it, so each step has to set it.
  size_t length = 0;
  int32_t version = 0;
};

// No magic: date "DD?MM?YY" at 0, text of 32 bytes at 8, two 16-bit values at 40 and 42, one
// byte at 44.
void UpgradeFromOldest(SensorState& state)
{
  // Everything moves up by 2 bytes to make room for the magic. Byte 47 stays zero, and a 46th byte
  // of the old content is dropped.
  SensorRecord next{};
  StoreMagic(next, 1);
  CopyBytes(next, 2, state.bytes, 0, 8);
  CopyBytes(next, 10, state.bytes, 8, 32);
  CopyBytes(next, 42, state.bytes, 40, 2);
  CopyBytes(next, 44, state.bytes, 42, 2);
  CopyBytes(next, 46, state.bytes, 44, 1);
  state.bytes = next;
  state.length = 48;
}

// The text field grows to 256 bytes; the tooth characters at 42 become the first tooth number.
void UpgradeFromVersion1(SensorState& state, int32_t type)
{
  SensorRecord next{};
  StoreMagic(next, 2);
  CopyBytes(next, kSensorDate, state.bytes, 2, 8);
  CopyBytes(next, kSensorText, state.bytes, 10, 32);
  CopyBytes(next, kSensorTeeth, state.bytes, 42, 2);
  // With a zero as its first character the tooth text is no number, so ReplaceTeeth passes over it
  // for type P.
  if (type == kSensorTypeP)
    next[kSensorTeeth] = 0;
  CopyBytes(next, 274, state.bytes, 44, 4);
  state.bytes = next;
  state.length = 278;
}

void UpgradeFromVersion2(SensorState& state)
{
  SensorRecord next{};
  StoreMagic(next, 3);
  CopyBytes(next, kSensorDate, state.bytes, 2, 8);
  // Just 255 of the 256 text bytes are copied, which leaves byte 265 zero as the end of the text.
  CopyBytes(next, kSensorText, state.bytes, 10, 255);
  CopyBytes(next, kSensorTeeth, state.bytes, 266, 8);
  // The 4 bytes after the teeth move behind a new zeroed block that runs from 274 to 329.
  CopyBytes(next, 330, state.bytes, 274, 4);
  state.bytes = next;
  state.length = 334;
}

// Versions 3 to 5: the date "DD?MM?YY" at 2 becomes "CCYYMMDD".
void UpgradeFromVersion3To5(SensorState& state, int32_t type)
{
  SensorRecord next{};
  StoreMagic(next, 6);
  // The old and new dates both take 8 bytes, so the text and the teeth keep their offsets.
  StoreFullDate(next, kSensorDate, state.bytes, 2, 5, 8, Century::FromYear);
  CopyBytes(next, kSensorText, state.bytes, kSensorText, 330 - kSensorText);
  // Of byte 332 the lowest three bits survive: 0x0D becomes 0x05. Bytes 330, 331 and 334 start
  // again at zero.
  next[332] = static_cast<uint8_t>(state.bytes[332] & 0x07);
  if (type == kSensorTypeP || type == kSensorTypeT)
    next[333] = static_cast<uint8_t>(state.bytes[333] * 4);
  state.bytes = next;
  state.length = 335;
}

struct PixelSpacing
{
  float first = 0.0f;
  float second = 0.0f;
};

// Spacings for records older than version 7, which stored none. The pair follows the image:
// turning 190x240 to 240x190 swaps the values, and doubling to 380x480 halves them, so 190 *
// 0.09768 and 380 * 0.04884 both cover 18.5592.
PixelSpacing DefaultPixelSpacing(int32_t type, const SensorRecord& record, int32_t width,
                                 int32_t height)
{
  if (type == kSensorTypeR || type == kSensorTypeB) {
    if (width == 190 && height == 240)
      return {0.09768f, 0.11656f};
    if (width == 240 && height == 190)
      return {0.11656f, 0.09768f};
    if (width == 380 && height == 480)
      return {0.04884f, 0.05828f};
    if (width == 480 && height == 380)
      return {0.05828f, 0.04884f};
    if ((width == 512 && height == 768) || (width == 768 && height == 512) ||
        (width == 680 && height == 920) || (width == 920 && height == 680))
      return {0.039f, 0.039f};
  }
  if (type == kSensorTypeP && record[kSensorUpgradeFlag] == 1)
    return {0.08f, 0.08f};
  // Two zeros mean that no spacing is known; SensorModelFromPixelSpacing turns them into "Zep 4".
  return {};
}

// Version 6 gains the two pixel spacings as its last 8 bytes.
void UpgradeFromVersion6(SensorState& state, int32_t type, int32_t width, int32_t height)
{
  SensorRecord next{};
  // The copy brings the old magic along, so the new one has to be stored after it.
  CopyBytes(next, 0, state.bytes, 0, 335);
  StoreMagic(next, 7);
  // Type P alone keeps bytes 274 to 329, among them the flag at 275 that DefaultPixelSpacing
  // reads.
  if (type != kSensorTypeP)
    std::fill(next.begin() + 274, next.begin() + 330, uint8_t{0});
  const PixelSpacing spacing = DefaultPixelSpacing(type, state.bytes, width, height);
  StoreLittle<float>(next.data() + 335, spacing.first);
  StoreLittle<float>(next.data() + 339, spacing.second);
  state.bytes = next;
  state.length = 343;
}

// Version 7 keeps its spacings in its last 8 bytes, whatever its length.
void UpgradeFromVersion7(SensorState& state, int32_t type)
{
  // SensorVersion demands at least 48 bytes for a record with a magic, so this cannot wrap around.
  // After an upgrade from version 6 the length is 343 and the spacings are found at 335.
  const size_t spacingAt = state.length - 8;
  SensorRecord data = state.bytes;
  // In a shorter record the spacings lie where other fields are expected; clearing them in the
  // copy keeps them from being taken for text, teeth or flags. The spacings themselves are read
  // from the untouched `state.bytes` below.
  std::fill(data.begin() + static_cast<std::ptrdiff_t>(spacingAt), data.end(), uint8_t{0});
  SensorRecord next{};
  StoreMagic(next, kSensorCurrentVersion);
  // Bytes 334 to 337, the model flags of the current layout, have no source here and stay zero. A
  // record upgraded from version 7 or older is therefore never reported as "Zep 5 HS".
  CopyBytes(next, 2, data, 2, 328);
  if (type != kSensorTypeB)
    CopyBytes(next, 330, data, 330, 4);
  next[338] = data[334];
  CopyBytes(next, kSensorSpacing1, state.bytes, spacingAt, 8);
  state.bytes = next;
  state.length = 348;
}

// The stored version of a sensor record, 0 for the layout without magic; -1 when the content is
// no sensor record.
int32_t SensorVersion(const SensorRecord& bytes, size_t length)
{
  if (length >= kSensorMinimum) {
    const uint16_t magic = LoadLittle<uint16_t>(bytes.data());
    // Accepts 0x5401 to 0x5409. The bare base would mean version 0, which is kept for the layout
    // without magic.
    if (magic > kSensorMagicBase && magic <= kSensorMagicBase + kSensorLastVersion)
      return magic - kSensorMagicBase;
    return -1;
  }
  // Below the minimum only the layout without magic is accepted, at its own size.
  if ((length == kOldestSensorShort || length == kOldestSensorLong) &&
      (IsDigit(bytes[0]) || IsDigit(bytes[1])))
    return 0;
  return -1;
}

// Brings a sensor record to the current layout (version 8, or 9 with its last value); false when
// the content is no sensor record.
bool UpgradeSensorRecord(SensorState& state, int32_t type, int32_t width, int32_t height)
{
  state.version = SensorVersion(state.bytes, state.length);
  if (state.version < 0)
    return false;
  if (state.version == kSensorLastVersion) {
    // Its last value is taken from the record's last 4 bytes.
    std::array<uint8_t, 4> last{};
    // The value goes through a separate array because source and target can overlap: a record of
    // 352 bytes has it at 348 to 351, and it belongs at 350 to 353.
    CopyBytes(last, 0, state.bytes, state.length - 4, 4);
    CopyBytes(state.bytes, kSensorLastValue, last, 0, 4);
    return true;
  }
  // Each pass takes one step, so an old record runs through all later layouts, while version 8
  // skips the loop. The default case is version 7.
  while (state.version < kSensorCurrentVersion) {
    switch (state.version) {
    case 0:
      UpgradeFromOldest(state);
      state.version = 1;
      break;
    case 1:
      UpgradeFromVersion1(state, type);
      state.version = 2;
      break;
    case 2:
      UpgradeFromVersion2(state);
      state.version = 3;
      break;
    case 3:
    case 4:
    case 5:
      UpgradeFromVersion3To5(state, type);
      state.version = 6;
      break;
    case 6:
      UpgradeFromVersion6(state, type, width, height);
      state.version = 7;
      break;
    default:
      UpgradeFromVersion7(state, type);
      state.version = kSensorCurrentVersion;
      break;
    }
  }
  return true;
}

// The pixel spacings and model flags tell the sensor generation. The spacings are 32-bit floats
// compared with the double thresholds.
std::string SensorModelFromPixelSpacing(float first, float second, uint16_t flag1, uint16_t flag2)
{
  const double x = static_cast<double>(first);
  // The default pair for 190x240, 0.09768 and 0.11656, gives "Zep 3". A NaN differs from
  // everything and fails the comparison, so it ends as "Zep 4".
  if (first != second)
    return x > 0.04 ? "Zep 3" : "Zep 4";
  // Equal spacings of 0.039 give "Zep 5 HS" if either flag is set and "Zep 4" if not; 0.02 goes on
  // to "Zep 5 HR".
  if (x > 0.03)
    return flag2 != 0 || flag1 != 0 ? "Zep 5 HS" : "Zep 4";
  if (x > 0.019)
    return "Zep 5 HR";
  return "Zep 4";
}

// The date "DDxMMxYY" of a camera record with magic 0x5402 or of the oldest layout.
void UpgradeCameraRecord(CameraRecord& record, bool oldest)
{
  // Parse sets `oldest` for 16-bit images, and then the magic is not consulted. A record with
  // neither known magic is also read as the oldest layout, so no camera record is rejected here.
  const uint16_t magic = LoadLittle<uint16_t>(record.data());
  if (!oldest && magic == kCameraMagicCurrent)
    return;
  CameraRecord next{};
  if (!oldest && magic == kCameraMagicDayFirst) {
    next = record;
    // The new date covers the same bytes 16 to 23 as the old one, so it has to be read from
    // `record` and not from the half-written `next`.
    StoreFullDate(next, kCameraDate, record, 16, 19, 22, Century::Nineteen);
    next[288] = 0;
  } else {
    // The oldest layout has no magic: 14 leading bytes, the date at 14, one tooth at 22 and 32
    // bytes of text at 24. The remaining teeth and the rest of the text stay zero.
    StoreLittle<uint16_t>(next.data(), kCameraMagicCurrent);
    CopyBytes(next, 2, record, 0, 12);
    CopyBytes(next, 14, record, 12, 2);
    StoreFullDate(next, kCameraDate, record, 14, 17, 20, Century::Nineteen);
    CopyBytes(next, kCameraTeeth, record, 22, 2);
    CopyBytes(next, kCameraText, record, 24, 32);
  }
  record = next;
}

// Cuts the content to N bytes or pads it with zeros, so every fixed offset can be read and a
// missing field reads as empty.
template <size_t N>
std::array<uint8_t, N> Zeroed(const std::string& content)
{
  std::array<uint8_t, N> bytes{};
  std::copy_n(content.begin(), std::min(content.size(), N), bytes.begin());
  return bytes;
}

// Zero bytes do not count as blanks, so an unused tooth position of two zeros stays as it is and
// is rejected later as no number.
std::string Trimmed(const std::string& text)
{
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool IsLeapYear(int32_t year)
{
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "YYYYMMDD" of a real calendar day.
bool ParseDate(const std::string& text, int32_t& year, int32_t& month, int32_t& day)
{
  // The digit test keeps stoi from throwing. The outputs may already be changed when a later test
  // fails, so use them after a true result.
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(),
                                       [](char c) { return IsDigit(static_cast<uint8_t>(c)); }))
    return false;
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(4, 2));
  day = std::stoi(text.substr(6, 2));
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1)
    return false;
  // The month is known to be a valid index by now. February 29 passes for 2000 and fails for 1900.
  const int32_t days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= days;
}

// Classified modalities for which the model name means nothing to the image filter.
bool ModalityKeepsModelName(int32_t code)
{
  // Codes 1 to 38 keep the name apart from the seven listed below. Code 0, which Apply uses when
  // the instance is no image, does not.
  if (code <= 0 || code > 38)
    return false;
  switch (code) {
  case 1:
  case 8:
  case 24:
  case 27:
  case 29:
  case 34:
  case 37:
    return false;
  default:
    return true;
  }
}

template <typename Row>
void ReplaceTeeth(Row& row, const MetadataTiffZelm6& metadata)
{
  auto& teeth = row.PrimaryAnatomicStructureSequence;
  // Clearing first removes the teeth of an earlier call, even when the record names none.
  teeth.Clear();
  for (size_t i = 0; i < MetadataTiffZelm6::kToothCount; ++i) {
    const std::string text = Trimmed(metadata.GetToothText(i));
    // The empty test is needed because all_of is true for an empty text and stoi would then throw.
    // At most two digits remain, so the number cannot overflow.
    if (text.empty() || !std::all_of(text.begin(), text.end(),
                                     [](char c) { return IsDigit(static_cast<uint8_t>(c)); }))
      continue;
    const uint32_t tooth = ToothNumber::FromFdiNumber(std::stoi(text));
    if (!ToothNumber::IsKnown(tooth))
      continue;
    // The index is the position in the record, not a count of the teeth accepted so far.
    auto& element = teeth[static_cast<unsigned>(i)];
    element.SetFromValue(tooth);
    element.Modifiers.Clear();
  }
}

} // namespace

MetadataTiffZelm6::MetadataTiffZelm6() = default;

MetadataTiffZelm6::~MetadataTiffZelm6() = default;

void MetadataTiffZelm6::ClearArea()
{
  area_.fill(0);
  valid_ = false;
}

bool MetadataTiffZelm6::Read(const std::string& path)
{
  ClearArea();
  try {
    VXDecoderTiff decoder(nullptr);
    if (!decoder.DecodeFile(path, true))
      return false;
    const std::string& record = decoder.GetText(true);
    if (record.empty())
      return false;
    // The record does not say everything: the image size selects the default spacings, and the bit
    // depth marks the oldest camera layout.
    return Parse(path, record, decoder.GetWidth(), decoder.GetHeight(), decoder.GetBits());
  } catch (...) {
    ClearArea();
    return false;
  }
}

bool MetadataTiffZelm6::Parse(const std::string& path, const std::string& record, int32_t width,
                              int32_t height, int32_t bitsPerSample)
{
  // Nothing of an earlier file may survive, and the copies below rely on zeros behind each short
  // text.
  ClearArea();
  const int32_t type = RecordTypeOfFileName(path);
  if (type == kNoRecord)
    return false;
  try {
    if (IsCameraType(type)) {
      if (record.size() < kCameraMinimum)
        return false;
      CameraRecord camera = Zeroed<kCameraRecordSize>(record);
      UpgradeCameraRecord(camera, bitsPerSample == 16);
      CopyBytes(area_, kDateOffset, camera, kCameraDate, kDateSize);
      CopyBytes(area_, kCommentOffset, camera, kCameraText, kCommentSize);
      CopyBytes(area_, kTeethOffset, camera, kCameraTeeth, 2 * kToothCount);
      std::copy_n(kCameraModel, 3, area_.begin() + kModelOffset);
    } else {
      SensorState state;
      state.bytes = Zeroed<kSensorRecordSize>(record);
      state.length = std::min(record.size(), kSensorRecordSize);
      // A rejected record returns before anything has been copied into the area.
      if (!UpgradeSensorRecord(state, type, width, height))
        return false;
      const SensorRecord& bytes = state.bytes;
      CopyBytes(area_, kDateOffset, bytes, kSensorDate, kDateSize);
      CopyBytes(area_, kCommentOffset, bytes, kSensorText, kCommentSize);
      CopyBytes(area_, kTeethOffset, bytes, kSensorTeeth, 2 * kToothCount);
      const std::string model =
          SensorModelFromPixelSpacing(LoadLittle<float>(bytes.data() + kSensorSpacing1),
                                      LoadLittle<float>(bytes.data() + kSensorSpacing2),
                                      LoadLittle<uint16_t>(bytes.data() + kSensorModelFlag1),
                                      LoadLittle<uint16_t>(bytes.data() + kSensorModelFlag2));
      // Leaving out the last byte of the field keeps a zero there as the end of the text.
      std::copy_n(model.begin(), std::min(model.size(), kModelSize - 1),
                  area_.begin() + kModelOffset);
    }
  } catch (const std::exception&) {
    // A copy may have thrown after others had already filled part of the area.
    ClearArea();
    return false;
  }
  valid_ = true;
  return true;
}

std::string MetadataTiffZelm6::AreaText(size_t offset, size_t size) const
{
  const auto begin = area_.begin() + static_cast<std::ptrdiff_t>(offset);
  // The text ends at the first zero or at the end of the field, so a completely filled field does
  // not run into the next one.
  const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size), uint8_t{0});
  return std::string(begin, end);
}

std::string MetadataTiffZelm6::GetSensorModel() const
{
  return valid_ ? AreaText(kModelOffset, kModelSize) : std::string();
}

SOPClass::Enum MetadataTiffZelm6::GetSOPClass() const
{
  if (valid_) {
    const std::string model = GetSensorModel();
    // Camera records carry exactly this name, while sensor models are recognised by the part they
    // share. Without a valid record the result is secondary capture.
    if (model == kCameraModel)
      return SOPClass::VLPhotographicImageStorage;
    if (model.find("Zep") != std::string::npos)
      return SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing;
  }
  return SOPClass::SecondaryCaptureImageStorage;
}

std::string MetadataTiffZelm6::GetDateText() const
{
  return AreaText(kDateOffset, kDateSize);
}

std::string MetadataTiffZelm6::GetCommentText() const
{
  return AreaText(kCommentOffset, kCommentSize);
}

std::string MetadataTiffZelm6::GetToothText(size_t position) const
{
  if (position >= kToothCount)
    return std::string();
  // Both characters are returned as stored, zeros included; position 1 starts 2 bytes after the
  // first tooth.
  const size_t offset = kTeethOffset + 2 * position;
  return std::string(area_.begin() + static_cast<std::ptrdiff_t>(offset),
                     area_.begin() + static_cast<std::ptrdiff_t>(offset + 2));
}

bool MetadataTiffZelm6::Apply(PatientDataRow* patient, StudyDataRow* study, SeriesDataRow*,
                              EquipmentDataRow* equipment, InstanceDataRow* instance)
{
  if (!valid_)
    return false;
  const std::string comment = Trimmed(GetCommentText());

  // A missing row makes the result false but does not stop the others from being filled. The
  // patient is just tested for null; nothing is written to it.
  bool ok = patient != nullptr;
  if (study != nullptr) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    // An impossible or incomplete date leaves StudyDate alone and does not count as a failure.
    if (ParseDate(GetDateText(), year, month, day))
      study->StudyDate.SetValue(date_time(year, month, day, 0, 0, 0));
    study->StudyDescription.SetText(comment);
  } else {
    ok = false;
  }

  if (equipment != nullptr) {
    equipment->ManufacturersModelName.SetText(GetSensorModel());
    const bool image = instance != nullptr && instance->IsKind(DataRowKindImage);
    const ClassifiedModality modality = image ? ClassifyModality(instance) : 0;
    if (!ModalityKeepsModelName(modality))
      equipment->ManufacturersModelName.Clear();
  } else {
    ok = false;
  }

  // The study and the equipment have been filled by now, so false does not mean that nothing
  // changed.
  if (instance == nullptr)
    return false;
  if (!instance->IsKind(DataRowKindImage))
    return ok;
  auto* image = static_cast<ImageDataRow*>(instance);
  image->ImageComments.SetText(comment);
  // The row type decides the cast, since the two row classes are handled separately by the
  // template. Other image rows receive the comment but no teeth.
  if (instance->GetRowType() == DataRowTypeIoImage)
    ReplaceTeeth(*static_cast<IoImageDataRow*>(instance), *this);
  else if (instance->GetRowType() == DataRowTypeVlImage)
    ReplaceTeeth(*static_cast<VlImageDataRow*>(instance), *this);
  return ok;
}

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
