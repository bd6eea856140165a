#include "platform/dcmacc/LibraryVr.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcvr.h>

#include <array>
#include <atomic>
#include <iterator>

#include "platform/dcmacc/ToolkitLog.h"

namespace velor::dcmacc {

namespace {

struct VrCode
{
  int32_t library;
  DcmEVR toolkit;
};

// Codes 0 to 29 are the library's historic numbering (20 is OB or OW, 28 US or SS); 26 and
// above number the VRs added to DICOM since, so that files holding them keep them on saving.
constexpr VrCode kVrCodes[] = {
    {0, EVR_UL},  {1, EVR_UI},  {2, EVR_CS},  {3, EVR_US},  {4, EVR_AE},  {5, EVR_AT},
    {6, EVR_LO},  {7, EVR_SH},  {8, EVR_IS},  {9, EVR_OB},  {10, EVR_SQ}, {11, EVR_DA},
    {12, EVR_TM}, {13, EVR_LT}, {14, EVR_ST}, {15, EVR_PN}, {16, EVR_DS}, {17, EVR_AS},
    {18, EVR_SL}, {19, EVR_FD}, {20, EVR_ox}, {21, EVR_SS}, {22, EVR_OW}, {23, EVR_FL},
    {24, EVR_UT}, {25, EVR_DT}, {26, EVR_OF}, {27, EVR_OD}, {28, EVR_xs}, {29, EVR_UN},
    {30, EVR_OL}, {31, EVR_UC}, {32, EVR_UR}, {33, EVR_OV}, {34, EVR_SV}, {35, EVR_UV},
};

} // namespace

int ToToolkitVr(int32_t libraryVr)
{
  for (const VrCode& code : kVrCodes) {
    if (code.library == libraryVr)
      return code.toolkit;
  }
  return EVR_UNKNOWN;
}

int32_t FromToolkitVr(int toolkitVr)
{
  // The toolkit's other ambiguous forms fold into the library's two.
  if (toolkitVr == EVR_lt)
    toolkitVr = EVR_xs;
  if (toolkitVr == EVR_up)
    toolkitVr = EVR_UL;
  if (toolkitVr == EVR_px)
    toolkitVr = EVR_ox;
  if (toolkitVr == EVR_pixelItem || toolkitVr == EVR_pixelSQ)
    toolkitVr = EVR_OB;
  for (const VrCode& code : kVrCodes) {
    if (code.toolkit == toolkitVr)
      return code.library;
  }
  return kVrUN;
}

int32_t DictionaryVr(uint16_t group, uint16_t element)
{
  // The toolkit answers under its dictionary's global lock, and a file written holds dozens of
  // elements: its answers are kept in a small table read without a lock (the dictionary stays as
  // it was loaded). An entry is the tag above the library code + 1; zero is a free slot.
  constexpr uint32_t kSlotBits = 10;
  constexpr uint32_t kProbes = 8;
  static std::array<std::atomic<uint64_t>, size_t{1} << kSlotBits> known{};
  const uint32_t key = (uint32_t{group} << 16) | element;
  uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
  std::atomic<uint64_t>* freeSlot = nullptr;
  for (uint32_t probe = 0; probe < kProbes; ++probe) {
    const uint64_t entry = known[slot].load(std::memory_order_relaxed);
    if (entry == 0) {
      freeSlot = &known[slot];
      break;
    }
    if ((entry >> 32) == key)
      return static_cast<int32_t>(entry & 0xFFFFFFFFu) - 1;
    slot = (slot + 1) & ((1u << kSlotBits) - 1);
  }
  const int32_t vr = [&] {
    const ToolkitLogScope quiet; // the first look-up loads the toolkit's dictionary
    return FromToolkitVr(DcmTag(group, element).getEVR());
  }();
  // Kept only where a later look-up reaches it; when another thread took that slot first, or
  // the probes found none free, the answer is asked for again next time.
  uint64_t expected = 0;
  if (freeSlot != nullptr)
    freeSlot->compare_exchange_strong(
        expected, (uint64_t{key} << 32) | static_cast<uint32_t>(vr + 1), std::memory_order_relaxed);
  return vr;
}

bool IsKnownVr(int32_t libraryVr)
{
  return libraryVr >= 0 && libraryVr < static_cast<int32_t>(std::size(kVrCodes));
}

} // namespace velor::dcmacc
