/*
 * Declares a kind of image-buffer toolset whose operations run over two-dimensional sample planes
 * by calling Intel's image-primitive library. A caller works through the virtual interface of
 * BufferToolsGeneric, so an overridden operation lands here and one left out lands in the
 * inherited body. Planes arrive as raw pointers with a size and separate row strides, and results
 * leave through caller-supplied pointers or references, which leaves the bool return free for
 * status; the mean and counting queries return their value directly. No data members are declared
 * at this level, so an operation's inputs come from its arguments and from whatever the base
 * holds. The free function at the end shares one table of histogram levels across the process.
 */
#pragma once

#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

// The kind backed by the image-primitive library: most operations call its functions through
// the domain bindings; the blends and the combined two-plane minimum and maximum keep the
// packed kernels, and the operations not listed here keep the portable bodies (which still
// reach the library through the instance's own copy, fill and frame operations).
class BufferToolsIPP : public BufferToolsGeneric
{
public:
  // Being explicit, the constructor cannot be picked for an implicit conversion. Without it, a
  // bool, or a pointer that decays to bool, could silently become a toolset when passed to a
  // function that takes one.
  explicit BufferToolsIPP(bool buildTables);
  // The override makes the compiler check that the base destructor is virtual, which is what lets
  // an object of this kind be deleted through a base pointer.
  ~BufferToolsIPP() override;

  const char* Description() override;
  const char* ShortName() override;
  int32_t TypeId() override;
  const char* Linkage() override;
  // This is a member of an instance and not a static query, so an object has to be constructed
  // before the question can be asked. Construction therefore must not depend on the answer being
  // true.
  bool IsAvailable() override;

  // The override keyword demands an exact match with the base, including which parameters are
  // const references and which are plain values. Changing one of them in only one class stops the
  // build instead of quietly adding an unrelated function. Because sizes come in by reference and
  // uint8_t writes may alias other objects, a loop that reads w or h directly may have to reload
  // them after each store; local copies avoid that.
  bool FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  // The library measures row steps in bytes whatever the sample type. An unpadded row of 640
  // samples is a step of 640 for 8-bit data but 1,280 for 16-bit data, so the 8-bit and 16-bit
  // variants cannot share one step calculation.
  bool FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterMin8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterMin16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterMax8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterMax16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  // A window filter needs the unfiltered neighbours of each sample. A direct pass that wrote over
  // its own source would feed already filtered samples into later windows, which is why source and
  // destination are separate planes here, unlike the in-place thresholds.
  bool FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                      const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                       const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterRange8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterRange16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                      const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  // The kernel holds whole numbers, so the divisor is what makes fractional weights possible: nine
  // weights of 1 with a divisor of 9 average a 3 by 3 area. The kernel comes as a bare pointer
  // with kw and kh beside it, so it must hold kw * kh entries.
  bool Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                  const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                  const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss,
                  const int32_t& ds) override;
  bool Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                   const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss,
                   const int32_t& ds) override;
  bool Convolve16s(const int16_t* src, int16_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                   const int32_t& divisor, const int32_t& ax, const int32_t& ay, const int32_t& ss,
                   const int32_t& ds) override;
  // There is no divisor in the float variant, because the weights can be fractions themselves. A
  // kernel carried over from an integer variant has to be divided by its divisor first.
  bool Convolve32f(const float* src, float* dst, const int32_t& w, const int32_t& h,
                   const float* kernel, const int32_t& kw, const int32_t& kh, const int32_t& ax,
                   const int32_t& ay, const int32_t& ss, const int32_t& ds) override;
  // Both sides are arrays of plane pointers, but each side has only one stride, so the planes of
  // one image must share the same row layout. No plane count is passed; the arrays must hold a
  // pointer for each channel.
  bool RgbToYuv(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h,
                const int32_t& ss, const int32_t& ds) override;
  bool YuvToRgb(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h,
                const int32_t& ss, const int32_t& ds) override;
  // The destination is a single plane pointer here, not an array of them, since three channels
  // collapse into one.
  bool RgbToGrey(const uint8_t* const* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                 const int32_t& ss, const int32_t& ds) override;
  bool RgbToHls(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h,
                const int32_t& ss, const int32_t& ds) override;
  bool HlsToRgb(const uint8_t* const* src, uint8_t* const* dst, const int32_t& w, const int32_t& h,
                const int32_t& ss, const int32_t& ds) override;
  // The count is the return value itself, so it must fit in int32_t: at most 2,147,483,647
  // matching samples. The bounds are wider than a sample and can lie outside 0 to 255; narrowing
  // them unchecked would turn 256 into 0.
  int32_t CountInRange8u(const uint8_t* src, const int32_t& w, const int32_t& h, const int32_t& low,
                         const int32_t& high, const int32_t& stride) override;
  float Mean8u(const uint8_t* src, const int32_t& w, const int32_t& h,
               const int32_t& stride) override;
  // A float has 24 significant bits. For means from 32,768 up to 65,535 that leaves steps of
  // 1/256, so finer differences between two bright 16-bit planes are lost in the result.
  float Mean16u(const uint16_t* src, const int32_t& w, const int32_t& h,
                const int32_t& stride) override;
  bool MeanStdDev8u(const uint8_t* src, const int32_t& w, const int32_t& h, float& mean,
                    float& stdDev, const int32_t& stride) override;
  bool MeanStdDev16u(const uint16_t* src, const int32_t& w, const int32_t& h, float& mean,
                     float& stdDev, const int32_t& stride) override;
  // The result goes through a reference because each uint8_t value from 0 to 255 is a legitimate
  // minimum, leaving none to signal failure. Check the return value before using out.
  bool Min8u(const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& out,
             const int32_t& stride) override;
  bool Min16u(const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& out,
              const int32_t& stride) override;
  // Comparisons with NaN are false in both directions, so float data containing NaN has no
  // well-defined minimum or maximum, a case the integer variants cannot meet.
  bool Min32f(const float* src, const int32_t& w, const int32_t& h, float& out,
              const int32_t& stride) override;
  bool Max8u(const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& out,
             const int32_t& stride) override;
  bool Max16u(const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& out,
              const int32_t& stride) override;
  bool Max32f(const float* src, const int32_t& w, const int32_t& h, float& out,
              const int32_t& stride) override;
  // The two outputs must be different variables; passing one for both would leave only whichever
  // was written last.
  bool MinMax8u(const uint8_t* src, const int32_t& w, const int32_t& h, uint8_t& min, uint8_t& max,
                const int32_t& stride) override;
  bool MinMax16u(const uint16_t* src, const int32_t& w, const int32_t& h, uint16_t& min,
                 uint16_t& max, const int32_t& stride) override;
  bool MinMax32f(const float* src, const int32_t& w, const int32_t& h, float& min, float& max,
                 const int32_t& stride) override;
  // The hist array belongs to the caller and needs room for bins counters. Bins described by
  // boundary levels need one more level than there are bins: 256 bins, one for each 8-bit value,
  // take levels 0 to 256.
  bool Histogram8u(const uint8_t* src, const int32_t& w, const int32_t& h, const int32_t& stride,
                   int32_t* hist, int32_t bins) override;
  bool Histogram16u(const uint16_t* src, const int32_t& w, const int32_t& h, const int32_t& stride,
                    int32_t* hist, int32_t bins) override;
  // The list macro takes another macro's name and applies it to its entries, so the blend
  // declarations follow the shared list and are not typed out here. A blend added to that list
  // also needs a definition for this class. No semicolon follows the line, so the expansion has to
  // end its own declarations.
  VX_PACKED_BLENDS(VX_DECLARE_PACKED_BLEND)
  bool Set8u(uint8_t* dst, const int32_t& w, const int32_t& h, const uint8_t& value,
             const int32_t& stride) override;
  bool Set16u(uint16_t* dst, const int32_t& w, const int32_t& h, const uint16_t& value,
              const int32_t& stride) override;
  // Copy, fill and frame operations are also reached from inherited bodies through virtual calls
  // on the same object. A change in their behaviour therefore shows up in operations that this
  // class does not override.
  bool Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
              const int32_t& ss, const int32_t& ds) override;
  bool Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
               const int32_t& ss, const int32_t& ds) override;
  bool CopyBorder8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& left, const int32_t& right, const int32_t& top,
                    const int32_t& bottom, const int32_t& ss, const int32_t& ds) override;
  bool CopyBorder16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& left, const int32_t& right, const int32_t& top,
                     const int32_t& bottom, const int32_t& ss, const int32_t& ds) override;
  // Only one buffer and one stride are passed, so the frame is written into the plane itself,
  // whereas the copying variant above reads from one plane and writes to another.
  bool SetBorder8u(uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& left,
                   const int32_t& right, const int32_t& top, const int32_t& bottom,
                   const uint8_t& value, const int32_t& stride) override;
  bool SetBorder16u(uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& left,
                    const int32_t& right, const int32_t& top, const int32_t& bottom,
                    const uint16_t& value, const int32_t& stride) override;
  // Source and destination have their own sizes and strides, and each stride has to suit its own
  // side: enlarging 320 samples to 640 needs destination rows of at least 640. The two bounds have
  // the sample type, so they cannot lie outside its range.
  bool Resize8u(const uint8_t* src, uint8_t* dst, const int32_t& sw, const int32_t& sh,
                const int32_t& dw, const int32_t& dh, const int32_t& interpolation,
                const int32_t& ss, const int32_t& ds, const uint8_t& low,
                const uint8_t& high) override;
  bool Resize16u(const uint16_t* src, uint16_t* dst, const int32_t& sw, const int32_t& sh,
                 const int32_t& dw, const int32_t& dh, const int32_t& interpolation,
                 const int32_t& ss, const int32_t& ds, const uint16_t& low,
                 const uint16_t& high) override;
  // Limits and replacement values are int32_t although samples are 8-bit, so a caller can pass
  // values no sample can reach, such as -1 or 256. Narrowed to uint8_t these become 255 and 0,
  // which would reverse their meaning, so the range has to be settled before any narrowing.
  bool Threshold8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   int32_t low, int32_t high, int32_t lowValue, int32_t highValue,
                   const int32_t& ss, const int32_t& ds) override;
  bool Threshold16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                    int32_t low, int32_t high, int32_t lowValue, int32_t highValue,
                    const int32_t& ss, const int32_t& ds) override;
  bool Threshold32f(const float* src, float* dst, const int32_t& w, const int32_t& h, float low,
                    float high, float lowValue, float highValue, const int32_t& ss,
                    const int32_t& ds) override;
  // With one pointer and one stride the input is overwritten; a caller that still needs the
  // original samples must use the two-plane form.
  bool ThresholdInPlace8u(uint8_t* srcDst, const int32_t& w, const int32_t& h, int32_t low,
                          int32_t high, int32_t lowValue, int32_t highValue,
                          const int32_t& stride) override;
  bool ThresholdInPlace16u(uint16_t* srcDst, const int32_t& w, const int32_t& h, int32_t low,
                           int32_t high, int32_t lowValue, int32_t highValue,
                           const int32_t& stride) override;
  bool ThresholdInPlace32f(float* srcDst, const int32_t& w, const int32_t& h, float low, float high,
                           float lowValue, float highValue, const int32_t& stride) override;
  bool Convert8u16u(const uint8_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& ss, const int32_t& ds) override;
  // Widening from 8 to 16 bits can represent each source value, but this direction cannot: 300 has
  // no 8-bit equal. A round trip that starts from arbitrary 16-bit data therefore cannot be
  // lossless.
  bool Convert16u8u(const uint16_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& ss, const int32_t& ds) override;
  // Both types are 8 bits wide but cover different ranges, 0 to 255 against -128 to 127, so a
  // sample of 200 cannot keep its numeric value.
  bool Convert8u8s(const uint8_t* src, int8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& ss, const int32_t& ds) override;
  bool Convert8s8u(const int8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& ss, const int32_t& ds) override;
  bool Convert16u16s(const uint16_t* src, int16_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& ss, const int32_t& ds) override;
  bool Convert16s16u(const int16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& ss, const int32_t& ds) override;
  bool Convert8u32f(const uint8_t* src, float* dst, const int32_t& w, const int32_t& h,
                    const int32_t& ss, const int32_t& ds) override;
  // A float represents whole numbers exactly up to 16,777,216, so each 16-bit sample has an exact
  // float equal.
  bool Convert16u32f(const uint16_t* src, float* dst, const int32_t& w, const int32_t& h,
                     const int32_t& ss, const int32_t& ds) override;
  bool Convert16s32f(const int16_t* src, float* dst, const int32_t& w, const int32_t& h,
                     const int32_t& ss, const int32_t& ds) override;
  // Float samples may be fractional, negative or above 255, and in C++ a plain cast of an
  // out-of-range float to an integer type is undefined. Range handling must come before such a
  // cast.
  bool Convert32f8u(const float* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& ss, const int32_t& ds) override;
  bool Convert32f16u(const float* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& ss, const int32_t& ds) override;
  bool Convert32f16s(const float* src, int16_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& ss, const int32_t& ds) override;
  bool Max2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w,
                     const int32_t& h, const int32_t& as, const int32_t& bs,
                     const int32_t& ds) override;
  bool Max2Buffers16u(const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w,
                      const int32_t& h, const int32_t& as, const int32_t& bs,
                      const int32_t& ds) override;
  bool Min2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w,
                     const int32_t& h, const int32_t& as, const int32_t& bs,
                     const int32_t& ds) override;
  bool Min2Buffers16u(const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w,
                      const int32_t& h, const int32_t& as, const int32_t& bs,
                      const int32_t& ds) override;
  // The two results go to separate planes with separate strides. They must not overlap, or one
  // result would overwrite the other.
  bool MinMax2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* minDst, uint8_t* maxDst,
                        const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs,
                        const int32_t& minStride, const int32_t& maxStride) override;
  // A quarter turn swaps the sides: a 640 by 480 plane becomes 480 by 640. Only one size is
  // passed, so the caller must choose each stride for the row length on its own side of the turn.
  bool Rotate8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                const int32_t& turns, const int32_t& ss, const int32_t& ds) override;
  bool Rotate16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                 const int32_t& turns, const int32_t& ss, const int32_t& ds) override;
  bool Mirror8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                const int32_t& axis, const int32_t& ss, const int32_t& ds) override;
  bool Mirror16u(const uint16_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                 const int32_t& axis, const int32_t& ss, const int32_t& ds) override;
  bool Add32f(const float* a, const float* b, float* dst, const int32_t& w, const int32_t& h,
              const int32_t& as, const int32_t& bs, const int32_t& ds) override;
  // The constant is signed and wider than a sample, so it can also darken. The library's 8-bit
  // constants are unsigned, so a negative value cannot be handed over as it is: -5 narrowed to
  // uint8_t is 251.
  bool AddConst8u(const uint8_t* src, uint8_t* dst, const int32_t& value, const int32_t& w,
                  const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  bool AddConst16u(const uint16_t* src, uint16_t* dst, const int32_t& value, const int32_t& w,
                   const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  bool AddConst32f(const float* src, float* dst, const float& value, const int32_t& w,
                   const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  // An absolute difference of two samples always fits the sample type: 10 and 200 give 190. Plain
  // 8-bit wraparound subtraction would give 66 instead, so the order of the operands matters to
  // any hand-written replacement.
  bool AbsDiff8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w,
                 const int32_t& h, const int32_t& as, const int32_t& bs,
                 const int32_t& ds) override;
  bool AbsDiff16u(const uint16_t* a, const uint16_t* b, uint16_t* dst, const int32_t& w,
                  const int32_t& h, const int32_t& as, const int32_t& bs,
                  const int32_t& ds) override;
  bool MulConst8u(const uint8_t* src, uint8_t* dst, int32_t value, int32_t shift, const int32_t& w,
                  const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  bool MulConst16u(const uint16_t* src, uint16_t* dst, int32_t value, int32_t shift,
                   const int32_t& w, const int32_t& h, const int32_t& ss,
                   const int32_t& ds) override;
  // Two 8-bit samples multiply to as much as 255 * 255 = 65,025, far beyond the destination type.
  // The shift scales the product: dividing by 2 to the power 8 brings that maximum to 254.
  bool Mul8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t shift, const int32_t& w,
             const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds) override;
  // The largest product here is 4,294,836,225, which fits uint32_t but not int32_t. Since uint16_t
  // operands promote to int where int is 32 bits, scalar code must widen them to an unsigned or
  // 64-bit type before multiplying.
  bool Mul16u(const uint16_t* a, const uint16_t* b, uint16_t* dst, int32_t shift, const int32_t& w,
              const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds) override;
  bool Mul16s(const int16_t* a, const int16_t* b, int16_t* dst, int32_t shift, const int32_t& w,
              const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds) override;
  bool MulConst32f(const float* src, float* dst, const float& value, const int32_t& w,
                   const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  bool Mul32f(const float* a, const float* b, float* dst, const int32_t& w, const int32_t& h,
              const int32_t& as, const int32_t& bs, const int32_t& ds) override;
  // XOR with 255 inverts an 8-bit sample, turning 10 into 245, and a second pass restores it. The
  // 16-bit variant needs 65,535 for the same effect, as 255 would flip only the low byte.
  bool XorConst8u(const uint8_t* src, uint8_t* dst, const uint8_t& value, const int32_t& w,
                  const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  bool XorConst16u(const uint16_t* src, uint16_t* dst, const uint16_t& value, const int32_t& w,
                   const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  // The samples serve as indices, so a table covers the full 8-bit range only with 256 entries.
  // With fewer, samples equal to or above entries have no slot of their own.
  bool Lut8u(const uint8_t* src, uint8_t* dst, const uint8_t* table, int32_t entries,
             const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds) override;
  // Full coverage takes 65,536 entries at this depth, which is 131,072 bytes of table.
  bool Lut16u(const uint16_t* src, uint16_t* dst, const uint16_t* table, int32_t entries,
              const int32_t& w, const int32_t& h, const int32_t& ss, const int32_t& ds) override;
};

namespace velor::imaging {

// The process-wide levels table: level k is sample value k, for k = 0 .. 65,536.
const int32_t* IppSharedLevels();

} // namespace velor::imaging
