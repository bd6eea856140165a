/*
 * Keeps per-channel histogram counts in a table one row high, with one column per bin and one
 * plane of 32-bit counts per channel. Create sizes and zeroes the table; until it has succeeded,
 * or a filled histogram has been copied in, there are no bins and the queries return false. Reads,
 * writes and searches reach the counts through GetCountPointer, which checks channel, bin and
 * count width, while RangeFits guards the methods that take a range. Smoothing edits one plane in
 * place, and text export walks the bins row by row.
 */
#include "foundations/processing/histogram/VXHistogram.h"

#include <algorithm>

#include "foundations/processing/framework/TableImageTools.h"
#include "foundations/processing/framework/WriteTextFile.h"
#include "foundations/processing/histogram/MedianFilterBuffer1D.h"

using namespace velor::processing;

VXHistogram::VXHistogram() = default;

VXHistogram::VXHistogram(const VXHistogram& other)
{
  other.CopyTo(*this);
}

VXHistogram::~VXHistogram()
{
  Release();
}

bool VXHistogram::Release()
{
  return table_.Release();
}

bool VXHistogram::Create(uint32_t bits, uint32_t channels)
{
  // Released before the arguments are checked, so a refused call also discards the previous
  // counts.
  Release();
  if (bits < 8 || bits > 16 || channels < 1 || channels > 4) {
    return false;
  }
  // The bin count is two to the power of bits: 256 bins for 8 bits, 65536 for 16.
  if (!table_.Allocate(int32_t{1} << bits, 1, channels, 32, 0)) {
    table_.Release();
    return false;
  }
  return Clear();
}

bool VXHistogram::CreateForBuffer(const VXBuffer2DInfo& buffer)
{
  return Create(buffer.GetBits(), buffer.GetChannels());
}

bool VXHistogram::IsValid() const
{
  return TableIsValid(table_);
}

uint32_t VXHistogram::InputBits() const
{
  return TableInputBits(table_);
}

uint32_t VXHistogram::Bins() const
{
  return table_.GetWidth() > 0 ? static_cast<uint32_t>(table_.GetWidth()) : 0;
}

bool VXHistogram::Clear()
{
  const int32_t zero = 0;
  return table_.Fill(zero);
}

bool VXHistogram::ClearChannel(uint32_t channel)
{
  uint32_t* counts = GetCountPointer(channel, 0);
  if (counts == nullptr) {
    return false;
  }
  std::fill(counts, counts + Bins(), 0u);
  return true;
}

bool VXHistogram::CopyTo(VXHistogram& destination) const
{
  if (&destination == this) {
    return true;
  }
  return table_.DuplicateInto(destination.table_, 0);
}

// Returns null for a channel or bin out of range. An empty table has zero bins, so even bin 0 is
// refused; callers that get a pointer for bin 0 may therefore rely on Bins() being at least 1.
uint32_t* VXHistogram::GetCountPointer(uint32_t channel, uint32_t bin)
{
  if (channel >= table_.GetChannels() || bin >= Bins() || table_.GetContainerBits() != 32) {
    return nullptr;
  }
  uint32_t* counts = table_.GetPlaneAs<uint32_t>(channel);
  return counts != nullptr ? counts + bin : nullptr;
}

const uint32_t* VXHistogram::GetCountPointer(uint32_t channel, uint32_t bin) const
{
  // The cast only lets both overloads share one set of checks; nothing is modified, and the result
  // becomes const again on return.
  return const_cast<VXHistogram*>(this)->GetCountPointer(channel, bin);
}

bool VXHistogram::GetCount(uint32_t bin, uint32_t* value, uint32_t channel) const
{
  const uint32_t* count = GetCountPointer(channel, bin);
  if (count == nullptr || value == nullptr) {
    return false;
  }
  *value = *count;
  return true;
}

bool VXHistogram::SetCount(uint32_t bin, const uint32_t* value, uint32_t channel)
{
  uint32_t* count = GetCountPointer(channel, bin);
  if (count == nullptr || value == nullptr) {
    return false;
  }
  *count = *value;
  return true;
}

bool VXHistogram::RangeFits(uint32_t start, uint32_t count) const
{
  const uint32_t bins = Bins();
  // The sum is taken in 64 bits so that it cannot wrap. With 256 bins, start 250 and count 6 fit,
  // but count 7 does not. An empty range fits, even at start 256.
  return count <= bins && start <= bins && static_cast<uint64_t>(start) + count <= bins;
}

bool VXHistogram::Sum(uint32_t* sum, uint32_t start, uint32_t count, uint32_t channel) const
{
  const uint32_t* counts = GetCountPointer(channel, 0);
  if (sum == nullptr || counts == nullptr || !RangeFits(start, count)) {
    return false;
  }
  // The total is kept in 32 bits and wraps modulo 2^32. An empty range gives 0 and still succeeds.
  uint32_t total = 0;
  for (uint32_t i = start; i < start + count; ++i) {
    total += counts[i];
  }
  *sum = total;
  return true;
}

bool VXHistogram::Total(uint32_t* sum, uint32_t channel) const
{
  return Sum(sum, 0, Bins(), channel);
}

bool VXHistogram::ArgMax(uint32_t* bin, uint32_t start, uint32_t count, uint32_t channel) const
{
  const uint32_t* counts = GetCountPointer(channel, 0);
  // An empty range is refused here, unlike in Sum, because it has no bin to report.
  if (bin == nullptr || counts == nullptr || count == 0 || !RangeFits(start, count)) {
    return false;
  }
  uint32_t best = start;
  for (uint32_t i = start + 1; i < start + count; ++i) {
    // The strict comparison keeps the lowest bin on a tie: counts 3, 7, 7 from bin 10 give bin 11.
    if (counts[i] > counts[best]) {
      best = i;
    }
  }
  *bin = best;
  return true;
}

bool VXHistogram::MaxCount(uint32_t* value, uint32_t start, uint32_t count, uint32_t channel) const
{
  uint32_t bin = 0;
  if (value == nullptr || !ArgMax(&bin, start, count, channel)) {
    return false;
  }
  return GetCount(bin, value, channel);
}

bool VXHistogram::FirstNonZero(uint32_t* bin, uint32_t channel) const
{
  const uint32_t* counts = GetCountPointer(channel, 0);
  if (bin == nullptr || counts == nullptr) {
    return false;
  }
  // The search stops at the last bin without testing it, so an all-zero channel reports that bin
  // and still returns true. LastNonZero reports 0 in that case, so with 256 bins the pair 255 and
  // 0 marks an empty channel.
  const uint32_t last = Bins() - 1;
  uint32_t i = 0;
  while (i < last && counts[i] == 0) {
    ++i;
  }
  *bin = i;
  return true;
}

bool VXHistogram::LastNonZero(uint32_t* bin, uint32_t channel) const
{
  const uint32_t* counts = GetCountPointer(channel, 0);
  if (bin == nullptr || counts == nullptr) {
    return false;
  }
  uint32_t i = Bins() - 1;
  while (i > 0 && counts[i] == 0) {
    --i;
  }
  *bin = i;
  return true;
}

bool VXHistogram::MedianSmooth(uint32_t window, uint32_t channel)
{
  uint32_t* counts = GetCountPointer(channel, 0);
  if (!IsValid() || counts == nullptr) {
    return false;
  }
  // The filter works directly on the table's own counts, as 4-byte samples. A window that is zero
  // or even, or so large that it turns negative in the cast, makes Prepare fail before any count
  // changes.
  MedianFilterBuffer1D filter(counts, static_cast<int32_t>(Bins()), 4,
                              static_cast<int32_t>(window));
  return filter.Prepare() && filter.Apply();
}

bool VXHistogram::ToText(std::string& text) const
{
  // Cleared before the validity check, so a failed call leaves an empty string and not old text.
  text.clear();
  if (!IsValid()) {
    return false;
  }
  const uint32_t channels = Channels();
  text += "# bitcount\n" + std::to_string(InputBits()) + "\n";
  text += "# nb channels\n" + std::to_string(channels) + "\n";
  text += "# histogram coefficients start\n";
  const uint32_t bins = Bins();
  // Each bin gives one line with its counts in channel order: counts 4 and 9 in bin 7 become "4 9
  // # index 7". A count that cannot be read is written as 0, which keeps the columns aligned.
  for (uint32_t i = 0; i < bins; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      uint32_t count = 0;
      if (!GetCount(i, &count, c)) {
        count = 0;
      }
      text += std::to_string(count);
      text += ' ';
    }
    text += "# index " + std::to_string(i) + "\n";
  }
  text += "# histogram coefficients end\n";
  return true;
}

bool VXHistogram::SaveText(const std::string& path) const
{
  std::string text;
  if (!ToText(text)) {
    return false;
  }
  return WriteTextFile(path, text);
}

namespace velor::processing {

bool CopyTableChannel(const VXHistogram* source, uint32_t sourceChannel, VXHistogram* destination,
                      uint32_t destinationChannel)
{
  // Both pointers are dereferenced below, so null is refused first; the result is otherwise that
  // of CopyTablePlane.
  if (source == nullptr || destination == nullptr) {
    return false;
  }
  return CopyTablePlane(source->GetTable(), sourceChannel, destination->GetTable(),
                        destinationChannel);
}

} // namespace velor::processing
