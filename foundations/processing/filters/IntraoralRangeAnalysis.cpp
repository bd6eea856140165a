/*
 * Derives the low and high ends of a tone window from a channel's histogram. The buffer-level
 * functions build a histogram inside a margin, empty its end bins and pass it to a threshold
 * search or a peak search; some then decide whether the image needs pre-filtering into the work
 * buffer. The peak searches use two histograms: b, the smoothed counts, and a, the prominences of
 * b's peaks, so an occupied bin of a marks a peak. A false return means failure, and low and high
 * may already have changed by then. AutoLevelOutput applies the same threshold search to a
 * finished image.
 */
#include "foundations/processing/filters/IntraoralRangeAnalysis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "foundations/core/TraceLog.h"
#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/filters/EnhancementKernels.h"
#include "foundations/processing/framework/AlgorithmLut.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/lut/VXLut.h"
#include "platform/win32/SystemRoot.h"

using namespace velor::processing;

namespace velor::processing {

// Windows-style names, which DumpHistogramForDebug maps below the system root before writing.
const char* const kMedianDumpPath = "c:\\IV_histoMedian.txt";
const char* const kDynamicDumpPath = "c:\\IV_histoDyn.txt";

namespace {

// A descriptor that closes itself.
class FileDescriptor
{
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor()
  {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // Copying is barred because two owners would close the same descriptor twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

private:
  int fd_;
};

// Writes text below the system root, creating missing folders; no component below the root may
// be a symbolic link.
bool WriteBelowRoot(const std::filesystem::path& relative, const std::string& text)
{
  const std::filesystem::path root = win32::SystemRoot();
  auto dir =
      std::make_unique<FileDescriptor>(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir->Get() < 0) {
    return false;
  }
  std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
  if (parts.empty()) {
    return false;
  }
  // Each folder is opened relative to the one before it with O_NOFOLLOW, so a link met on the way
  // makes the open fail. The result of mkdirat is ignored, as the folder may already exist; the
  // open that follows decides.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name = parts[i].string();
    if (name.empty() || name == "." || name == "..") {
      return false;
    }
    ::mkdirat(dir->Get(), name.c_str(), 0755);
    auto next = std::make_unique<FileDescriptor>(
        ::openat(dir->Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next->Get() < 0) {
      return false;
    }
    // The move closes the parent, which is no longer needed once the child is open.
    dir = std::move(next);
  }
  const FileDescriptor file(::openat(dir->Get(), parts.back().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (file.Get() < 0) {
    return false;
  }
  // write may take fewer bytes than asked, so the loop goes on from done until the whole text is
  // out.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(file.Get(), text.data() + done, text.size() - done);
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

void DumpHistogramForDebug(const VXHistogram& histogram, const std::string& windowsPath)
{
  // The masks start at ALL and stay there unless a trace level is set: only a level that was set
  // and includes DEBUG turns the dumps on, so a data source that never sets one writes none.
  const auto id = static_cast<int32_t>(TraceLog::Id::NONE);
  if (!TraceLog::IsEnabled(id, TraceLog::DEBUG) || TraceLog::IsEnabled(id, TraceLog::ALL)) {
    return;
  }
  std::string text;
  if (!histogram.ToText(text)) {
    return;
  }
  const std::filesystem::path mapped = win32::MapWindowsPath(windowsPath);
  const std::filesystem::path relative = mapped.lexically_relative(win32::SystemRoot());
  // lexically_relative gives an empty path when the two cannot be related, and a leading .. when
  // the target lies outside the root; neither is written.
  if (relative.empty() || *relative.begin() == "..") {
    return;
  }
  // The result is dropped on purpose of the void return: a failed dump does not stop the analysis
  // that asked for it.
  WriteBelowRoot(relative, text);
}

} // namespace velor::processing

using velor::processing::CornerCuts;
using velor::processing::IntraoralAnalysisContext;

namespace {

// The margin histogram: the buffer's histogram over the region inside the margin, without the
// cut corners.
bool MarginHistogram(BufferTools* tools, const VXBuffer2D* buffer, int32_t margin,
                     const CornerCuts& corners, VXHistogram& histogram)
{
  if (buffer == nullptr || !histogram.CreateForBuffer(*buffer)) {
    return false;
  }
  // A width of 100 with a margin of 30 leaves 40 columns from column 30 on; a width of 50 would
  // give -10 and is held at 0. The 64-bit arithmetic keeps a large margin from overflowing.
  const int64_t w = std::max<int64_t>(int64_t{buffer->GetWidth()} - 2 * int64_t{margin}, 0);
  const int64_t h = std::max<int64_t>(int64_t{buffer->GetHeight()} - 2 * int64_t{margin}, 0);
  const VXRect roi(margin, margin, static_cast<int32_t>(w), static_cast<int32_t>(h));
  return HistogramWithCutCorners(tools, buffer, corners.topLeft, corners.topRight,
                                 corners.bottomLeft, corners.bottomRight, roi, &histogram);
}

// After this, samples at the lowest and highest values no longer count towards a threshold, a
// total or a peak. A caller that needs the true occupied range must read it first, as
// DynamicRangeStrategyB does.
bool EmptyEndBins(VXHistogram& histogram, uint32_t channel)
{
  const uint32_t zero = 0;
  return histogram.SetCount(0, &zero, channel) &&
         histogram.SetCount(histogram.Bins() - 1, &zero, channel);
}

uint32_t CountAt(const VXHistogram& h, uint32_t bin, uint32_t channel)
{
  // Starts at 0, so a bin that GetCount fails to write is treated as empty.
  uint32_t v = 0;
  h.GetCount(bin, &v, channel);
  return v;
}

// From j down through the bins empty in a, the bin with the smallest count in b (ties to the
// lower bin), stopping before the first bin occupied in a.
uint32_t SmallestBelow(const VXHistogram& a, const VXHistogram& b, uint32_t j, uint32_t channel)
{
  // With j = 8, a empty in bins 5 to 7 and occupied in 4, and b holding 9, 3, 3, 5 in bins 8 down
  // to 5, the result is 6. If bin j - 1 is occupied in a, the result is j itself.
  uint32_t k = j;
  uint32_t smallest = CountAt(b, j, channel);
  for (uint32_t i = j; i-- > 0 && CountAt(a, i, channel) == 0;) {
    const uint32_t v = CountAt(b, i, channel);
    if (v <= smallest) {
      smallest = v;
      k = i;
    }
  }
  return k;
}

// The share of b's counts at and above k, checked against the ratio when asked.
bool TailAllows(const VXHistogram& b, uint32_t k, bool checkRatio, float ratio, uint32_t channel,
                bool& allows)
{
  allows = true;
  if (!checkRatio) {
    return true;
  }
  uint32_t tail = 0;
  uint32_t total = 0;
  if (!b.Sum(&tail, k, b.Bins() - k, channel) || !b.Total(&total, channel)) {
    return false;
  }
  // An empty histogram does not allow the bin, and the test also avoids dividing by zero. With a
  // ratio of 0.3, a tail of 250 out of 1000 passes and one of 350 does not.
  allows = total != 0 && static_cast<float>(tail) / static_cast<float>(total) <= ratio;
  return true;
}

// last - round((last - c) x 0.15): where the search for the upper window end starts.
int64_t UpperSearchStart(uint32_t last, uint32_t c)
{
  // For last = 255 and c = 55 the distance is 200, 15 percent of it is 30, and the search starts
  // at 225.
  return int64_t{last} - static_cast<int64_t>((static_cast<double>(last) - c) * 0.15 + 0.5);
}

// The first bin above g occupied in a; bins when there is none.
uint32_t FirstOccupiedAbove(const VXHistogram& a, int64_t g, uint32_t channel)
{
  for (int64_t i = std::max<int64_t>(g + 1, 0); i < a.Bins(); ++i) {
    if (CountAt(a, static_cast<uint32_t>(i), channel) != 0) {
      return static_cast<uint32_t>(i);
    }
  }
  // Bins() is one past the last bin, so it cannot be mistaken for a real one; callers test for it
  // before using the result as an index.
  return a.Bins();
}

uint32_t OccupiedUpTo(BufferTools* tools, const VXHistogram& a, int64_t g, uint32_t channel,
                      bool& ok)
{
  uint32_t n = 0;
  // A negative g leaves no bin to count, which is a success with a count of 0 rather than an
  // error.
  ok = g < 0 || HistogramCountNonZero(tools, &a, 0, static_cast<uint32_t>(g), &n, channel);
  return g < 0 ? 0 : n;
}

// centre and width mean something only when found is true, so users test it first.
struct Peak
{
  bool found = false;
  uint32_t centre = 0;
  uint32_t width = 0;
};

Peak PeakFrom(BufferTools* tools, const VXHistogram& b, uint32_t start, uint32_t channel)
{
  // start is the function's own copy, so the search may change it without touching the caller's
  // bin.
  Peak p;
  uint32_t amplitude = 0;
  p.found = HistogramPeakWidth(tools, &b, &start, &p.centre, &p.width, &amplitude, channel);
  return p;
}

// The counts of b inside the open windows centre +- 3 width of the peaks, each bin once.
uint64_t AreaOf(const VXHistogram& b, std::initializer_list<Peak> peaks, uint32_t channel)
{
  uint64_t area = 0;
  for (uint32_t i = 0; i < b.Bins(); ++i) {
    for (const Peak& p : peaks) {
      // The bounds are strict: centre 100 and width 4 give a reach of 12 and count bins 89 to 111,
      // and a width of 0 counts nothing.
      const int64_t reach = 3 * int64_t{p.width};
      if (p.found && int64_t{i} > p.centre - reach && int64_t{i} < p.centre + reach) {
        area += CountAt(b, i, channel);
        break;
      }
    }
  }
  return area;
}

// b := a median-smoothed with its end bins emptied; a := the prominences of b's peaks.
bool SmoothedPeaks(BufferTools* tools, VXHistogram& a, VXHistogram& b, uint32_t window,
                   uint32_t channel)
{
  // a is input first and output last: its counts go to b, and only the final step replaces them
  // with prominences. The end bins are emptied after the smoothing so that they are zero in the
  // histogram from which the peaks are taken.
  return a.CopyTo(b) && b.MedianSmooth(window, channel) && EmptyEndBins(b, channel) &&
         HistogramPeakProminence(tools, &b, &a, channel);
}

// The centre c of the first window of b holding the sum (low := c when asked) and the number of
// peaks left in a.
bool WindowAndPeaks(BufferTools* tools, const VXHistogram& a, const VXHistogram& b,
                    uint32_t windowStart, uint32_t windowSum, bool lowFromWindow, int32_t& low,
                    uint32_t& c, uint32_t& n, uint32_t channel)
{
  const uint32_t last = a.Bins() - 1;
  // windowStart must not exceed last, because the difference is unsigned and would wrap. A start
  // of 50 in 256 bins leaves a length of 205.
  if (!HistogramFindWindow(tools, &b, windowStart, windowSum, last - windowStart, &c, channel) ||
      !HistogramCountNonZero(tools, &a, 0, last, &n, channel)) {
    return false;
  }
  if (lowFromWindow) {
    low = static_cast<int32_t>(c);
  }
  return true;
}

// The first peak of a above the upper search start, bins when none; anyBelow tells whether a
// peak lies at or below the start.
bool UpperPeak(BufferTools* tools, const VXHistogram& a, uint32_t c, uint32_t channel, uint32_t& j,
               bool& anyBelow)
{
  const int64_t g = UpperSearchStart(a.Bins() - 1, c);
  bool ok = false;
  anyBelow = OccupiedUpTo(tools, a, g, channel, ok) != 0;
  // Without a peak at or below the start, j becomes Bins() even if a peak lies above it, and the
  // callers then keep the high they already have.
  j = anyBelow ? FirstOccupiedAbove(a, g, channel) : a.Bins();
  return ok;
}

// high := k unless the tail of b above k is too heavy.
bool SetUpperEnd(const VXHistogram& b, uint32_t k, bool checkRatio, float ratio, int32_t& high,
                 uint32_t channel)
{
  bool allows = false;
  if (!TailAllows(b, k, checkRatio, ratio, channel, allows)) {
    return false;
  }
  // A tail that is too heavy is still a success: high keeps the value it came in with, which is
  // the threshold end in both peak searches.
  if (allows) {
    high = static_cast<int32_t>(k);
  }
  return true;
}

} // namespace

namespace velor::processing {

bool FullRange(BufferTools*, const VXBuffer2D* buffer, VXBuffer2D*, int32_t& low, int32_t& high,
               bool& useWork, uint32_t)
{
  if (buffer == nullptr) {
    return false;
  }
  low = 0;
  high = buffer->GetMaxValue(true);
  useWork = false;
  return true;
}

bool ThresholdRange(BufferTools* tools, const VXHistogram* histogram, int32_t& low, int32_t& high,
                    uint32_t channel, uint32_t thresholdLow, uint32_t thresholdHigh)
{
  // The search writes to locals, so low and high change only after it has succeeded.
  uint32_t lo = 0;
  uint32_t hi = 0;
  if (!HistogramThresholdRange(tools, histogram, thresholdLow, thresholdHigh, &lo, &hi, channel)) {
    return false;
  }
  low = static_cast<int32_t>(lo);
  high = static_cast<int32_t>(hi);
  return true;
}

bool ThresholdRangeWithCutCorners(BufferTools* tools, const VXBuffer2D* buffer, int32_t& low,
                                  int32_t& high, uint32_t channel, uint32_t thresholdLow,
                                  uint32_t thresholdHigh, int32_t margin, const CornerCuts& corners)
{
  VXHistogram histogram;
  return MarginHistogram(tools, buffer, margin, corners, histogram) &&
         EmptyEndBins(histogram, channel) &&
         ThresholdRange(tools, &histogram, low, high, channel, thresholdLow, thresholdHigh);
}

bool ThresholdRangeStrategy(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D*, int32_t& low,
                            int32_t& high, bool& useWork, uint32_t channel, uint32_t thresholdLow,
                            uint32_t thresholdHigh, int32_t margin, const CornerCuts& corners)
{
  if (!ThresholdRangeWithCutCorners(tools, buffer, low, high, channel, thresholdLow, thresholdHigh,
                                    margin, corners)) {
    return false;
  }
  useWork = false;
  return true;
}

bool ThresholdRangeWithPreFilter(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                                 int32_t& low, int32_t& high, bool& useWork, uint32_t channel,
                                 uint32_t thresholdLow, uint32_t thresholdHigh, int32_t margin,
                                 const CornerCuts& corners)
{
  // The window is measured on the unfiltered buffer and is not measured again when LowDynamicCheck
  // filters into work.
  return ThresholdRangeWithCutCorners(tools, buffer, low, high, channel, thresholdLow,
                                      thresholdHigh, margin, corners) &&
         LowDynamicCheck(tools, buffer, low, high, work, useWork, channel, 4, 2);
}

bool CappedThresholdRange(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                          int32_t& low, int32_t& high, int32_t cap, bool& useWork, uint32_t channel,
                          int32_t percent, uint32_t thresholdHigh, uint32_t thresholdLow,
                          int32_t margin, const CornerCuts& corners)
{
  VXHistogram histogram;
  int32_t o = 0;
  int32_t v = 0;
  if (!MarginHistogram(tools, buffer, margin, corners, histogram) ||
      !EmptyEndBins(histogram, channel) ||
      !ThresholdRange(tools, &histogram, o, v, channel, thresholdLow, thresholdHigh)) {
    return false;
  }
  int32_t m = cap;
  if (o < m) {
    // percent places high between the low end and the cap: o = 40, a cap of 255 and 50 percent
    // give 40 + 107 = 147, and 100 percent gives the cap. The product is taken in 64 bits so it
    // cannot overflow.
    m = static_cast<int32_t>(int64_t{o} + (int64_t{m} - o) * percent / 100);
  }
  // A cap at or below the low end, or a percent of 0, leaves no window and fails before low and
  // high are written.
  if (!(o < m)) {
    return false;
  }
  low = o;
  high = m;
  // The check judges the threshold window; the output is the capped one.
  return LowDynamicCheck(tools, buffer, o, v, work, useWork, channel, 4, 2);
}

bool LowDynamicCheck(BufferTools* tools, const VXBuffer2D* buffer, int32_t low, int32_t high,
                     VXBuffer2D* work, bool& useWork, uint32_t channel, int32_t divisor,
                     int32_t radius)
{
  if (tools == nullptr || buffer == nullptr || work == nullptr || divisor == 0 ||
      channel >= buffer->GetChannels() || work->GetWidth() != buffer->GetWidth() ||
      work->GetHeight() != buffer->GetHeight() || work->GetChannels() != buffer->GetChannels() ||
      work->GetContainerBits() != buffer->GetContainerBits()) {
    return false;
  }
  // For a maximum of 255 and a divisor of 4 the limit is 64: a window 63 wide is pre-filtered into
  // work, one 64 wide is not. The work buffer must match the input in either case.
  const int64_t limit = (int64_t{buffer->GetMaxValue(true)} + 1) / divisor;
  if (int64_t{high} - low < limit) {
    if (!PreFilterIntoWork(tools, buffer, work, radius, channel)) {
      return false;
    }
    useWork = true;
  } else {
    useWork = false;
  }
  return true;
}

bool PreFilterIntoWork(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D* work,
                       int32_t radius, uint32_t channel)
{
  if (tools == nullptr || buffer == nullptr || work == nullptr ||
      buffer->GetPlanePtr(channel) == nullptr || work->GetPlanePtr(channel) == nullptr) {
    return false;
  }
  const int32_t w = buffer->GetWidth();
  const int32_t h = buffer->GetHeight();
  // The clamp answers whether it changed a sample. A plane without spikes is already what the
  // pre-filter makes (its copy is in the work image): that is success, not a failed image.
  if (!(radius > 0 && radius < w / 2 && radius < h - radius)) {
    // A plane too small for the ring is a failure: a radius of 2 needs at least 6 columns and 5
    // rows.
    return false;
  }
  switch (buffer->GetContainerBits()) {
  case 8:
    RingRangeClamp(buffer->GetPlaneAs<const uint8_t>(channel), work->GetPlaneAs<uint8_t>(channel),
                   w, h, buffer->GetStride(), work->GetStride(), radius);
    return true;
  case 16:
    RingRangeClamp(buffer->GetPlaneAs<const uint16_t>(channel), work->GetPlaneAs<uint16_t>(channel),
                   w, h, buffer->GetStride(), work->GetStride(), radius);
    return true;
  default:
    return false;
  }
}

bool DynamicRangeStrategyA(BufferTools* tools, const VXBuffer2D* buffer, VXBuffer2D*, int32_t& low,
                           int32_t& high, bool& useWork, uint32_t channel, bool lowFromWindow,
                           uint32_t thresholdLow, uint32_t thresholdHigh, int32_t margin,
                           const CornerCuts& corners, uint32_t smoothingWindow, uint32_t windowSum,
                           uint32_t windowStart, bool checkRatio, float ratio)
{
  VXHistogram histogram;
  if (!MarginHistogram(tools, buffer, margin, corners, histogram) ||
      !EmptyEndBins(histogram, channel)) {
    return false;
  }
  const bool result =
      DynamicRangeA(tools, &histogram, low, high, channel, lowFromWindow, thresholdLow,
                    thresholdHigh, smoothingWindow, windowSum, windowStart, checkRatio, ratio);
  useWork = false;
  return result;
}

bool DynamicRangeA(BufferTools* tools, const VXHistogram* histogram, int32_t& low, int32_t& high,
                   uint32_t channel, bool lowFromWindow, uint32_t thresholdLow,
                   uint32_t thresholdHigh, uint32_t smoothingWindow, uint32_t windowSum,
                   uint32_t windowStart, bool checkRatio, float ratio)
{
  if (tools == nullptr || histogram == nullptr || !histogram->IsValid()) {
    return false;
  }
  // The copy keeps the caller's histogram intact, since a is overwritten and thinned below.
  // ThresholdRange must run before SmoothedPeaks, while a still holds counts; its low and high
  // stand wherever the peak search finds nothing better.
  VXHistogram a(*histogram);
  VXHistogram b;
  if (!ThresholdRange(tools, &a, low, high, channel, thresholdLow, thresholdHigh) ||
      !SmoothedPeaks(tools, a, b, smoothingWindow, channel)) {
    return false;
  }
  uint32_t total = 0;
  uint32_t maxCount = 0;
  if (!a.Total(&total, channel) || !a.MaxCount(&maxCount, 0, a.Bins(), channel)) {
    return false;
  }
  // a holds prominences by now, so these are 0.01 percent of their sum and a tenth of the largest.
  // A sum of 50000 gives 5 and a maximum of 900 gives 90, so 90 is the limit below which peaks are
  // erased.
  const auto t1 = static_cast<uint32_t>(total * 0.0001 + 0.5);
  const auto t2 = static_cast<uint32_t>(maxCount * 0.1 + 0.5);
  uint32_t c = 0;
  uint32_t n = 0;
  if (!HistogramZeroBelow(tools, std::max(t1, t2), &a, channel) ||
      !WindowAndPeaks(tools, a, b, windowStart, windowSum, lowFromWindow, low, c, n, channel)) {
    return false;
  }
  // With one peak or none the threshold end stays as high. Otherwise high moves to the emptiest
  // bin of the gap just below the first peak above the search start, provided the tail check
  // allows it.
  if (n > 1) {
    uint32_t j = 0;
    bool anyBelow = false;
    if (!UpperPeak(tools, a, c, channel, j, anyBelow)) {
      return false;
    }
    if (j < a.Bins() &&
        !SetUpperEnd(b, SmallestBelow(a, b, j, channel), checkRatio, ratio, high, channel)) {
      return false;
    }
  }
  return true;
}

bool DynamicRangeStrategyB(BufferTools* tools, const VXBuffer2D* buffer, int32_t cut, int32_t,
                           VXBuffer2D*, int32_t& low, int32_t& high, bool& useWork,
                           uint32_t channel, bool lowFromWindow, uint32_t thresholdLow,
                           uint32_t thresholdHigh, int32_t margin, const CornerCuts& corners,
                           uint32_t smoothingWindow, uint32_t windowSum, uint32_t windowStart,
                           IntraoralAnalysisContext& context)
{
  VXHistogram histogram;
  uint32_t first = 0;
  uint32_t lastOccupied = 0;
  // The occupied range is read before the end bins are emptied, so samples at the extreme values
  // still count in firstOccupied and lastOccupied.
  if (!MarginHistogram(tools, buffer, margin, corners, histogram) ||
      !HistogramOccupiedRange(tools, &histogram, &first, &lastOccupied, channel)) {
    return false;
  }
  context.firstOccupied = static_cast<int32_t>(first);
  context.lastOccupied = static_cast<int32_t>(lastOccupied);
  if (!EmptyEndBins(histogram, channel)) {
    return false;
  }
  // Cleared first, so that a failure in the next step leaves no median of an earlier run in the
  // shared context.
  context.lastMedian = 0;
  const bool result = DynamicRangeWithMedian(
      tools, &histogram, buffer->GetWidth(), buffer->GetHeight(), cut, low, high, channel,
      lowFromWindow, thresholdLow, thresholdHigh, smoothingWindow, windowSum, windowStart,
      &context.lastMedian, true, 0.3f);
  // This replaces the high found by the peak search, so only its low and its median are kept. It
  // happens even when result is false.
  high = context.lastOccupied;
  useWork = false;
  return result;
}

bool DynamicRangeWithMedian(BufferTools* tools, const VXHistogram* histogram, int32_t width,
                            int32_t height, int32_t cut, int32_t& low, int32_t& high,
                            uint32_t channel, bool lowFromWindow, uint32_t thresholdLow,
                            uint32_t thresholdHigh, uint32_t smoothingWindow, uint32_t windowSum,
                            uint32_t windowStart, int32_t* median, bool checkRatio, float ratio)
{
  if (tools == nullptr || histogram == nullptr || !histogram->IsValid()) {
    return false;
  }
  VXHistogram a(*histogram);
  int32_t lo = 0;
  int32_t hi = 0;
  // An upper end of 0 leaves no window and counts as a failure; low and high are still unchanged
  // at this point.
  if (!ThresholdRange(tools, &a, lo, hi, channel, thresholdLow, thresholdHigh) || hi == 0) {
    return false;
  }
  low = lo;
  high = hi;
  if (median != nullptr) {
    *median = 0;
  }
  const uint32_t bins = a.Bins();
  const uint32_t last = bins - 1;
  VXHistogram b;
  if (!SmoothedPeaks(tools, a, b, smoothingWindow, channel)) {
    return false;
  }
  const uint32_t zero = 0;
  // Erases the peaks at and below cut: 30 clears bins 0 to 30, while the last bin is kept whatever
  // the cut. A negative cut converts to a very large unsigned value and clears every bin below the
  // last.
  for (uint32_t i = 0; i < last; ++i) {
    if (i <= static_cast<uint32_t>(cut) && !a.SetCount(i, &zero, channel)) {
      return false;
    }
  }
  uint32_t top = 0;
  if (!a.ArgMax(&top, 0, last, channel)) {
    return false;
  }
  // Unlike in DynamicRangeA, the first limit follows the image size and not the sum of a: 1000 x
  // 800 pixels give 80. The second is a tenth of the highest prominence left after the cut, and
  // the larger one applies.
  const auto t1 = static_cast<uint32_t>(static_cast<double>(width) * height * 0.0001 + 0.5);
  const auto t2 = static_cast<uint32_t>(CountAt(a, top, channel) * 0.1 + 0.5);
  uint32_t c = 0;
  uint32_t n = 0;
  if (!HistogramZeroBelow(tools, std::max(t1, t2), &a, channel) ||
      !WindowAndPeaks(tools, a, b, windowStart, windowSum, lowFromWindow, low, c, n, channel)) {
    return false;
  }
  if (n > 1) {
    uint32_t j = 0;
    bool anyBelow = false;
    if (!UpperPeak(tools, a, c, channel, j, anyBelow)) {
      return false;
    }
    // No peak lies at or below the search start, so the threshold's high stands and a requested
    // median stays 0.
    if (!anyBelow) {
      return true;
    }
    if (median != nullptr) {
      velor::processing::DumpHistogramForDebug(b, velor::processing::kMedianDumpPath);
      velor::processing::DumpHistogramForDebug(a, velor::processing::kDynamicDumpPath);
      if (!MedianAnalysis(tools, &a, &b, j, *median, channel)) {
        return false;
      }
    }
    if (j < bins) {
      // If the bin just below j is a peak too, there is no gap to search and j itself becomes the
      // candidate.
      const uint32_t k =
          j > 0 && CountAt(a, j - 1, channel) == 0 ? SmallestBelow(a, b, j, channel) : j;
      if (!SetUpperEnd(b, k, checkRatio, ratio, high, channel)) {
        return false;
      }
    }
  } else if (n == 1 && median != nullptr) {
    uint32_t first = 0;
    uint32_t lastBin = 0;
    // One peak is left in a, and the first bin of its range becomes the median. With no peak left
    // the median stays 0.
    if (!HistogramPercentileRange(tools, &a, 0.0f, 0.0f, &first, &lastBin, channel)) {
      return false;
    }
    *median = static_cast<int32_t>(first);
  }
  return true;
}

// Chooses a representative bin from the peaks in a. Fewer than two give 0. Three may first be cut
// to two by looking at the peaks they lead to in b. Three or more give the middle bin, or a higher
// one when the weight lies above it, and two are settled by comparing their areas in b. j is the
// upper peak found by the caller, or Bins() when there is none.
bool MedianAnalysis(BufferTools* tools, const VXHistogram* a, const VXHistogram* b, uint32_t j,
                    int32_t& median, uint32_t channel)
{
  if (tools == nullptr || a == nullptr || b == nullptr || !a->IsValid() || !b->IsValid()) {
    return false;
  }
  const uint32_t bins = a->Bins();
  std::vector<uint32_t> occupied;
  for (uint32_t i = 0; i < bins; ++i) {
    if (CountAt(*a, i, channel) != 0) {
      occupied.push_back(i);
    }
  }
  size_t n = occupied.size();
  if (n < 2) {
    median = 0;
    return true;
  }
  auto middle = [&](const std::vector<uint32_t>& v) {
    const size_t k = v.size();
    // An even number gives the mean of the two middle bins, rounded down: 40, 90, 200, 220 give
    // 145, which need not be an occupied bin.
    return k % 2 == 1 ? v[(k - 1) / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
  };
  // With two bins m is 0, and it is the fallback at the end. If three bins are cut to two below, m
  // keeps the middle of the original three.
  uint32_t m = n >= 3 ? middle(occupied) : 0;
  if (n == 3) {
    const Peak p0 = PeakFrom(tools, *b, occupied[0], channel);
    const Peak p1 = PeakFrom(tools, *b, occupied[1], channel);
    const Peak p2 = PeakFrom(tools, *b, occupied[2], channel);
    uint32_t total = 0;
    if (!b->Total(&total, channel)) {
      return false;
    }
    // Two peaks that hold more than half of b make two populations of the three bins.
    auto dominant = [&](const Peak& x, const Peak& y) {
      return AreaOf(*b, {x, y}, channel) > total / 2.0;
    };
    // Both lower bins lead to a peak in b. A middle bin that shares its centre with a neighbour is
    // not a peak of its own and is dropped: 60, 70, 180 become 60 and 180, with m still 70.
    if (p0.found && p1.found) {
      if (p1.centre == p0.centre || (p2.found && p1.centre == p2.centre)) {
        occupied = {occupied[0], occupied[2]};
      }
    } else if (p0.found || p1.found) {
      const Peak& p = p0.found ? p0 : p1;
      const uint32_t own = p0.found ? occupied[0] : occupied[1];
      // The third bin leads to no peak, so the one bin that does gives the median at once.
      if (!p2.found) {
        median = static_cast<int32_t>(own);
        return true;
      }
      // If the two peaks do not dominate, all three bins stay and go on to the general case below.
      if (dominant(p, p2)) {
        occupied = {own, occupied[2]};
      }
    } else if (p2.found) {
      median = static_cast<int32_t>(occupied[2]);
      return true;
    }
    n = occupied.size();
  }
  if (n > 2) {
    uint64_t below = 0;
    uint64_t above = 0;
    uint32_t x = occupied[0];
    for (uint32_t bin : occupied) {
      const uint32_t count = CountAt(*a, bin, channel);
      below += bin < m ? count : 0;
      above += bin > m ? count : 0;
      // The strict comparison keeps the lowest bin when several share the highest count.
      if (count > CountAt(*a, x, channel)) {
        x = bin;
      }
    }
    // A bin above m is strong from 80 percent of the highest count. For bins 40, 90, 200 with
    // counts 500, 100, 450, m is 90 and the limit 400; bin 200 reaches it, so the median moves up
    // to 200 although more weight lies below.
    const double strongLimit = 0.8 * CountAt(*a, x, channel);
    bool strong = false;
    for (uint32_t bin : occupied) {
      strong = strong || (bin > m && CountAt(*a, bin, channel) >= strongLimit);
    }
    if (!(below >= above && m >= x && !strong)) {
      // Moves one step up: the fourth of five bins, or the mean of the third and fourth of four. n
      // is at least 3 here, so the indexes stay in range.
      m = n % 2 == 1 ? occupied[(n - 1) / 2 + 1] : (occupied[n / 2] + occupied[n / 2 + 1]) / 2;
    }
    median = static_cast<int32_t>(m);
    return true;
  }
  const Peak q0 = PeakFrom(tools, *b, occupied[0], channel);
  const Peak q1 = PeakFrom(tools, *b, occupied[1], channel);
  const uint64_t s0 = AreaOf(*b, {q0}, channel);
  const uint64_t s1 = AreaOf(*b, {q1}, channel);
  // The second bin wins only if its area is larger and its peak lies below the upper peak, or if
  // there is no upper peak. Otherwise the result is m as set above.
  const bool second = s0 < s1 && q1.found && (j == bins || q1.centre < j);
  median = static_cast<int32_t>(second ? occupied[1] : m);
  return true;
}

bool AutoLevelOutput(BufferTools* tools, VXBuffer2D* buffer, int32_t margin,
                     const CornerCuts& corners, uint32_t thresholdLow, uint32_t thresholdHigh,
                     float lowFraction, float highFraction)
{
  if (tools == nullptr || buffer == nullptr) {
    return false;
  }
  VXLut table;
  if (!table.CreateForBuffer(*buffer, false)) {
    return false;
  }
  bool apply = false;
  for (uint32_t p = 0; p < buffer->GetChannels(); ++p) {
    VXHistogram histogram;
    int32_t lo = 0;
    int32_t hi = 0;
    if (!MarginHistogram(tools, buffer, margin, corners, histogram) ||
        !EmptyEndBins(histogram, p) ||
        !ThresholdRange(tools, &histogram, lo, hi, p, thresholdLow, thresholdHigh)) {
      return false;
    }
    const auto last = static_cast<int64_t>(histogram.Bins() - 1);
    const auto f = static_cast<float>(last);
    // For last = 255 and fractions of 0.01 and 0.05, k is 3 and l is 13, so a low end above 3 or a
    // high end below 242 calls for the correction.
    const auto k = static_cast<int64_t>(f * lowFraction + 0.5f);
    const auto l = static_cast<int64_t>(f * highFraction + 0.5f);
    if (lo > k || hi < last - l) {
      apply = true;
    }
    if (!FillLinearWindow(&table, lo, hi, static_cast<int32_t>(p))) {
      return false;
    }
  }
  // One channel out of bounds is enough to apply the table to the whole buffer, in place, with a
  // window for each channel. A failure in the loop returns before the buffer is changed.
  return !apply || ApplyLut(tools, buffer, buffer, &table);
}

} // namespace velor::processing
