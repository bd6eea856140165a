/*
 * Implements the MMX kind of the buffer tools as a thin layer over the kernels in the mmx
 * namespace. Each image operation forwards its arguments and returns the kernel's bool unchanged,
 * so success or failure is decided there. Many kernels also receive this object, which gives them
 * access to its other operations. The remaining methods identify the kind and report whether the
 * processor supports it.
 */
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"

#include <string>

using namespace velor::imaging;

BufferToolsMMX::BufferToolsMMX(bool buildTables) : BufferToolsGeneric(buildTables)
{
  // Both answers are dropped here; IsAvailable and Description ask again when they need them.
  IsMmxPresent();
  IsSseIntegerPresent();
}

BufferToolsMMX::~BufferToolsMMX() = default;

const char* BufferToolsMMX::Description()
{
  // The two answers the processor can give, each built once; the pointer stays valid while the
  // module is loaded.
  static const std::string withSse = "MMX (with SSE extension) BufferTools library 0.1";
  static const std::string withoutSse = "MMX BufferTools library 0.1";
  // The processor is asked on each call, but the answer only selects between two strings that
  // already exist.
  return IsSseIntegerPresent() ? withSse.c_str() : withoutSse.c_str();
}

const char* BufferToolsMMX::ShortName()
{
  return "MMX";
}

int32_t BufferToolsMMX::TypeId()
{
  return BUFFERTOOLS_MMX;
}

const char* BufferToolsMMX::Linkage()
{
  return "Static lib";
}

bool BufferToolsMMX::IsAvailable()
{
  return IsMmxPresent();
}

bool BufferToolsMMX::FilterMin8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& n, const int32_t& ss,
                                 const int32_t& ds)
{
  // The object goes ahead of the buffers, as in the other two window filters.
  return mmx::WindowMin8u(*this, src, dst, w, h, n, ss, ds);
}

bool BufferToolsMMX::FilterMax8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                 const int32_t& h, const int32_t& n, const int32_t& ss,
                                 const int32_t& ds)
{
  return mmx::WindowMax8u(*this, src, dst, w, h, n, ss, ds);
}

bool BufferToolsMMX::FilterRange8u(const uint8_t* src, uint8_t* dst, const int32_t& w,
                                   const int32_t& h, const int32_t& n, const int32_t& ss,
                                   const int32_t& ds)
{
  return mmx::WindowRange8u(*this, src, dst, w, h, n, ss, ds);
}

bool BufferToolsMMX::RgbToGrey(const uint8_t* const* src, uint8_t* dst, const int32_t& w,
                               const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // The mmx:: prefix is essential: the plain name would find this member, which takes the same
  // arguments, and recurse without end. The source pointers share the single stride ss.
  return mmx::RgbToGrey(src, dst, w, h, ss, ds);
}

// The parameters arrive with their parentheses and complete the signature. The arguments follow
// VX_PACKED_ARGUMENTS so that they can be joined to *this in one call.
#define VX_MMX_BLEND(name, kernel, parameters, arguments)                                          \
  bool BufferToolsMMX::name parameters                                                             \
  {                                                                                                \
    return mmx::kernel(*this, VX_PACKED_ARGUMENTS arguments);                                      \
  }
// Each list entry becomes one member definition, so a new entry also needs a matching declaration
// in the class and a kernel in mmx.
VX_PACKED_BLENDS(VX_MMX_BLEND)
#undef VX_MMX_BLEND

bool BufferToolsMMX::Convert8u16u(const uint8_t* src, uint16_t* dst, const int32_t& w,
                                  const int32_t& h, const int32_t& ss, const int32_t& ds)
{
  // Qualified for the same reason as in RgbToGrey, as the argument lists are identical.
  return mmx::Convert8u16u(src, dst, w, h, ss, ds);
}

bool BufferToolsMMX::Max2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst,
                                   const int32_t& w, const int32_t& h, const int32_t& as,
                                   const int32_t& bs, const int32_t& ds)
{
  // The strides follow the order of the buffers: a, b, then the destination. They share one type,
  // so a swapped pair would still compile.
  return mmx::Max2Buffers8u(*this, a, b, dst, w, h, as, bs, ds);
}

bool BufferToolsMMX::Min2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* dst,
                                   const int32_t& w, const int32_t& h, const int32_t& as,
                                   const int32_t& bs, const int32_t& ds)
{
  return mmx::Min2Buffers8u(*this, a, b, dst, w, h, as, bs, ds);
}

bool BufferToolsMMX::MinMax2Buffers8u(const uint8_t* a, const uint8_t* b, uint8_t* minDst,
                                      uint8_t* maxDst, const int32_t& w, const int32_t& h,
                                      const int32_t& as, const int32_t& bs,
                                      const int32_t& minStride, const int32_t& maxStride)
{
  // The minimum comes before the maximum in both the destinations and their strides; the two
  // orders must stay in step.
  return mmx::MinMax2Buffers8u(*this, a, b, minDst, maxDst, w, h, as, bs, minStride, maxStride);
}
