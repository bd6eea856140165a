/*
 * Answers TWAIN capability messages from a table whose entries hold allowed values, a default and
 * a current value as raw bytes. InitCapabilityTable must run first, because an empty table is
 * answered with TWCC_SEQERROR. Get, get-current, get-default and reset pass through Answer, which
 * finds the entry, picks a container kind and hands the filled memory block over in the
 * TW_CAPABILITY. SetCapability goes the other way, checking the application's value before it
 * becomes current. Units, transfer mechanism, resolution and image extent feed other entries, so
 * methods that change them finish with RefreshDependentValues.
 */
#include "twain/TwainCapabilityCore.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "foundations/core/TraceLog.h"
#include "platform/twainabi/TwainFix32.h"
#include "platform/win32/MemoryHandle.h"

namespace {

// Entries with these flags refuse MSG_SET and MSG_RESET: FindSupporting finds the bit missing and
// reports TWCC_CAPBADOPERATION.
constexpr TW_UINT32 kQueryRead = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
constexpr TW_UINT32 kQueryAll = kQueryRead | TWQC_SET | TWQC_RESET;

// TWAIN leaves capability ids from 0x8000 upwards to the source, so these two cannot collide with
// standard ones.
constexpr TW_UINT16 kCustomBitDepth = 0x9001;
constexpr TW_UINT16 kCustomColourDepth = 0x9002;

// Values are kept in the machine's own byte order, the same order in which containers carry them,
// so 16-bit items can be copied and compared without conversion.
std::vector<uint8_t> UInt16Values(std::initializer_list<uint16_t> values)
{
  std::vector<uint8_t> bytes(values.size() * sizeof(uint16_t));
  size_t offset = 0;
  for (uint16_t value : values) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    offset += sizeof value;
  }
  return bytes;
}

std::vector<uint8_t> Int16Value(int16_t value)
{
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// A FIX32 capability is stored as a float and converted only at the container's edge, in WriteItem
// and SetCapability. Both forms take 4 bytes, so ItemSize fits the stored value as well as the
// delivered one.
std::vector<uint8_t> FloatValue(float value)
{
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The current value starts as the default. No acceptance function is set here, so a set request is
// checked against the allowed list unless the caller attaches one afterwards.
TwainCapabilityCore::Entry MakeEntry(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT16 getContainer,
                                     TW_UINT16 currentContainer, TW_UINT32 supported,
                                     std::vector<uint8_t> allowed,
                                     const std::vector<uint8_t>& defaultValue)
{
  TwainCapabilityCore::Entry entry;
  entry.cap = cap;
  entry.itemType = itemType;
  entry.getContainer = getContainer;
  entry.currentContainer = currentContainer;
  entry.supported = supported;
  entry.allowed = std::move(allowed);
  entry.defaultValue = defaultValue;
  entry.current = defaultValue;
  return entry;
}

// Position of one item among the allowed values, compared byte by byte; the count when absent.
uint32_t IndexOf(const std::vector<uint8_t>& allowed, const uint8_t* value, uint32_t itemSize)
{
  // The item size must not be 0, as it divides here. An empty list gives a count of 0, so the
  // returned index equals the count and the value reads as absent.
  const uint32_t count = static_cast<uint32_t>(allowed.size() / itemSize);
  for (uint32_t i = 0; i < count; ++i) {
    if (std::memcmp(allowed.data() + i * itemSize, value, itemSize) == 0) {
      return i;
    }
  }
  return count;
}

// Writes one stored value as a container item: FIX32 converted from its float.
void WriteItem(uint8_t* destination, const uint8_t* value, TW_UINT16 itemType)
{
  if (itemType == TWTY_FIX32) {
    // Items may lie at offsets that are not aligned for 4 bytes, such as 14 in an enumeration, so
    // values move through memcpy instead of typed pointers.
    float number = 0.0f;
    std::memcpy(&number, value, sizeof number);
    const TW_FIX32 fix = FloatToFix32(number);
    std::memcpy(destination, &fix, sizeof fix);
    return;
  }
  std::memcpy(destination, value, TwainCapabilityCore::ItemSize(itemType));
}

// CAP_XFERCOUNT: -1 (as many as there are) or a positive count.
bool IsTransferCount(const std::vector<uint8_t>& value)
{
  // Reads two bytes without checking the length; SetCapability sizes the value from the entry's
  // item type, TWTY_INT16. So 5 and -1 pass, while 0 and -2 are refused.
  int16_t count = 0;
  std::memcpy(&count, value.data(), sizeof count);
  return count == -1 || count > 0;
}

// A handle that is not null comes back locked, with its address in bytes: the caller must unlock
// it before handing it over. A block that cannot be locked is freed here, so callers test the
// handle alone.
TW_HANDLE AllocateContainer(size_t size, uint8_t*& bytes)
{
  TW_HANDLE handle = win32::AllocateMemory(win32::kMemoryMoveable, size);
  bytes = static_cast<uint8_t*>(win32::LockMemory(handle));
  if (handle != nullptr && bytes == nullptr) {
    win32::FreeMemory(handle);
    return nullptr;
  }
  return handle;
}

} // namespace

// Bytes of one item in a container. Unknown types give 0, which must not reach the divisions by
// item size; the types used in the table are all listed here.
uint32_t TwainCapabilityCore::ItemSize(TW_UINT16 itemType)
{
  switch (itemType) {
  case TWTY_INT8:
  case TWTY_UINT8:
    return 1;
  case TWTY_INT16:
  case TWTY_UINT16:
  case TWTY_BOOL:
    return 2;
  case TWTY_INT32:
  case TWTY_UINT32:
  case TWTY_FIX32:
    return 4;
  default:
    return 0;
  }
}

// Bits of one sample as the application receives it, also used by the dispatcher for image
// information and buffer sizes, so the announced depth agrees with the data. A 12-bit image gives
// 8 with TWSX_NATIVE and 16 with TWSX_MEMORY; an 8-bit image gives 8 with both.
TW_UINT16 TwainCapabilityCore::DeliveredBits(TW_UINT16 mechanism, uint32_t imageBits)
{
  if (mechanism == TWSX_NATIVE) {
    return 8;
  }
  return static_cast<TW_UINT16>(imageBits > 8 ? 16 : imageBits);
}

// Rebuilds the table from scratch, so settings negotiated earlier return to their defaults. The
// image extent is not touched and flows into the new entries through the refresh at the end.
void TwainCapabilityCore::InitCapabilityTable(TW_UINT16 outputBits, float resolution)
{
  const std::vector<uint8_t> none;
  const std::vector<uint8_t> bits = UInt16Values({outputBits});
  const std::vector<uint8_t> dpi = FloatValue(resolution);
  // Kept unrounded, because the depth delivered has to be worked out again whenever the transfer
  // mechanism changes.
  outputBits_ = outputBits;

  table_.clear();
  table_.reserve(kCapabilityCount);
  // The supported list is filled in below, from the table itself.
  table_.push_back(
      MakeEntry(CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, TWON_ARRAY, kQueryRead, none, none));
  table_.push_back(MakeEntry(ICAP_PIXELFLAVOR, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryAll, UInt16Values({TWPF_CHOCOLATE}),
                             UInt16Values({TWPF_CHOCOLATE})));
  // Choosing another mechanism also changes ICAP_BITDEPTH: with 12 output bits it reads 8 under
  // native transfer and 16 under memory transfer.
  table_.push_back(MakeEntry(ICAP_XFERMECH, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE, kQueryAll,
                             UInt16Values({TWSX_NATIVE, TWSX_MEMORY}),
                             UInt16Values({TWSX_NATIVE})));
  table_.push_back(MakeEntry(ICAP_COMPRESSION, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryAll, UInt16Values({TWCP_NONE}), UInt16Values({TWCP_NONE})));
  // The physical size and the bit depth follow other values (RefreshDependentValues).
  table_.push_back(MakeEntry(ICAP_PHYSICALWIDTH, TWTY_FIX32, TWON_ONEVALUE, TWON_ONEVALUE,
                             kQueryRead, none, FloatValue(0.0f)));
  table_.push_back(MakeEntry(ICAP_PHYSICALHEIGHT, TWTY_FIX32, TWON_ONEVALUE, TWON_ONEVALUE,
                             kQueryRead, none, FloatValue(0.0f)));
  // The unit decides how the physical size and the layout frame are expressed; the stored extent
  // itself stays in inches.
  table_.push_back(MakeEntry(ICAP_UNITS, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE, kQueryAll,
                             UInt16Values({TWUN_INCHES, TWUN_PIXELS}),
                             UInt16Values({TWUN_INCHES})));
  // The depth the images are reduced to is the user's setting: it is reported, and a request for
  // another depth is refused rather than echoed over images that would not have it.
  table_.push_back(MakeEntry(kCustomBitDepth, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryAll, bits, bits));
  // The images are grey: colour is not offered.
  table_.push_back(MakeEntry(ICAP_PIXELTYPE, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryAll, UInt16Values({TWPT_GRAY}), UInt16Values({TWPT_GRAY})));
  table_.push_back(MakeEntry(ICAP_MAXFRAMES, TWTY_UINT16, TWON_ONEVALUE, TWON_ONEVALUE, kQueryRead,
                             none, UInt16Values({1})));
  // Plates are no paper size: the frame of DAT_IMAGELAYOUT gives the extent.
  table_.push_back(MakeEntry(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryAll, UInt16Values({TWSS_NONE}), UInt16Values({TWSS_NONE})));
  // Has no allowed list, since any positive count will do. Without an acceptance function each
  // value would be looked up in that empty list and refused.
  table_.push_back(MakeEntry(CAP_XFERCOUNT, TWTY_INT16, TWON_ONEVALUE, TWON_ONEVALUE, kQueryAll,
                             none, Int16Value(-1)));
  // Acts on the entry pushed last, so it must directly follow the push of CAP_XFERCOUNT.
  table_.back().accepts = IsTransferCount;
  table_.push_back(MakeEntry(ICAP_BITORDER, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryRead, UInt16Values({TWBO_MSBFIRST}),
                             UInt16Values({TWBO_MSBFIRST})));
  table_.push_back(MakeEntry(ICAP_PLANARCHUNKY, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryRead, UInt16Values({TWPC_CHUNKY}), UInt16Values({TWPC_CHUNKY})));
  table_.push_back(MakeEntry(kCustomColourDepth, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE,
                             kQueryAll, UInt16Values({24}), UInt16Values({24})));
  // What every image source must answer.
  table_.push_back(MakeEntry(ICAP_BITDEPTH, TWTY_UINT16, TWON_ENUMERATION, TWON_ONEVALUE, kQueryAll,
                             none, none));
  // The resolution given here serves until SetResolution replaces it with that of an image; the
  // application can read it but not set it.
  table_.push_back(
      MakeEntry(ICAP_XRESOLUTION, TWTY_FIX32, TWON_ONEVALUE, TWON_ONEVALUE, kQueryRead, none, dpi));
  table_.push_back(
      MakeEntry(ICAP_YRESOLUTION, TWTY_FIX32, TWON_ONEVALUE, TWON_ONEVALUE, kQueryRead, none, dpi));
  // The source has no user interface: it always acquires with the application's UI alone.
  table_.push_back(MakeEntry(CAP_UICONTROLLABLE, TWTY_BOOL, TWON_ONEVALUE, TWON_ONEVALUE,
                             kQueryRead, none, UInt16Values({1})));

  // Collected after the last push, so a newly added entry is listed without further work. The list
  // includes CAP_SUPPORTEDCAPS itself.
  std::vector<uint8_t> supported;
  for (const Entry& entry : table_) {
    const std::vector<uint8_t> id = UInt16Values({entry.cap});
    supported.insert(supported.end(), id.begin(), id.end());
  }
  // Relies on CAP_SUPPORTEDCAPS having been pushed first; an entry placed before it would receive
  // the list instead.
  table_.front().allowed = supported;
  table_.front().defaultValue = supported;
  table_.front().current = supported;
  // Has to come after the pushes: it fills ICAP_BITDEPTH, which was added with empty values, and
  // the physical size, which was added as 0.
  RefreshDependentValues();
}

// Lookup for internal reads: unlike FindSupporting it records no condition code when the
// capability is missing. The pointer leads into the table and is invalid once the table is rebuilt
// or released.
const TwainCapabilityCore::Entry* TwainCapabilityCore::Find(TW_UINT16 cap) const
{
  for (const Entry& entry : table_) {
    if (entry.cap == cap) {
      return &entry;
    }
  }
  return nullptr;
}

// Meant for capabilities with 16-bit items; of a wider item it would return just the first two
// bytes. The fallback covers a table that is not built and a value that is too short.
uint16_t TwainCapabilityCore::CurrentUInt16(TW_UINT16 cap, uint16_t absent) const
{
  const Entry* entry = Find(cap);
  uint16_t value = absent;
  if (entry != nullptr && entry->current.size() >= sizeof value) {
    std::memcpy(&value, entry->current.data(), sizeof value);
  }
  return value;
}

TW_UINT16 TwainCapabilityCore::TransferMechanism() const
{
  return CurrentUInt16(ICAP_XFERMECH, TWSX_NATIVE);
}

// The signed count travels through the unsigned reader: the fallback 0xffff becomes -1, which the
// dispatcher treats as no limit.
TW_INT16 TwainCapabilityCore::TransferCount() const
{
  return static_cast<TW_INT16>(CurrentUInt16(CAP_XFERCOUNT, 0xffff));
}

// The size is kept in inches whatever unit is negotiated, so a later change of ICAP_UNITS can be
// answered from it. The resolution is stored alongside to turn the inches back into pixels.
void TwainCapabilityCore::SetImageExtent(float widthInches, float heightInches, float resolution)
{
  extentWidth_ = widthInches;
  extentHeight_ = heightInches;
  extentResolution_ = resolution;
  RefreshDependentValues();
}

// Gives the extent in the negotiated unit. An image 1770 pixels wide at 0.2 mm per pixel has 127
// dpi and is stored as about 13.937 inches; in pixels it becomes 13.937 * 127, rounded to 1770.
void TwainCapabilityCore::ExtentInUnits(float& width, float& height) const
{
  width = extentWidth_;
  height = extentHeight_;
  if (CurrentUInt16(ICAP_UNITS, TWUN_INCHES) != TWUN_PIXELS) {
    return;
  }
  float resolution = extentResolution_;
  // Written as a negated comparison so that NaN, like 0, falls back to the resolution in the
  // table.
  if (!(resolution > 0.0f)) {
    const Entry* entry = Find(ICAP_XRESOLUTION);
    if (entry != nullptr && entry->current.size() == sizeof resolution) {
      std::memcpy(&resolution, entry->current.data(), sizeof resolution);
    }
  }
  // Whole pixels: the float inches would otherwise leave a fraction of a pixel.
  width = std::round(width * resolution);
  height = std::round(height * resolution);
}

// The frame starts at the origin, so its right and bottom edges equal the width and height. The
// dispatcher reports it for DAT_IMAGELAYOUT, where it agrees with the physical size capabilities
// as both come from ExtentInUnits.
TW_FRAME TwainCapabilityCore::Frame() const
{
  float width = 0.0f;
  float height = 0.0f;
  ExtentInUnits(width, height);
  TW_FRAME frame{};
  frame.Left = FloatToFix32(0.0f);
  frame.Top = FloatToFix32(0.0f);
  frame.Right = FloatToFix32(width);
  frame.Bottom = FloatToFix32(height);
  return frame;
}

// Recomputes the entries that follow from others. It changes values in place and neither adds nor
// removes entries, so an Entry pointer held by a caller stays valid. On an empty table it does
// nothing.
void TwainCapabilityCore::RefreshDependentValues()
{
  float width = 0.0f;
  float height = 0.0f;
  ExtentInUnits(width, height);
  const std::vector<uint8_t> depth =
      UInt16Values({DeliveredBits(TransferMechanism(), outputBits_)});
  for (Entry& entry : table_) {
    if (entry.cap == ICAP_PHYSICALWIDTH || entry.cap == ICAP_PHYSICALHEIGHT) {
      // Default and current change together, so a reset cannot bring back the size of an earlier
      // image.
      entry.defaultValue = FloatValue(entry.cap == ICAP_PHYSICALWIDTH ? width : height);
      entry.current = entry.defaultValue;
    } else if (entry.cap == ICAP_BITDEPTH) {
      // One depth per mechanism: the one its images have.
      entry.allowed = depth;
      entry.defaultValue = depth;
      entry.current = depth;
    }
  }
}

// The default moves with the current value, so ResetAllCapabilities keeps the image's resolution.
// The refresh is needed because the size in pixels may fall back on this value when the extent has
// no resolution of its own.
void TwainCapabilityCore::SetResolution(float resolution)
{
  for (Entry& entry : table_) {
    if (entry.cap == ICAP_XRESOLUTION || entry.cap == ICAP_YRESOLUTION) {
      entry.defaultValue = FloatValue(resolution);
      entry.current = entry.defaultValue;
    }
  }
  RefreshDependentValues();
}

// Afterwards messages fail with TWCC_SEQERROR, and the internal readers give their fallbacks:
// native transfer and a count of -1.
void TwainCapabilityCore::ReleaseCapabilityTable()
{
  table_.clear();
}

// Returns TWRC_FAILURE so that a caller can record the reason and leave in one statement. The code
// stays until the next failure replaces it; success does not clear it here.
TW_UINT16 TwainCapabilityCore::Fail(TW_UINT16 conditionCode)
{
  conditionCode_ = conditionCode;
  return TWRC_FAILURE;
}

// The first entry of the capability, when it supports the message; otherwise the condition code
// says whether the record, the capability or the message was wrong.
TwainCapabilityCore::Entry* TwainCapabilityCore::FindSupporting(const TW_CAPABILITY* capability,
                                                                TW_UINT32 queryBit)
{
  if (capability == nullptr) {
    Fail(TWCC_BADVALUE);
    return nullptr;
  }
  if (table_.empty()) {
    // Not opened: the table is made by MSG_OPENDS.
    Fail(TWCC_SEQERROR);
    return nullptr;
  }
  for (Entry& entry : table_) {
    if (entry.cap == capability->Cap) {
      // A query bit of 0 skips this test, which QuerySupport uses to reach read-only entries too.
      if (queryBit != 0 && (entry.supported & queryBit) == 0) {
        Fail(TWCC_CAPBADOPERATION);
        return nullptr;
      }
      return &entry;
    }
  }
  Fail(TWCC_CAPUNSUPPORTED);
  return nullptr;
}

TW_UINT16 TwainCapabilityCore::BuildOneValue(const Entry& entry, const std::vector<uint8_t>& value,
                                             TW_CAPABILITY* capability)
{
  const uint32_t itemSize = ItemSize(entry.itemType);
  // Stops a copy from reading past a value that is empty or too short.
  if (value.size() < itemSize) {
    return Fail(TWCC_BADVALUE);
  }
  uint8_t* bytes = nullptr;
  // The 6 bytes are ItemType (2) and Item (4), so items of up to 4 bytes already fit in them; the
  // item size is added on top.
  TW_HANDLE handle = AllocateContainer(itemSize + 6, bytes);
  if (handle == nullptr) {
    return Fail(TWCC_LOWMEMORY);
  }
  // ItemType, then a 4-byte Item whose unused high half stays 0.
  std::memcpy(bytes, &entry.itemType, sizeof entry.itemType);
  WriteItem(bytes + offsetof(TW_ONEVALUE, Item), value.data(), entry.itemType);
  win32::UnlockMemory(handle);
  capability->ConType = TWON_ONEVALUE;
  capability->hContainer = handle;
  return TWRC_SUCCESS;
}

TW_UINT16 TwainCapabilityCore::BuildEnumeration(const Entry& entry, TW_CAPABILITY* capability)
{
  const uint32_t itemSize = ItemSize(entry.itemType);
  const uint32_t count = static_cast<uint32_t>(entry.allowed.size() / itemSize);
  uint8_t* bytes = nullptr;
  // The items start at offset 14, after the type, the count and the two indexes. ICAP_XFERMECH
  // with two 16-bit items takes 2 * 2 + 15 = 19 bytes, of which the items end at 18.
  TW_HANDLE handle = AllocateContainer(itemSize * count + 15, bytes);
  if (handle == nullptr) {
    return Fail(TWCC_LOWMEMORY);
  }
  // The indexes are positions in the allowed list. A value missing from it would be reported as
  // the count, one past the last item, so current and default must be kept among the allowed
  // values.
  const TW_UINT32 currentIndex = IndexOf(entry.allowed, entry.current.data(), itemSize);
  const TW_UINT32 defaultIndex = IndexOf(entry.allowed, entry.defaultValue.data(), itemSize);
  std::memcpy(bytes + offsetof(TW_ENUMERATION, ItemType), &entry.itemType, 2);
  std::memcpy(bytes + offsetof(TW_ENUMERATION, NumItems), &count, 4);
  std::memcpy(bytes + offsetof(TW_ENUMERATION, CurrentIndex), &currentIndex, 4);
  std::memcpy(bytes + offsetof(TW_ENUMERATION, DefaultIndex), &defaultIndex, 4);
  for (uint32_t i = 0; i < count; ++i) {
    WriteItem(bytes + offsetof(TW_ENUMERATION, ItemList) + i * itemSize,
              entry.allowed.data() + i * itemSize, entry.itemType);
  }
  win32::UnlockMemory(handle);
  capability->ConType = TWON_ENUMERATION;
  capability->hContainer = handle;
  return TWRC_SUCCESS;
}

TW_UINT16 TwainCapabilityCore::BuildArray(const Entry& entry, const std::vector<uint8_t>& values,
                                          TW_CAPABILITY* capability)
{
  const uint32_t itemSize = ItemSize(entry.itemType);
  const uint32_t count = static_cast<uint32_t>(values.size() / itemSize);
  uint8_t* bytes = nullptr;
  // The items start at offset 6, after the type and the count: 19 ids of 2 bytes need 44 bytes and
  // 45 are requested.
  TW_HANDLE handle = AllocateContainer(itemSize * count + 7, bytes);
  if (handle == nullptr) {
    return Fail(TWCC_LOWMEMORY);
  }
  std::memcpy(bytes + offsetof(TW_ARRAY, ItemType), &entry.itemType, 2);
  std::memcpy(bytes + offsetof(TW_ARRAY, NumItems), &count, 4);
  for (uint32_t i = 0; i < count; ++i) {
    WriteItem(bytes + offsetof(TW_ARRAY, ItemList) + i * itemSize, values.data() + i * itemSize,
              entry.itemType);
  }
  win32::UnlockMemory(handle);
  capability->ConType = TWON_ARRAY;
  capability->hContainer = handle;
  return TWRC_SUCCESS;
}

TW_UINT16 TwainCapabilityCore::BuildContainer(const Entry& entry, TW_UINT16 containerType,
                                              Source source, TW_CAPABILITY* capability)
{
  // The source matters for one-value and array answers; an enumeration ignores it, as it carries
  // the allowed values together with the current and default positions.
  const std::vector<uint8_t>& values = source == Source::Allowed   ? entry.allowed
                                       : source == Source::Default ? entry.defaultValue
                                                                   : entry.current;
  switch (containerType) {
  // CAP_XFERCOUNT and the physical sizes have no allowed list, so using that list for MSG_GET
  // would fail with TWCC_BADVALUE.
  case TWON_ONEVALUE:
    // A one-value answer to MSG_GET reports the current value.
    return BuildOneValue(entry, source == Source::Allowed ? entry.current : values, capability);
  case TWON_ENUMERATION:
    return BuildEnumeration(entry, capability);
  case TWON_ARRAY:
    return BuildArray(entry, values, capability);
  default:
    return Fail(TWCC_BADVALUE);
  }
}

// The four handlers that answer with a container; MSG_RESET first makes the default current.
TW_UINT16 TwainCapabilityCore::Answer(const char* handler, TW_CAPABILITY* capability,
                                      TW_UINT32 queryBit, Source source)
{
  VX_TRACE(TraceLog::INFORMATION)("%s Entry", handler);
  TW_UINT16 status = TWRC_FAILURE;
  if (Entry* entry = FindSupporting(capability, queryBit)) {
    // The refresh precedes the answer because resetting ICAP_UNITS or ICAP_XFERMECH changes other
    // entries as well. Entries without TWQC_RESET have already been refused by FindSupporting.
    if (queryBit == TWQC_RESET) {
      entry->current = entry->defaultValue;
      RefreshDependentValues();
    }
    const TW_UINT16 containerType =
        source == Source::Allowed ? entry->getContainer : entry->currentContainer;
    status = BuildContainer(*entry, containerType, source, capability);
  }
  VX_TRACE(TraceLog::INFORMATION)("%s Ended status %x", handler, status);
  return status;
}

TW_UINT16 TwainCapabilityCore::GetCapability(TW_CAPABILITY* capability)
{
  return Answer("GetCapability", capability, TWQC_GET, Source::Allowed);
}

TW_UINT16 TwainCapabilityCore::GetCurrentCapability(TW_CAPABILITY* capability)
{
  return Answer("GetCurrentCapability", capability, TWQC_GETCURRENT, Source::Current);
}

TW_UINT16 TwainCapabilityCore::GetDefaultCapability(TW_CAPABILITY* capability)
{
  return Answer("GetDefaultCapability", capability, TWQC_GETDEFAULT, Source::Default);
}

TW_UINT16 TwainCapabilityCore::ResetCapability(TW_CAPABILITY* capability)
{
  return Answer("ResetCapability", capability, TWQC_RESET, Source::Default);
}

TW_UINT16 TwainCapabilityCore::QuerySupport(TW_CAPABILITY* capability)
{
  VX_TRACE(TraceLog::INFORMATION)("QuerySupport Entry");
  TW_UINT16 status = TWRC_FAILURE;
  // Every capability of the table answers this message.
  if (Entry* entry = FindSupporting(capability, 0)) {
    uint8_t* bytes = nullptr;
    TW_HANDLE handle = AllocateContainer(sizeof(TW_UINT32) + sizeof(TW_ONEVALUE), bytes);
    if (handle == nullptr) {
      status = Fail(TWCC_LOWMEMORY);
    } else {
      // The item describes the set of supported messages, not the capability's value, so its type
      // is the same for a FIX32 capability as for a 16-bit one.
      const TW_UINT16 itemType = TWTY_INT32;
      const TW_UINT32 flags = entry->supported;
      std::memcpy(bytes + offsetof(TW_ONEVALUE, ItemType), &itemType, sizeof itemType);
      std::memcpy(bytes + offsetof(TW_ONEVALUE, Item), &flags, sizeof flags);
      win32::UnlockMemory(handle);
      capability->ConType = TWON_ONEVALUE;
      capability->hContainer = handle;
      status = TWRC_SUCCESS;
    }
  }
  VX_TRACE(TraceLog::INFORMATION)("QuerySupport Ended status %x", status);
  return status;
}

TW_UINT16 TwainCapabilityCore::ResetAllCapabilities()
{
  VX_TRACE(TraceLog::INFORMATION)("ResetAllCapabilities Entry");
  TW_UINT16 status = TWRC_SUCCESS;
  // With an empty table the loop and the refresh below have nothing to change, so just the failure
  // status remains.
  if (table_.empty()) {
    status = Fail(TWCC_SEQERROR);
  }
  for (Entry& entry : table_) {
    entry.current = entry.defaultValue;
  }
  // Must follow the whole loop, so that the dependent values are computed from the default unit
  // and mechanism rather than the old ones.
  RefreshDependentValues();
  VX_TRACE(TraceLog::INFORMATION)("ResetAllCapabilities Ended status %x", status);
  return status;
}

// Takes a one-value container whose item type matches the entry's exactly; a transfer count sent
// as TWTY_UINT16 is refused. A refused request leaves the current value as it was.
TW_UINT16 TwainCapabilityCore::SetCapability(TW_CAPABILITY* capability)
{
  VX_TRACE(TraceLog::INFORMATION)("SetCapability Entry");
  TW_UINT16 status = TWRC_FAILURE;
  Entry* entry = FindSupporting(capability, TWQC_SET);
  const uint32_t itemSize = entry != nullptr ? ItemSize(entry->itemType) : 0;
  const uint8_t* bytes = nullptr;
  if (entry != nullptr && capability->ConType == TWON_ONEVALUE) {
    // The application's container is only read; it stays the application's to free.
    bytes = static_cast<const uint8_t*>(win32::LockMemory(capability->hContainer));
  }
  if (bytes != nullptr) {
    TW_UINT16 itemType = 0;
    std::memcpy(&itemType, bytes, sizeof itemType);
    if (itemType == entry->itemType && itemSize > 0) {
      std::vector<uint8_t> value(itemSize);
      const uint8_t* item = bytes + offsetof(TW_ONEVALUE, Item);
      if (itemType == TWTY_FIX32) {
        TW_FIX32 fix;
        std::memcpy(&fix, item, sizeof fix);
        const float number = Fix32ToFloat(fix);
        std::memcpy(value.data(), &number, sizeof number);
      } else {
        std::memcpy(value.data(), item, itemSize);
      }
      // An acceptance function replaces the list lookup. ICAP_BITDEPTH allows just the depth of
      // the present mechanism, so with 12 output bits a request for 16 succeeds only after
      // ICAP_XFERMECH is set to memory.
      const bool accepted =
          entry->accepts != nullptr
              ? entry->accepts(value)
              : IndexOf(entry->allowed, value.data(), itemSize) < entry->allowed.size() / itemSize;
      if (accepted) {
        entry->current = value;
        RefreshDependentValues();
        status = TWRC_SUCCESS;
      }
    }
    // Reached by accepted and refused values alike, so each successful lock is matched by one
    // unlock.
    win32::UnlockMemory(capability->hContainer);
  }
  // Without an entry, FindSupporting has already recorded a more precise condition code, which
  // must not be overwritten.
  if (entry != nullptr && status != TWRC_SUCCESS) {
    // Another container kind or none, a wrong item type, or a value not allowed.
    Fail(TWCC_BADVALUE);
  }
  VX_TRACE(TraceLog::INFORMATION)("SetCapability Ended status %x", status);
  return status;
}
