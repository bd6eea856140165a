#include "foundations/imaging/BufferToolsGeneric.h"

bool BufferToolsGeneric::BlendPlanesConstWeight8u(const uint8_t* /*a*/, const uint8_t* /*b*/,
                                                  const uint8_t& /*weight*/, uint8_t* /*dst*/,
                                                  const int32_t& /*w*/, const int32_t& /*h*/,
                                                  const int32_t& /*as*/, const int32_t& /*bs*/,
                                                  const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendPlaneOverConst8u(const uint8_t* /*a*/, const uint8_t& /*b*/,
                                               const uint8_t* /*weight*/, uint8_t* /*dst*/,
                                               const int32_t& /*w*/, const int32_t& /*h*/,
                                               const int32_t& /*as*/, const int32_t& /*ws*/,
                                               const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendConstOverPlane8u(const uint8_t& /*a*/, const uint8_t* /*b*/,
                                               const uint8_t* /*weight*/, uint8_t* /*dst*/,
                                               const int32_t& /*w*/, const int32_t& /*h*/,
                                               const int32_t& /*bs*/, const int32_t& /*ws*/,
                                               const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendPlanes8u(const uint8_t* /*a*/, const uint8_t* /*b*/,
                                       const uint8_t* /*weight*/, uint8_t* /*dst*/,
                                       const int32_t& /*w*/, const int32_t& /*h*/,
                                       const int32_t& /*as*/, const int32_t& /*bs*/,
                                       const int32_t& /*ws*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendPlanesConstWeight16u(const uint16_t* /*a*/, const uint16_t* /*b*/,
                                                   const uint8_t& /*weight*/, uint16_t* /*dst*/,
                                                   const int32_t& /*w*/, const int32_t& /*h*/,
                                                   const int32_t& /*as*/, const int32_t& /*bs*/,
                                                   const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendPlaneOverConst16u(const uint16_t* /*a*/, const uint16_t& /*b*/,
                                                const uint8_t* /*weight*/, uint16_t* /*dst*/,
                                                const int32_t& /*w*/, const int32_t& /*h*/,
                                                const int32_t& /*as*/, const int32_t& /*ws*/,
                                                const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendConstOverPlane16u(const uint16_t& /*a*/, const uint16_t* /*b*/,
                                                const uint8_t* /*weight*/, uint16_t* /*dst*/,
                                                const int32_t& /*w*/, const int32_t& /*h*/,
                                                const int32_t& /*bs*/, const int32_t& /*ws*/,
                                                const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::BlendPlanes16u(const uint16_t* /*a*/, const uint16_t* /*b*/,
                                        const uint8_t* /*weight*/, uint16_t* /*dst*/,
                                        const int32_t& /*w*/, const int32_t& /*h*/,
                                        const int32_t& /*as*/, const int32_t& /*bs*/,
                                        const int32_t& /*ws*/, const int32_t& /*ds*/)
{
  return false;
}
