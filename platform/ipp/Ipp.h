#pragma once

// The image-primitive library behind the IPP kernel instance: the functions the kernel binding
// calls, with C linkage, the library's own names, argument orders and documented results.
// Every function returns a status: 0 is success, negative values are errors.
// Results are deterministic: the same on every processor, whichever vector path runs.

#include <cstdint>

extern "C" {

typedef uint8_t Ipp8u;
typedef int8_t Ipp8s;
typedef uint16_t Ipp16u;
typedef int16_t Ipp16s;
typedef int32_t Ipp32s;
typedef float Ipp32f;
typedef double Ipp64f;

// A fixed-width integer rather than an enum type, so its size at the call boundary does not depend
// on the compiler.
typedef int32_t IppStatus;

// Every value is written out and the list is not in numeric order (-13 stands last), so an entry's
// position means nothing.
enum
{
  ippStsNoErr = 0,
  ippStsBadArgErr = -5,
  ippStsSizeErr = -6,
  ippStsRangeErr = -7,
  ippStsNullPtrErr = -8,
  ippStsMemAllocErr = -9,
  ippStsStepErr = -14,
  ippStsInterpolationErr = -22,
  ippStsResizeFactorErr = -23,
  ippStsMaskSizeErr = -33,
  ippStsAnchorErr = -34,
  ippStsDivisorErr = -51,
  ippStsRectErr = -57,
  ippStsLUTNofLevelsErr = -106,
  ippStsThresholdErr = -157,
  ippStsScaleRangeErr = -13,
};

// Counts samples, not bytes: a width of 300 spans 300 bytes in an 8-bit plane and 1200 in a float
// plane. It also gives the extent of kernels and masks.
typedef struct
{
  int32_t width;
  int32_t height;
} IppiSize;

// The corner is followed by an extent, not by a second corner: x = 2 with width = 3 covers columns
// 2, 3 and 4.
typedef struct
{
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} IppiRect;

// Places the anchor cell inside a kernel or mask, counted from that kernel's own first column and
// row.
typedef struct
{
  int32_t x;
  int32_t y;
} IppiPoint;

// Used by the float-to-integer conversions. For 3.5, ippRndZero gives 3 and ippRndNear gives 4;
// for 2.5 both give 2, since the tie goes to the even neighbour.
typedef enum
{
  ippRndZero = 0,
  ippRndNear = 1,
  ippRndFinancial = 2,
} IppRoundMode;

// Names the axis the picture is mirrored about, not the direction in which samples move: a row "a
// b c" becomes "c b a" with ippAxsVertical.
typedef enum
{
  ippAxsHorizontal = 0,
  ippAxsVertical = 1,
  ippAxsBoth = 2,
} IppiAxis;

// The functions take the mode as a plain int32_t, so the compiler accepts other integers too. Per
// axis, nearest neighbour uses one source sample, linear two and cubic four.
enum
{
  IPPI_INTER_NN = 1,
  IPPI_INTER_LINEAR = 2,
  IPPI_INTER_CUBIC = 4,
};

// Field order and types are part of the binary layout. With 8-byte pointers the four integers and
// targetCpu fill 20 bytes, so Name starts at offset 24 after four bytes of padding.
typedef struct
{
  int32_t major;
  int32_t minor;
  int32_t majorBuild;
  int32_t build;
  char targetCpu[4];
  const char* Name;
  const char* Version;
  const char* BuildDate;
} IppLibraryVersion;

// Processor dispatch: picks the vector path once; later calls are cheap.
IppStatus ippStaticInit(void);

// One query per library domain: images, JPEG, computer vision, colour conversion and signals. Each
// returns a pointer to const data that the caller reads but does not free.
const IppLibraryVersion* ippiGetLibVersion(void);
const IppLibraryVersion* ippjGetLibVersion(void);
const IppLibraryVersion* ippcvGetLibVersion(void);
const IppLibraryVersion* ippccGetLibVersion(void);
const IppLibraryVersion* ippsGetLibVersion(void);

// Memory aligned for the vector paths; ippsFree accepts null.
Ipp8u* ippsMalloc_8u(int32_t len);
// Takes only blocks from ippsMalloc_8u. Such a block must not go to free() either, because an
// aligned address need not be the one the underlying allocator returned.
void ippsFree(void* ptr);

// Fill and copy.
IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* pDst, int32_t dstStep, IppiSize roiSize);
// Writes only the region's samples in each row. With a width of 300 and a step of 608, the last 8
// bytes of every row keep their contents.
IppStatus ippiSet_16u_C1R(Ipp16u value, Ipp16u* pDst, int32_t dstStep, IppiSize roiSize);
// The two steps are independent, so a copy can also remove padding: a plane 5 wide with srcStep 8
// becomes packed with dstStep 5.
IppStatus ippiCopy_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                          IppiSize roiSize);
IppStatus ippiCopy_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                           IppiSize roiSize);
// To copy a part, advance the pointer to its first sample. Column 10 of row 2 in a float plane
// with step 1024 lies 2 * 1024 + 10 * 4 = 2088 bytes in.
IppStatus ippiCopy_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                           IppiSize roiSize);

// Sample type conversions: widening is exact, narrowing saturates; float to integer rounds as
// asked (ippRndNear: to nearest, ties to even) and saturates, not-a-number giving the lowest value.
IppStatus ippiConvert_8u16u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize roiSize);
// Values are clipped, not scaled: 300 and 4095 both become 255. Deeper data must be scaled down
// first to keep its contrast.
IppStatus ippiConvert_16u8u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                IppiSize roiSize);
IppStatus ippiConvert_8u32f_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                                IppiSize roiSize);
// With ippRndNear, 254.5 becomes 254, 255.7 becomes 255 and -3 becomes 0. Not-a-number also
// becomes 0.
IppStatus ippiConvert_32f8u_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                IppiSize roiSize, IppRoundMode roundMode);
IppStatus ippiConvert_16u32f_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                                 IppiSize roiSize);
// A sample of 70000 becomes 65535 and a negative one 0, so signed intermediate results lose their
// negative half here.
IppStatus ippiConvert_32f16u_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                 IppiSize roiSize, IppRoundMode roundMode);
// The destination needs four bytes per sample, so a row of 300 asks for a dstStep of at least
// 1200.
IppStatus ippiConvert_8u32s_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp32s* pDst, int32_t dstStep,
                                IppiSize roiSize);
IppStatus ippiConvert_16u32s_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp32s* pDst, int32_t dstStep,
                                 IppiSize roiSize);
// A float holds every 16-bit integer exactly, so converting there and back without arithmetic
// changes nothing.
IppStatus ippiConvert_16s32f_C1R(const Ipp16s* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                                 IppiSize roiSize);
// Not-a-number turns into -32768 here, the lowest value of this type, and not into 0 as in the
// unsigned forms.
IppStatus ippiConvert_32f16s_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp16s* pDst, int32_t dstStep,
                                 IppiSize roiSize, IppRoundMode roundMode);

// Arithmetic. The Sfs forms scale the exact integer result by 2^-scaleFactor, rounding to
// nearest with ties to even, and saturate to the sample type.
IppStatus ippiAdd_32f_C1R(const Ipp32f* pSrc1, int32_t src1Step, const Ipp32f* pSrc2,
                          int32_t src2Step, Ipp32f* pDst, int32_t dstStep, IppiSize roiSize);
// Adds pSrc into pSrcDst, which lets repeated calls sum several planes. Float forms take no scale
// factor.
IppStatus ippiAdd_32f_C1IR(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pSrcDst, int32_t srcDstStep,
                           IppiSize roiSize);
// For 200 + 100 = 300, a scaleFactor of 0 saturates to 255, while 1 halves the exact sum to 150.
// Scaling comes before saturation, so the sum is not cut first.
IppStatus ippiAddC_8u_C1RSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                             int32_t dstStep, IppiSize roiSize, int32_t scaleFactor);
// In the in-place forms the constant comes first and a single pointer and step serve for both
// reading and writing.
IppStatus ippiAddC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                              int32_t scaleFactor);
IppStatus ippiAddC_16u_C1RSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                              int32_t dstStep, IppiSize roiSize, int32_t scaleFactor);
IppStatus ippiAddC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                               int32_t scaleFactor);
// There is no float form of SubC in this header; adding a negative value does the same.
IppStatus ippiAddC_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f value, Ipp32f* pDst,
                           int32_t dstStep, IppiSize roiSize);
IppStatus ippiAddC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int32_t srcDstStep, IppiSize roiSize);
// pSrcDst = pSrcDst - pSrc.
IppStatus ippiSub_8u_C1IRSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst, int32_t srcDstStep,
                             IppiSize roiSize, int32_t scaleFactor);
// The order of operands matters: with 10 in pSrc and 4 in pSrcDst the difference is -6, which
// saturates to 0.
IppStatus ippiSub_16u_C1IRSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor);
// Computes sample minus value. With a scaleFactor of 1, 15 - 10 = 5 becomes 2.5 and is rounded to
// the even 2; 10 - 20 ends at 0.
IppStatus ippiSubC_8u_C1RSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                             int32_t dstStep, IppiSize roiSize, int32_t scaleFactor);
IppStatus ippiSubC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                              int32_t scaleFactor);
IppStatus ippiSubC_16u_C1RSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                              int32_t dstStep, IppiSize roiSize, int32_t scaleFactor);
IppStatus ippiSubC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                               int32_t scaleFactor);
// Fractions are expressed through the scale: a value of 3 with scaleFactor 2 multiplies by 0.75,
// so 200 gives 600 / 4 = 150.
IppStatus ippiMulC_8u_C1RSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                             int32_t dstStep, IppiSize roiSize, int32_t scaleFactor);
IppStatus ippiMulC_8u_C1IRSfs(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                              int32_t scaleFactor);
// The product may exceed 16 bits before scaling: 5000 * 16 = 80000 saturates to 65535 with
// scaleFactor 0, but returns to 5000 with 4.
IppStatus ippiMulC_16u_C1RSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                              int32_t dstStep, IppiSize roiSize, int32_t scaleFactor);
IppStatus ippiMulC_16u_C1IRSfs(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                               int32_t scaleFactor);
IppStatus ippiMulC_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f value, Ipp32f* pDst,
                           int32_t dstStep, IppiSize roiSize);
IppStatus ippiMulC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int32_t srcDstStep, IppiSize roiSize);
// With scaleFactor 8 a mask value of 255 is slightly less than one: 200 * 255 / 256 = 199.2,
// stored as 199.
IppStatus ippiMul_8u_C1RSfs(const Ipp8u* pSrc1, int32_t src1Step, const Ipp8u* pSrc2,
                            int32_t src2Step, Ipp8u* pDst, int32_t dstStep, IppiSize roiSize,
                            int32_t scaleFactor);
IppStatus ippiMul_8u_C1IRSfs(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst, int32_t srcDstStep,
                             IppiSize roiSize, int32_t scaleFactor);
// Signed results saturate at both ends: -300 * 200 = -60000 is stored as -32768, or as -30000 with
// scaleFactor 1.
IppStatus ippiMul_16s_C1RSfs(const Ipp16s* pSrc1, int32_t src1Step, const Ipp16s* pSrc2,
                             int32_t src2Step, Ipp16s* pDst, int32_t dstStep, IppiSize roiSize,
                             int32_t scaleFactor);
IppStatus ippiMul_16s_C1IRSfs(const Ipp16s* pSrc, int32_t srcStep, Ipp16s* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor);
// The largest product, 65535 * 65535 = 4294836225, does not fit a signed 32-bit integer. With
// scaleFactor 16 it comes back as 65534.
IppStatus ippiMul_16u_C1RSfs(const Ipp16u* pSrc1, int32_t src1Step, const Ipp16u* pSrc2,
                             int32_t src2Step, Ipp16u* pDst, int32_t dstStep, IppiSize roiSize,
                             int32_t scaleFactor);
IppStatus ippiMul_16u_C1IRSfs(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                              int32_t srcDstStep, IppiSize roiSize, int32_t scaleFactor);
IppStatus ippiMul_32f_C1R(const Ipp32f* pSrc1, int32_t src1Step, const Ipp32f* pSrc2,
                          int32_t src2Step, Ipp32f* pDst, int32_t dstStep, IppiSize roiSize);
IppStatus ippiMul_32f_C1IR(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pSrcDst, int32_t srcDstStep,
                           IppiSize roiSize);
// A value of 255 inverts the plane: 100 becomes 155. Applying the same value twice restores the
// samples.
IppStatus ippiXorC_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u value, Ipp8u* pDst,
                          int32_t dstStep, IppiSize roiSize);
IppStatus ippiXorC_8u_C1IR(Ipp8u value, Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize);
// To invert 12-bit data use 4095, not 65535: 100 becomes 3995 and the result stays within 12 bits.
IppStatus ippiXorC_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u value, Ipp16u* pDst,
                           int32_t dstStep, IppiSize roiSize);
IppStatus ippiXorC_16u_C1IR(Ipp16u value, Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize);
// The order of the sources does not matter: 10 and 14 give 4 either way, where an unsigned
// subtraction would saturate to 0 for one order.
IppStatus ippiAbsDiff_8u_C1R(const Ipp8u* pSrc1, int32_t src1Step, const Ipp8u* pSrc2,
                             int32_t src2Step, Ipp8u* pDst, int32_t dstStep, IppiSize roiSize);
IppStatus ippiAbsDiff_16u_C1R(const Ipp16u* pSrc1, int32_t src1Step, const Ipp16u* pSrc2,
                              int32_t src2Step, Ipp16u* pDst, int32_t dstStep, IppiSize roiSize);

// Look-up. ippiLUT: a sample v with pLevels[k] <= v < pLevels[k + 1] becomes pValues[k];
// samples outside [pLevels[0], pLevels[nLevels - 1]) are left as they are. ippiLUTPalette:
// the low nBitSize bits of a sample index the table.
IppStatus ippiLUT_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                         IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                         int32_t nLevels);
// Levels {0, 100, 200} with values {10, 20} turn 99 into 10 and 100 into 20, and leave 200 alone.
// Here nLevels is 3, one more than the number of values used. Mapping sample 255 as well needs a
// last level of 256, which the 32-bit level type can hold.
IppStatus ippiLUT_8u_C1IR(Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                          const Ipp32s* pValues, const Ipp32s* pLevels, int32_t nLevels);
IppStatus ippiLUT_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                          IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                          int32_t nLevels);
IppStatus ippiLUT_16u_C1IR(Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                           const Ipp32s* pValues, const Ipp32s* pLevels, int32_t nLevels);
// The table holds 2^nBitSize entries, so 8 bits need 256 of them.
IppStatus ippiLUTPalette_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                IppiSize roiSize, const Ipp8u* pTable, int32_t nBitSize);
// Higher bits are ignored rather than clipped: with nBitSize 12, sample 4100 reads entry 4 of the
// 4096.
IppStatus ippiLUTPalette_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                 IppiSize roiSize, const Ipp16u* pTable, int32_t nBitSize);

// Thresholds: v < thresholdLT gives valueLT, v > thresholdGT gives valueGT, else v.
IppStatus ippiThreshold_LTValGTVal_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst,
                                          int32_t dstStep, IppiSize roiSize, Ipp8u thresholdLT,
                                          Ipp8u valueLT, Ipp8u thresholdGT, Ipp8u valueGT);
// Both comparisons are strict. With limits 50 and 200, samples 50 and 200 themselves stay as they
// are.
IppStatus ippiThreshold_LTValGTVal_8u_C1IR(Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                                           Ipp8u thresholdLT, Ipp8u valueLT, Ipp8u thresholdGT,
                                           Ipp8u valueGT);
// Passing each threshold as its own replacement value clamps the plane: 100, 100, 3000, 3000 turns
// 40 into 100 and 3500 into 3000.
IppStatus ippiThreshold_LTValGTVal_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst,
                                           int32_t dstStep, IppiSize roiSize, Ipp16u thresholdLT,
                                           Ipp16u valueLT, Ipp16u thresholdGT, Ipp16u valueGT);
IppStatus ippiThreshold_LTValGTVal_16u_C1IR(Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                                            Ipp16u thresholdLT, Ipp16u valueLT, Ipp16u thresholdGT,
                                            Ipp16u valueGT);
IppStatus ippiThreshold_LTValGTVal_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pDst,
                                           int32_t dstStep, IppiSize roiSize, Ipp32f thresholdLT,
                                           Ipp32f valueLT, Ipp32f thresholdGT, Ipp32f valueGT);
IppStatus ippiThreshold_LTValGTVal_32f_C1IR(Ipp32f* pSrcDst, int32_t srcDstStep, IppiSize roiSize,
                                            Ipp32f thresholdLT, Ipp32f valueLT, Ipp32f thresholdGT,
                                            Ipp32f valueGT);

// Convolution: dst(x, y) = sum of pKernel[j][i] * src(x + anchor.x - i, y + anchor.y - j)
// (the kernel applied rotated by a half turn), divided by divisor with truncation toward zero
// and saturated. The source must hold the kernel's reach around the destination region.
IppStatus ippiFilter_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                            IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                            IppiPoint anchor, int32_t divisor);
// Because of the half turn, a 3 x 1 kernel {1, 0, 0} with anchor.x = 1 picks src(x + 1), the right
// neighbour. Signed output keeps negative sums: -7 with divisor 2 gives -3.
IppStatus ippiFilter_16s_C1R(const Ipp16s* pSrc, int32_t srcStep, Ipp16s* pDst, int32_t dstStep,
                             IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                             IppiPoint anchor, int32_t divisor);
// Negative sums saturate to 0 in this form, so a difference kernel keeps only its positive
// responses.
IppStatus ippiFilter_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                             IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                             IppiPoint anchor, int32_t divisor);
// There is no divisor, so the coefficients must already carry their normalisation. With a 3 x 3
// kernel anchored at (1, 1), one row and one column on every side of the region are read.
IppStatus ippiFilter_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, Ipp32f* pDst, int32_t dstStep,
                             IppiSize dstRoiSize, const Ipp32f* pKernel, IppiSize kernelSize,
                             IppiPoint anchor);

// Rank and box filters over the mask placed by its anchor: dst(x, y) covers src columns
// x - anchor.x .. x - anchor.x + mask.width - 1 (rows likewise). The box mean truncates.
IppStatus ippiFilterMin_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
// A mask 3 wide with anchor.x = 1 covers columns x - 1 to x + 1; with anchor.x = 0 it covers x to
// x + 2. These neighbours must be readable at the region's edges.
IppStatus ippiFilterMin_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
IppStatus ippiFilterMax_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
IppStatus ippiFilterMax_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
// Truncation biases the mean downwards: nine samples with a sum of 17 give 1, not 2.
IppStatus ippiFilterBox_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
IppStatus ippiFilterBox_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
// A lone outlier disappears: eight samples of 10 and one of 255 give 10, where the box mean gives
// 335 / 9, truncated to 37.
IppStatus ippiFilterMedian_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                                  IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
IppStatus ippiFilterMedian_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst,
                                   int32_t dstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                   IppiPoint anchor);

// Statistics.
IppStatus ippiCountInRange_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize,
                                  int32_t* counts, Ipp8u lowerBound, Ipp8u upperBound);
// The mean is a double and keeps its fraction: samples 10 and 11 give 10.5.
IppStatus ippiMean_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp64f* pMean);
IppStatus ippiMean_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp64f* pMean);
// Standard deviation of the population (divided by the sample count).
IppStatus ippiMean_StdDev_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize,
                                 Ipp64f* pMean, Ipp64f* pStdDev);
// Samples 2 and 4 give a mean of 3 and a deviation of 1; dividing by the count less one would give
// 1.41.
IppStatus ippiMean_StdDev_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize,
                                  Ipp64f* pMean, Ipp64f* pStdDev);
// The minimum arrives through pMin and the return value is only the status, so check the status
// before using the result.
IppStatus ippiMin_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp8u* pMin);
IppStatus ippiMin_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp16u* pMin);
IppStatus ippiMin_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, IppiSize roiSize, Ipp32f* pMin);
IppStatus ippiMax_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp8u* pMax);
IppStatus ippiMax_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp16u* pMax);
IppStatus ippiMax_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, IppiSize roiSize, Ipp32f* pMax);
// On a uniform plane both results are equal, so a caller that stretches contrast by max - min has
// to handle a zero range.
IppStatus ippiMinMax_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp8u* pMin,
                            Ipp8u* pMax);
IppStatus ippiMinMax_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize, Ipp16u* pMin,
                             Ipp16u* pMax);
IppStatus ippiMinMax_32f_C1R(const Ipp32f* pSrc, int32_t srcStep, IppiSize roiSize, Ipp32f* pMin,
                             Ipp32f* pMax);
// pHist[k] counts samples with pLevels[k] <= v < pLevels[k + 1], k < nLevels - 1.
IppStatus ippiHistogramRange_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, const Ipp32s* pLevels, int32_t nLevels);
// The caller provides nLevels - 1 counters. Levels {0, 256, 65536} fill two of them; a last level
// of 65535 would leave the brightest sample uncounted.
IppStatus ippiHistogramRange_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32s* pLevels, int32_t nLevels);

// Every-sample minimum and maximum into the second plane.
IppStatus ippiMinEvery_8u_C1IR(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst,
                               int32_t srcDstStep, IppiSize roiSize);
// Keeps the larger sample of each pair in pSrcDst, so calling it once per image builds the maximum
// over a series.
IppStatus ippiMaxEvery_8u_C1IR(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pSrcDst,
                               int32_t srcDstStep, IppiSize roiSize);
IppStatus ippiMinEvery_16u_C1IR(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                                int32_t srcDstStep, IppiSize roiSize);
IppStatus ippiMaxEvery_16u_C1IR(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pSrcDst,
                                int32_t srcDstStep, IppiSize roiSize);

// Resampling with pixel-centre geometry: destination sample (x, y) maps to source position
// ((x + 0.5 - xShift) / xFactor - 0.5, (y + 0.5 - yShift) / yFactor - 0.5); samples outside the
// source ROI repeat its edge. Cubic is the cubic convolution with a = -0.5.
IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int32_t nChannel,
                               int32_t interpolation, int32_t* pSize);
// The work buffer's size comes from ippiResizeGetBufSize, asked with the same regions and
// interpolation. Enlarging by 2 without a shift maps column 0 to 0.5 / 2 - 0.5 = -0.25 and column
// 1 to 0.25; the repeated edge serves the first.
IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int32_t srcStep,
                                    IppiRect srcROI, Ipp8u* pDst, int32_t dstStep, IppiRect dstROI,
                                    double xFactor, double yFactor, double xShift, double yShift,
                                    int32_t interpolation, Ipp8u* pBuffer);
// Shrinking by 0.5 maps column 0 to 0.5, midway between two source samples. At 0.25 the columns
// land on 1.5 and 5.5, so linear interpolation reads columns 1, 2, 5 and 6 and skips those
// between.
IppStatus ippiResizeSqrPixel_16u_C1R(const Ipp16u* pSrc, IppiSize srcSize, int32_t srcStep,
                                     IppiRect srcROI, Ipp16u* pDst, int32_t dstStep,
                                     IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                     double yShift, int32_t interpolation, Ipp8u* pBuffer);

// Mirror: ippAxsHorizontal flips top and bottom, ippAxsVertical left and right.
IppStatus ippiMirror_8u_C1R(const Ipp8u* pSrc, int32_t srcStep, Ipp8u* pDst, int32_t dstStep,
                            IppiSize roiSize, IppiAxis flip);
// Mirroring twice about the same axis restores the plane. ippAxsBoth equals a half turn.
IppStatus ippiMirror_8u_C1IR(Ipp8u* pSrcDst, int32_t srcDstStep, IppiSize roiSize, IppiAxis flip);
IppStatus ippiMirror_16u_C1R(const Ipp16u* pSrc, int32_t srcStep, Ipp16u* pDst, int32_t dstStep,
                             IppiSize roiSize, IppiAxis flip);
IppStatus ippiMirror_16u_C1IR(Ipp16u* pSrcDst, int32_t srcDstStep, IppiSize roiSize, IppiAxis flip);

// Rotation by angle degrees (counter-clockwise as the image is seen) about the origin, then a
// shift: x' = x cos a + y sin a + xShift, y' = -x sin a + y cos a + yShift.
IppStatus ippiRotate_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int32_t srcStep, IppiRect srcROI,
                            Ipp8u* pDst, int32_t dstStep, IppiRect dstROI, double angle,
                            double xShift, double yShift, int32_t interpolation);
// At 90 degrees x' = y and y' = -x, so a source 300 wide lands on rows -299 to 0. A yShift of 299
// brings it back to rows 0 to 299.
IppStatus ippiRotate_16u_C1R(const Ipp16u* pSrc, IppiSize srcSize, int32_t srcStep, IppiRect srcROI,
                             Ipp16u* pDst, int32_t dstStep, IppiRect dstROI, double angle,
                             double xShift, double yShift, int32_t interpolation);
// Finds the shift that keeps the given centre in place. For centre (10, 20) at 90 degrees the bare
// rotation gives (20, -10), so the shifts are -10 and 30.
IppStatus ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift,
                             double* yShift);
// Puts the smallest x and y of the rotated region into bound[0] and the largest into bound[1].
// They are fractional in general, so round outwards when sizing a destination.
IppStatus ippiGetRotateBound(IppiRect srcROI, double bound[2][2], double angle, double xShift,
                             double yShift);

// Colour conversions of three planes (JPEG luminance: Y = 0.299 R + 0.587 G + 0.114 B).
IppStatus ippiRGBToY_JPEG_8u_P3C1R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* pDst,
                                   int32_t dstStep, IppiSize roiSize);
// All three planes share one step per side. For R = 200, G = 100, B = 50 the luminance is 59.8 +
// 58.7 + 5.7 = 124.2.
IppStatus ippiRGBToYUV_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize);
// Reverses the conversion above, but the 8-bit planes in between are rounded, so a round trip need
// not return the exact samples.
IppStatus ippiYUVToRGB_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize);
// The planes are expected in the order blue, green, red, unlike the RGB functions above. Reusing
// their pointer array unchanged would swap red and blue.
IppStatus ippiBGRToHLS_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize);
IppStatus ippiHLSToBGR_8u_P3R(const Ipp8u* const pSrc[3], int32_t srcStep, Ipp8u* const pDst[3],
                              int32_t dstStep, IppiSize roiSize);

} // extern "C"
