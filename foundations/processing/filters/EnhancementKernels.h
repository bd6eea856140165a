#pragma once

#include <cstddef>
#include <cstdint>

class BufferTools;
class VXBuffer2D;

// Plane operations from which the modality enhancement kernels are built. Each works on one plane
// given by its first sample, width, height and row stride in bytes, and exists for 8-bit and
// 16-bit samples (and 32-bit where the deep-image kernels need it). Floating results become
// integers by truncation toward zero, after adding 0.5 where a rounded value is wanted.

namespace velor::processing {

// Copies width samples of each of height rows.
bool CopyPlaneRows(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride);
bool CopyPlaneRows(uint16_t* dst, const uint16_t* src, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride);
bool CopyPlaneRows(uint32_t* dst, const uint32_t* src, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride);

// count taps of a Gaussian of standard deviation spread / 100, scaled to sum near 65535. The
// result is the sum of the stored taps (the divisor); 0 for no table or count 0.
uint32_t MakeGaussianTaps(uint32_t spread, int32_t* taps, int32_t count);

// Convolves rows of rowLength samples with the taps (borders reflected, the end sample repeated)
// and writes each result row transposed: successive outputs of one row sampleSkip bytes apart,
// each finished row moving the output rowSkip bytes. nearest rounds the quotient.
void ConvolveRowsTransposed(const uint8_t* src, uint8_t* dst, int32_t rowLength, int32_t rows,
                            int32_t srcStride, int32_t rowSkip, int32_t sampleSkip,
                            const int32_t* taps, int32_t count, uint32_t divisor, bool nearest);
void ConvolveRowsTransposed(const uint16_t* src, uint16_t* dst, int32_t rowLength, int32_t rows,
                            int32_t srcStride, int32_t rowSkip, int32_t sampleSkip,
                            const int32_t* taps, int32_t count, uint32_t divisor, bool nearest);
void ConvolveRowsTransposed(const uint32_t* src, uint32_t* dst, int32_t rowLength, int32_t rows,
                            int32_t srcStride, int32_t rowSkip, int32_t sampleSkip,
                            const int32_t* taps, int32_t count, uint32_t divisor, bool nearest);

// As ConvolveRowsTransposed, storing blur + offset - other; other walks in step with the output
// by its own skips. minOut starts at 2 x offset and maxOut at 0, then follow the stored values.
void ConvolveRowsTransposedMinus(const uint8_t* src, uint8_t* dst, int32_t rowLength, int32_t rows,
                                 int32_t srcStride, int32_t rowSkip, int32_t sampleSkip,
                                 const uint8_t* other, int32_t otherRowSkip,
                                 int32_t otherSampleSkip, const int32_t* taps, int32_t count,
                                 uint32_t divisor, int32_t offset, int32_t& minOut, int32_t& maxOut,
                                 bool nearest);
void ConvolveRowsTransposedMinus(const uint16_t* src, uint16_t* dst, int32_t rowLength,
                                 int32_t rows, int32_t srcStride, int32_t rowSkip,
                                 int32_t sampleSkip, const uint16_t* other, int32_t otherRowSkip,
                                 int32_t otherSampleSkip, const int32_t* taps, int32_t count,
                                 uint32_t divisor, int32_t offset, int32_t& minOut, int32_t& maxOut,
                                 bool nearest);
void ConvolveRowsTransposedMinus(const uint32_t* src, uint32_t* dst, int32_t rowLength,
                                 int32_t rows, int32_t srcStride, int32_t rowSkip,
                                 int32_t sampleSkip, const uint32_t* other, int32_t otherRowSkip,
                                 int32_t otherSampleSkip, const int32_t* taps, int32_t count,
                                 uint32_t divisor, int32_t offset, int32_t& minOut, int32_t& maxOut,
                                 bool nearest);

// Horizontal then vertical convolution with the same taps. work holds the rows filtered along
// the row, kept at the sample width: min(count, height) packed rows of width samples are used.
// src may be dst.
bool SeparableConvolve(const uint8_t* src, uint8_t* dst, uint8_t* work, int32_t width,
                       int32_t height, const int32_t* taps, int32_t count, uint32_t divisor,
                       int32_t srcStride, int32_t dstStride, bool nearest);
bool SeparableConvolve(const uint16_t* src, uint16_t* dst, uint16_t* work, int32_t width,
                       int32_t height, const int32_t* taps, int32_t count, uint32_t divisor,
                       int32_t srcStride, int32_t dstStride, bool nearest);
bool SeparableConvolve(const uint32_t* src, uint32_t* dst, uint32_t* work, int32_t width,
                       int32_t height, const int32_t* taps, int32_t count, uint32_t divisor,
                       int32_t srcStride, int32_t dstStride, bool nearest);

// blurA(src) + offset - blurB(src); blurred receives blurB(src). work as for SeparableConvolve,
// for the longer of the two kernels. src may be dst.
bool DifferenceOfGaussians(const uint8_t* src, uint8_t* dst, uint8_t* blurred, uint8_t* work,
                           int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                           int32_t blurredStride, const int32_t* tapsA, int32_t countA,
                           uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                           uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                           bool nearest);
bool DifferenceOfGaussians(const uint16_t* src, uint16_t* dst, uint16_t* blurred, uint16_t* work,
                           int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                           int32_t blurredStride, const int32_t* tapsA, int32_t countA,
                           uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                           uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                           bool nearest);
bool DifferenceOfGaussians(const uint32_t* src, uint32_t* dst, uint32_t* blurred, uint32_t* work,
                           int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                           int32_t blurredStride, const int32_t* tapsA, int32_t countA,
                           uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                           uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                           bool nearest);

// The same difference of 16-bit samples stored in 32 bits (it reaches 2 x offset), worked in
// 32-bit sums: the values of the 32-bit instance on the same samples when every sample is at
// most offset. false without writing when offset is not a 16-bit sample or divisor x offset +
// rounding start passes 32 bits, where the sums could wrap.
bool DifferenceOfGaussians(const uint16_t* src, uint32_t* dst, uint16_t* blurred, uint16_t* work,
                           int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                           int32_t blurredStride, const int32_t* tapsA, int32_t countA,
                           uint32_t divisorA, const int32_t* tapsB, int32_t countB,
                           uint32_t divisorB, int32_t offset, int32_t& minOut, int32_t& maxOut,
                           bool nearest);

// The two Gaussians of that difference kept apart in 16 bits: blurA into dst (src may be dst),
// blurB into blurred, and the range of blurA + offset - blurB as DifferenceOfGaussians gives it.
// The same conditions and refusal as the 32-bit-result form. Both are made in one sweep of the
// rows: work holds min(countA, height) + min(countB, height) rows of width samples.
bool GaussianPair(const uint16_t* src, uint16_t* dst, uint16_t* blurred, uint16_t* work,
                  int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                  int32_t blurredStride, const int32_t* tapsA, int32_t countA, uint32_t divisorA,
                  const int32_t* tapsB, int32_t countB, uint32_t divisorB, int32_t offset,
                  int32_t& minOut, int32_t& maxOut, bool nearest);

// A plane of 16-bit rows kept in two places of the same stride (bytes): rows below split in
// upper, the others in lower, whose first row is row split.
struct SplitRows
{
  uint16_t* upper = nullptr;
  uint16_t* lower = nullptr;
  int32_t split = 0;
  int32_t stride = 0;

  uint16_t* Row(int32_t y) const
  {
    uint16_t* base = y < split ? upper : lower;
    const int32_t at = y < split ? y : y - split;
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(base) +
                                       static_cast<ptrdiff_t>(at) * stride);
  }
};

// GaussianPair with the wide Gaussian stored into rows kept in two places; the same values.
bool GaussianPair(const uint16_t* src, uint16_t* dst, const SplitRows& blurred, uint16_t* work,
                  int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                  const int32_t* tapsA, int32_t countA, uint32_t divisorA, const int32_t* tapsB,
                  int32_t countB, uint32_t divisorB, int32_t offset, int32_t& minOut,
                  int32_t& maxOut, bool nearest);

// Gaussian smoothing whose radius is where the curve, scaled to maxValue, falls below half a
// level; radius 0 copies.
bool GaussianBlurPlane(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                       int32_t srcStride, int32_t dstStride, int32_t maxValue, uint32_t spread);
bool GaussianBlurPlane(const uint16_t* src, uint16_t* dst, int32_t width, int32_t height,
                       int32_t srcStride, int32_t dstStride, int32_t maxValue, uint32_t spread);

// minuend + offset - GaussianBlurPlane(src), clamped to [0, top], stored in dst as each row of the
// smoothing is made, without a plane of the smoothing. src may be dst; the minuend may not be.
bool GaussianBlurDifferencePlane(const uint8_t* src, uint8_t* dst, const uint8_t* minuend,
                                 int32_t width, int32_t height, int32_t srcStride,
                                 int32_t dstStride, int32_t minuendStride, int32_t maxValue,
                                 uint32_t spread, int32_t offset, int32_t top);
bool GaussianBlurDifferencePlane(const uint16_t* src, uint16_t* dst, const uint16_t* minuend,
                                 int32_t width, int32_t height, int32_t srcStride,
                                 int32_t dstStride, int32_t minuendStride, int32_t maxValue,
                                 uint32_t spread, int32_t offset, int32_t top);

// The rounded mean of each factor x factor block; width and height are the input's.
bool BlockMeanReduce(int32_t width, int32_t height, const uint8_t* src, uint8_t* dst,
                     int32_t srcStride, int32_t dstStride, int32_t factor);
bool BlockMeanReduce(int32_t width, int32_t height, const uint16_t* src, uint16_t* dst,
                     int32_t srcStride, int32_t dstStride, int32_t factor);
bool BlockMeanReduce(int32_t width, int32_t height, const uint32_t* src, uint32_t* dst,
                     int32_t srcStride, int32_t dstStride, int32_t factor);

// Bilinear expansion by an integer factor; width and height are the output's. The part of the
// output that whole source cells do not cover keeps the fallback's samples (when given).
bool BilinearExpand(int32_t factor, const uint8_t* src, uint8_t* dst, const uint8_t* fallback,
                    int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                    int32_t fallbackStride);
bool BilinearExpand(int32_t factor, const uint16_t* src, uint16_t* dst, const uint16_t* fallback,
                    int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                    int32_t fallbackStride);
bool BilinearExpand(int32_t factor, const uint32_t* src, uint32_t* dst, const uint32_t* fallback,
                    int32_t width, int32_t height, int32_t srcStride, int32_t dstStride,
                    int32_t fallbackStride);

// 3 x 3 grey dilation of the interior; the border lines are copied.
bool Dilate3x3(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height, int32_t srcStride,
               int32_t dstStride);
bool Dilate3x3(uint16_t* dst, const uint16_t* src, int32_t width, int32_t height, int32_t srcStride,
               int32_t dstStride);

// Clamps the inside of every (2r + 1)-square to the range of its ring; true when a sample
// changed.
bool RingRangeClamp(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                    int32_t srcStride, int32_t dstStride, int32_t radius);
bool RingRangeClamp(const uint16_t* src, uint16_t* dst, int32_t width, int32_t height,
                    int32_t srcStride, int32_t dstStride, int32_t radius);

// The same clamp centre by centre, each centre clamping its whole inside in turn: the reference
// form of RingRangeClamp, which also serves a plane clamped in place (src and dst overlapping),
// where later rings read samples that earlier centres clamped.
bool RingRangeClampReference(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                             int32_t srcStride, int32_t dstStride, int32_t radius);
bool RingRangeClampReference(const uint16_t* src, uint16_t* dst, int32_t width, int32_t height,
                             int32_t srcStride, int32_t dstStride, int32_t radius);

// code below 1000: one clamp of that radius; 1000 + n: radii 1 .. n in turn, true only when every
// pass changed something.
bool RepeatRingRangeClamp(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                          int32_t srcStride, int32_t dstStride, int32_t code);
bool RepeatRingRangeClamp(const uint16_t* src, uint16_t* dst, int32_t width, int32_t height,
                          int32_t srcStride, int32_t dstStride, int32_t code);

// dst[i] = sum of max(0, offset + src[j]) over the window samples before i, divided by window.
// meanPercent (optional) receives sum(dst) x 100 / count.
bool RunningMean(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t* meanPercent,
                 uint32_t window, int32_t offset);
bool RunningMean(const uint16_t* src, uint16_t* dst, uint32_t count, uint32_t* meanPercent,
                 uint32_t window, int32_t offset);
bool RunningMean(const int32_t* src, int32_t* dst, uint32_t count, uint32_t* meanPercent,
                 uint32_t window, int32_t offset);

// Folds the smallest and largest of count samples into lo and hi (which keep their values for
// count 0).
void FoldRange(const uint16_t* samples, int32_t count, uint16_t& lo, uint16_t& hi);
void FoldRange(const uint32_t* samples, int32_t count, uint32_t& lo, uint32_t& hi);

// x to the power n by repeated squaring; the reciprocal for negative n.
long double IntegerPower(long double x, int32_t n);

// Image-level steps: the plane of the channel, 8- or 16-bit instance by container width. The
// tools are only checked for presence.
bool GaussianBlurStep(BufferTools* tools, uint32_t spread, uint32_t channel, VXBuffer2D* dst,
                      const VXBuffer2D* src);
bool ReduceStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* src);
bool ExpandStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* fallback,
                const VXBuffer2D* small);
bool DilateStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* src);
bool RingClampStep(BufferTools* tools, uint32_t channel, VXBuffer2D* dst, const VXBuffer2D* src);

} // namespace velor::processing
