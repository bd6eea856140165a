#include "foundations/imaging/BufferToolsGeneric.h"

bool BufferToolsGeneric::Convert8u16u(const uint8_t* /*src*/, uint16_t* /*dst*/,
                                      const int32_t& /*w*/, const int32_t& /*h*/,
                                      const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert16u8u(const uint16_t* /*src*/, uint8_t* /*dst*/,
                                      const int32_t& /*w*/, const int32_t& /*h*/,
                                      const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert8u8s(const uint8_t* /*src*/, int8_t* /*dst*/, const int32_t& /*w*/,
                                     const int32_t& /*h*/, const int32_t& /*ss*/,
                                     const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert8s8u(const int8_t* /*src*/, uint8_t* /*dst*/, const int32_t& /*w*/,
                                     const int32_t& /*h*/, const int32_t& /*ss*/,
                                     const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert16u16s(const uint16_t* /*src*/, int16_t* /*dst*/,
                                       const int32_t& /*w*/, const int32_t& /*h*/,
                                       const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert16s16u(const int16_t* /*src*/, uint16_t* /*dst*/,
                                       const int32_t& /*w*/, const int32_t& /*h*/,
                                       const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert8u32f(const uint8_t* /*src*/, float* /*dst*/, const int32_t& /*w*/,
                                      const int32_t& /*h*/, const int32_t& /*ss*/,
                                      const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert16u32f(const uint16_t* /*src*/, float* /*dst*/,
                                       const int32_t& /*w*/, const int32_t& /*h*/,
                                       const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert16s32f(const int16_t* /*src*/, float* /*dst*/, const int32_t& /*w*/,
                                       const int32_t& /*h*/, const int32_t& /*ss*/,
                                       const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert32f8u(const float* /*src*/, uint8_t* /*dst*/, const int32_t& /*w*/,
                                      const int32_t& /*h*/, const int32_t& /*ss*/,
                                      const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert32f16u(const float* /*src*/, uint16_t* /*dst*/,
                                       const int32_t& /*w*/, const int32_t& /*h*/,
                                       const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Convert32f16s(const float* /*src*/, int16_t* /*dst*/, const int32_t& /*w*/,
                                       const int32_t& /*h*/, const int32_t& /*ss*/,
                                       const int32_t& /*ds*/)
{
  return false;
}
