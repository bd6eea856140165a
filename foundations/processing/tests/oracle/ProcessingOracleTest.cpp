// The histograms and the running medians held against numpy and scipy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/processing/framework/FilterBufferOperations.h"
#include "foundations/processing/histogram/MedianFilterBuffer1D.h"
#include "foundations/processing/histogram/VXHistogram.h"
#include "foundations/processing/tests/TestImages.h"
#include "testing/RunProgram.h"

using namespace velor::processing;

namespace {

// Runs a Python script with the interpreter that owns numpy and scipy; every printed line is
// one list of unsigned numbers.
std::vector<std::vector<uint64_t>> RunPython(const testimages::TempDir& dir,
                                             const std::string& script,
                                             const std::vector<std::string>& args)
{
  // The script is stored in the caller's directory, and the next call with that directory uses the
  // same file name again.
  const std::string path = dir.Write("oracle.py", script);
  const velor::testing::ProgramResult result = velor::testing::RunPython(path, args);
  std::vector<std::vector<uint64_t>> lines;
  // The function returns a value, so it records the failure and hands back an empty list. The
  // callers' size assertions then end the test.
  if (!result.Succeeded()) {
    ADD_FAILURE() << "cannot run " << path << ": " << result.output;
    return lines;
  }
  const std::string& text = result.output;
  std::istringstream input(text);
  std::string line;
  // Every output line becomes one entry, even a blank one, so a script must print nothing but its
  // results.
  while (std::getline(input, line)) {
    std::istringstream numbers(line);
    std::vector<uint64_t> values;
    uint64_t v = 0;
    // Reading stops at the first token that is not a number, and the rest of that line is ignored.
    while (numbers >> v) {
      values.push_back(v);
    }
    lines.push_back(values);
  }
  return lines;
}

// Writes the elements in the machine's own byte order; the scripts read them as little-endian. The
// stream closes on return, before a script is started.
template <class T>
void WriteRaw(const std::filesystem::path& path, const std::vector<T>& values)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// Brings samples and counts of different widths to the type RunPython returns, so the vectors
// compare directly.
template <class T>
std::vector<uint64_t> Widened(const T* values, size_t count)
{
  return std::vector<uint64_t>(values, values + count);
}

struct CountCase
{
  const char* name;
  uint32_t imageBits;
  uint32_t imageChannels;
  // May be smaller or larger than the image depth; the difference becomes the shift given to the
  // script.
  uint32_t histogramBits;
  uint32_t histogramChannels;
};

// The equal-depth case goes through the kernel, the others through the shifting loop; a
// one-plane image counted into three channels gives three equal channels.
TEST(ComputeHistogram, EqualsNumpyBincount)
{
  const CountCase cases[] = {
      {"8 into 8", 8, 1, 8, 1},
      {"12 into 12", 12, 3, 12, 3},
      {"12 into 8", 12, 2, 8, 2},
      {"8 into 12", 8, 1, 12, 1},
      {"16 into 16", 16, 1, 16, 1},
      {"16 into 12", 16, 1, 12, 1},
      {"one plane into three", 10, 1, 10, 3},
  };
  const testimages::TempDir dir;
  // Each plane becomes one row and prints one line of counts. The minlength argument pads the line
  // with zeros up to the number of bins, so the lengths agree even when the top bins are empty.
  const std::string script = "import numpy as np, sys\n"
                             "s = np.fromfile(sys.argv[1], dtype='<u2').astype(np.int64)\n"
                             "s = s.reshape(int(sys.argv[2]), -1)\n"
                             "k = int(sys.argv[3])\n"
                             "for p in s:\n"
                             "    v = (p >> k) if k >= 0 else (p << -k)\n"
                             "    print(*np.bincount(v, minlength=int(sys.argv[4])))\n";
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = testimages::Make(61, 23, c.imageChannels, c.imageBits);
    std::mt19937 random(c.imageBits * 31 + c.histogramBits);
    // A narrow band plus uniform noise, so that both crowded and empty bins occur.
    testimages::FillWith(*image, [&](uint32_t, int32_t x, int32_t) {
      // The number of levels, not the highest one: 256 at 8 bits.
      const uint32_t top = 1u << c.imageBits;
      // Every third column draws from the full range. The others stay within 17 neighbouring
      // levels, which are 85 to 101 at 8 bits.
      return x % 3 == 0 ? static_cast<uint32_t>(random() % top)
                        : static_cast<uint32_t>(top / 3 + random() % 17);
    });
    VXHistogram histogram;
    ASSERT_TRUE(histogram.Create(c.histogramBits, c.histogramChannels));
    ASSERT_TRUE(ComputeHistogram(testimages::Tools(), image.get(), &histogram));

    // Samples are stored as 16 bits at every depth, matching the '<u2' the script reads, with the
    // planes one after another.
    std::vector<uint16_t> samples;
    for (uint32_t p = 0; p < c.imageChannels; ++p) {
      for (int32_t y = 0; y < image->GetHeight(); ++y) {
        for (int32_t x = 0; x < image->GetWidth(); ++x) {
          samples.push_back(static_cast<uint16_t>(testimages::Get(*image, p, x, y)));
        }
      }
    }
    WriteRaw(dir.Path() / "samples.u16", samples);
    // Positive shifts right and negative shifts left: 12 into 8 gives 4, and 8 into 12 gives -4,
    // which moves sample 3 to bin 48.
    const int32_t shift = static_cast<int32_t>(c.imageBits) - static_cast<int32_t>(c.histogramBits);
    const auto expected =
        RunPython(dir, script,
                  {(dir.Path() / "samples.u16").string(), std::to_string(c.imageChannels),
                   std::to_string(shift), std::to_string(histogram.Bins())});
    ASSERT_EQ(expected.size(), c.imageChannels);
    for (uint32_t ch = 0; ch < c.histogramChannels; ++ch) {
      // The remainder maps every histogram channel to plane 0 for a one-plane image. With equal
      // channel counts it leaves the index as it is.
      EXPECT_EQ(Widened(histogram.GetCountPointer(ch, 0), histogram.Bins()),
                expected[ch % c.imageChannels])
          << "channel " << ch;
    }
  }
}

// Counts spread over the whole unsigned 32-bit range, so that a signed comparison would show.
std::vector<uint32_t> RandomCounts(size_t n, uint32_t seed)
{
  std::mt19937 random(seed);
  std::vector<uint32_t> counts(n);
  for (uint32_t& c : counts) {
    // About a quarter of the counts use the full range. The rest stay below 50, so the windows
    // contain many equal values.
    c = random() % 4 == 0 ? static_cast<uint32_t>(random()) : random() % 50;
  }
  return counts;
}

// Every position's window, the ends completed with zeros: scipy's median filter with a constant
// border of 0.
TEST(MedianFilterHistogram, EqualsScipyMedianFilterWithZeroBorders)
{
  const testimages::TempDir dir;
  // 1024 counts fill the bins of a 10-bit histogram exactly, so the copy below stays within its
  // storage.
  const auto counts = RandomCounts(1024, 5);
  WriteRaw(dir.Path() / "counts.u32", counts);
  VXHistogram source;
  ASSERT_TRUE(source.Create(10, 1));
  std::copy(counts.begin(), counts.end(), source.GetCountPointer(0, 0));
  const std::string script = "import numpy as np, sys\n"
                             "from scipy.ndimage import median_filter\n"
                             "c = np.fromfile(sys.argv[1], dtype='<u4')\n"
                             "for w in map(int, sys.argv[2:]):\n"
                             "    print(*median_filter(c, size=w, mode='constant', cval=0))\n";
  // Must list the same windows in the same order as the script arguments below, since results are
  // matched by position.
  const uint32_t windows[] = {1, 3, 5, 9, 31};
  const auto expected =
      RunPython(dir, script, {(dir.Path() / "counts.u32").string(), "1", "3", "5", "9", "31"});
  ASSERT_EQ(expected.size(), std::size(windows));
  for (size_t k = 0; k < std::size(windows); ++k) {
    VXHistogram smoothed;
    ASSERT_TRUE(smoothed.Create(10, 1));
    ASSERT_TRUE(MedianFilterHistogram(&source, &smoothed, windows[k], 0));
    EXPECT_EQ(Widened(smoothed.GetCountPointer(0, 0), smoothed.Bins()), expected[k])
        << "window " << windows[k];
  }
}

// Inside the line the running median is scipy's; the first and last window/2 samples keep their
// values. Windows of 3 and 5 sort, larger ones select.
template <class T>
void CheckRunningMedian(const testimages::TempDir& dir, const char* dtype)
{
  const size_t n = 301;
  std::vector<T> line(n);
  std::mt19937 random(sizeof(T));
  for (T& v : line) {
    // The cast keeps the low bits, so the samples cover the whole range of T, including values
    // with the top bit set.
    v = static_cast<T>(random());
  }
  WriteRaw(dir.Path() / "line.raw", line);
  // The script starts from a copy and overwrites only the inside. For a window of 5, h is 2, so
  // samples 2 to 298 are replaced and two at each end keep their values.
  const std::string script = std::string("import numpy as np, sys\n"
                                         "from scipy.ndimage import median_filter\n"
                                         "c = np.fromfile(sys.argv[1], dtype='") +
                             dtype +
                             "')\n"
                             "for w in map(int, sys.argv[2:]):\n"
                             "    h = w // 2\n"
                             "    m = c.copy()\n"
                             "    m[h:len(c) - h] = median_filter(c, size=w)[h:len(c) - h]\n"
                             "    print(*m)\n";
  const int32_t windows[] = {3, 5, 7, 21};
  const auto expected =
      RunPython(dir, script, {(dir.Path() / "line.raw").string(), "3", "5", "7", "21"});
  ASSERT_EQ(expected.size(), std::size(windows));
  for (size_t k = 0; k < std::size(windows); ++k) {
    // The filter works in place, so each window starts from a fresh copy of the line.
    std::vector<T> filtered = line;
    MedianFilterBuffer1D filter(filtered.data(), static_cast<int32_t>(n), sizeof(T), windows[k]);
    // Prepare has to succeed before Apply is called.
    ASSERT_TRUE(filter.Prepare());
    ASSERT_TRUE(filter.Apply());
    EXPECT_EQ(Widened(filtered.data(), n), expected[k])
        << sizeof(T) << "-byte samples, window " << windows[k];
  }
}

TEST(MedianFilterBuffer1D, EqualsScipyMedianFilterInsideTheLine)
{
  const testimages::TempDir dir;
  // The numpy type must match the width of T, because the raw file carries no type of its own.
  CheckRunningMedian<uint8_t>(dir, "u1");
  CheckRunningMedian<uint16_t>(dir, "<u2");
  CheckRunningMedian<uint32_t>(dir, "<u4");
}

} // namespace
