#pragma once

#include <cstdint>

#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"

// The blends both packed-kernel kinds run as vector code: X(name, kernel, (parameters),
// (arguments)), with the parameters as the operation list declares them.
// clang-format off
#define VX_PACKED_BLENDS(X) \
  X(BlendPlanesConstWeight8u, BlendPlanesConstWeight, (const uint8_t* a, const uint8_t* b, const uint8_t& weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds), (a, b, weight, dst, w, h, as, bs, ds)) \
  X(BlendPlaneOverConst8u, BlendPlaneOverConst, (const uint8_t* a, const uint8_t& b, const uint8_t* weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& ws, const int32_t& ds), (a, b, weight, dst, w, h, as, ws, ds)) \
  X(BlendConstOverPlane8u, BlendConstOverPlane, (const uint8_t& a, const uint8_t* b, const uint8_t* weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& bs, const int32_t& ws, const int32_t& ds), (a, b, weight, dst, w, h, bs, ws, ds)) \
  X(BlendPlanes8u, BlendPlanes, (const uint8_t* a, const uint8_t* b, const uint8_t* weight, uint8_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ws, const int32_t& ds), (a, b, weight, dst, w, h, as, bs, ws, ds)) \
  X(BlendPlanesConstWeight16u, BlendPlanesConstWeight, (const uint16_t* a, const uint16_t* b, const uint8_t& weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ds), (a, b, weight, dst, w, h, as, bs, ds)) \
  X(BlendPlaneOverConst16u, BlendPlaneOverConst, (const uint16_t* a, const uint16_t& b, const uint8_t* weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& ws, const int32_t& ds), (a, b, weight, dst, w, h, as, ws, ds)) \
  X(BlendConstOverPlane16u, BlendConstOverPlane, (const uint16_t& a, const uint16_t* b, const uint8_t* weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& bs, const int32_t& ws, const int32_t& ds), (a, b, weight, dst, w, h, bs, ws, ds)) \
  X(BlendPlanes16u, BlendPlanes, (const uint16_t* a, const uint16_t* b, const uint8_t* weight, uint16_t* dst, const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs, const int32_t& ws, const int32_t& ds), (a, b, weight, dst, w, h, as, bs, ws, ds))
// clang-format on
#define VX_PACKED_ARGUMENTS(...) __VA_ARGS__
#define VX_DECLARE_PACKED_BLEND(name, kernel, parameters, arguments) bool name parameters override;

// The packed-integer kind: the 8-bit window minimum, maximum and range, the grey conversion,
// the blends, the 8-to-16-bit widening and the 8-bit two-plane minimum and maximum run as
// vector code (SSE2 registers stand in for the MMX ones); every other operation is the portable
// body. Results equal the portable ones for every input. The minimum and maximum use packed
// unsigned byte compares when the processor has the SSE integer extension, and signed compares
// of operands offset by 0x80 otherwise.
class BufferToolsMMX : public BufferToolsGeneric
{
public:
  explicit BufferToolsMMX(bool buildTables);
  ~BufferToolsMMX() override;

  const char* Description() override;
  const char* ShortName() override;
  int32_t TypeId() override;
  const char* Linkage() override;
  bool IsAvailable() override;

  bool FilterMin8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterMax8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                   const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool FilterRange8u(const uint8_t* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                     const int32_t& n, const int32_t& ss, const int32_t& ds) override;
  bool RgbToGrey(const uint8_t* const* src, uint8_t* dst, const int32_t& w, const int32_t& h,
                 const int32_t& ss, const int32_t& ds) override;
  VX_PACKED_BLENDS(VX_DECLARE_PACKED_BLEND)
  bool Convert8u16u(const uint8_t* src, uint16_t* dst, const int32_t& w, const int32_t& h,
                    const int32_t& ss, const int32_t& ds) override;
  bool Max2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w,
                     const int32_t& h, const int32_t& as, const int32_t& bs,
                     const int32_t& ds) override;
  bool Min2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst, const int32_t& w,
                     const int32_t& h, const int32_t& as, const int32_t& bs,
                     const int32_t& ds) override;
  bool MinMax2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* minDst, uint8_t* maxDst,
                        const int32_t& w, const int32_t& h, const int32_t& as, const int32_t& bs,
                        const int32_t& minStride, const int32_t& maxStride) override;
};

// The packed kernels themselves, shared with the IPP kind, which keeps them for the blends and
// the two-plane minimum and maximum. `tools` supplies the copy, fill and frame operations the
// kernels fall back on.
namespace velor::imaging::mmx {

bool WindowMin8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                 int32_t n, int32_t ss, int32_t ds);
bool WindowMax8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                 int32_t n, int32_t ss, int32_t ds);
bool WindowRange8u(BufferTools& tools, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
                   int32_t n, int32_t ss, int32_t ds);
bool RgbToGrey(const uint8_t* const* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss,
               int32_t ds);
bool Convert8u16u(const uint8_t* src, uint16_t* dst, int32_t w, int32_t h, int32_t ss, int32_t ds);

// Blends: a null `a` or `b` plane means the constant of the same name; a null weight plane
// means the constant weight.
template <class T>
struct BlendArgs
{
  const T* a = nullptr;
  const T* b = nullptr;
  const uint8_t* weight = nullptr;
  T constA = 0;
  T constB = 0;
  uint8_t constWeight = 0;
  int32_t as = 0;
  int32_t bs = 0;
  int32_t ws = 0;
};
void BlendRows(const BlendArgs<uint8_t>& args, uint8_t* dst, int32_t w, int32_t h, int32_t ds);
void BlendRows(const BlendArgs<uint16_t>& args, uint16_t* dst, int32_t w, int32_t h, int32_t ds);

#define VX_MMX_BLEND_KERNELS(T)                                                                    \
  bool BlendPlanesConstWeight(BufferTools& tools, const T* a, const T* b, uint8_t weight, T* dst,  \
                              int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ds);           \
  bool BlendPlaneOverConst(BufferTools& tools, const T* a, T b, const uint8_t* weight, T* dst,     \
                           int32_t w, int32_t h, int32_t as, int32_t ws, int32_t ds);              \
  bool BlendConstOverPlane(BufferTools& tools, T a, const T* b, const uint8_t* weight, T* dst,     \
                           int32_t w, int32_t h, int32_t bs, int32_t ws, int32_t ds);              \
  bool BlendPlanes(BufferTools& tools, const T* a, const T* b, const uint8_t* weight, T* dst,      \
                   int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ws, int32_t ds);
VX_MMX_BLEND_KERNELS(uint8_t)
VX_MMX_BLEND_KERNELS(uint16_t)
#undef VX_MMX_BLEND_KERNELS

bool Max2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t w,
                   int32_t h, int32_t as, int32_t bs, int32_t ds);
bool Min2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t w,
                   int32_t h, int32_t as, int32_t bs, int32_t ds);
bool MinMax2Buffers8u(BufferTools& tools, const uint8_t* a, const uint8_t* b, uint8_t* mn,
                      uint8_t* mx, int32_t w, int32_t h, int32_t as, int32_t bs, int32_t ns,
                      int32_t xs);

} // namespace velor::imaging::mmx
