#include "foundations/imaging/BufferToolsGeneric.h"

bool BufferToolsGeneric::Set8u(uint8_t* /*dst*/, const int32_t& /*w*/, const int32_t& /*h*/,
                               const uint8_t& /*value*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Set16u(uint16_t* /*dst*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                const uint16_t& /*value*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Copy8u(const uint8_t* /*src*/, uint8_t* /*dst*/, const int32_t& /*w*/,
                                const int32_t& /*h*/, const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Copy16u(const uint16_t* /*src*/, uint16_t* /*dst*/, const int32_t& /*w*/,
                                 const int32_t& /*h*/, const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::CopyBorder8u(const uint8_t* /*src*/, uint8_t* /*dst*/,
                                      const int32_t& /*w*/, const int32_t& /*h*/,
                                      const int32_t& /*left*/, const int32_t& /*right*/,
                                      const int32_t& /*top*/, const int32_t& /*bottom*/,
                                      const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::CopyBorder16u(const uint16_t* /*src*/, uint16_t* /*dst*/,
                                       const int32_t& /*w*/, const int32_t& /*h*/,
                                       const int32_t& /*left*/, const int32_t& /*right*/,
                                       const int32_t& /*top*/, const int32_t& /*bottom*/,
                                       const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::SetBorder8u(uint8_t* /*dst*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                     const int32_t& /*left*/, const int32_t& /*right*/,
                                     const int32_t& /*top*/, const int32_t& /*bottom*/,
                                     const uint8_t& /*value*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::SetBorder16u(uint16_t* /*dst*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                      const int32_t& /*left*/, const int32_t& /*right*/,
                                      const int32_t& /*top*/, const int32_t& /*bottom*/,
                                      const uint16_t& /*value*/, const int32_t& /*stride*/)
{
  return false;
}

FrameMargins WindowMargins(int32_t, int32_t)
{
  return {};
}
FrameMargins KernelMargins(int32_t, int32_t, int32_t, int32_t)
{
  return {};
}
bool CopyPlane32f(const float*, float*, const int32_t&, const int32_t&, const int32_t&,
                  const int32_t&)
{
  return false;
}
bool CopyBorder32f(const float*, float*, const int32_t&, const int32_t&, const int32_t&,
                   const int32_t&, const int32_t&, const int32_t&, const int32_t&, const int32_t&)
{
  return false;
}
