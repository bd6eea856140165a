#include "foundations/imaging/BufferToolsGeneric.h"

bool BufferToolsGeneric::Threshold8u(const uint8_t* /*src*/, uint8_t* /*dst*/, const int32_t& /*w*/,
                                     const int32_t& /*h*/, int32_t /*low*/, int32_t /*high*/,
                                     int32_t /*lowValue*/, int32_t /*highValue*/,
                                     const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Threshold16u(const uint16_t* /*src*/, uint16_t* /*dst*/,
                                      const int32_t& /*w*/, const int32_t& /*h*/, int32_t /*low*/,
                                      int32_t /*high*/, int32_t /*lowValue*/, int32_t /*highValue*/,
                                      const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::Threshold32f(const float* /*src*/, float* /*dst*/, const int32_t& /*w*/,
                                      const int32_t& /*h*/, float /*low*/, float /*high*/,
                                      float /*lowValue*/, float /*highValue*/,
                                      const int32_t& /*ss*/, const int32_t& /*ds*/)
{
  return false;
}

bool BufferToolsGeneric::ThresholdInPlace8u(uint8_t* /*srcDst*/, const int32_t& /*w*/,
                                            const int32_t& /*h*/, int32_t /*low*/, int32_t /*high*/,
                                            int32_t /*lowValue*/, int32_t /*highValue*/,
                                            const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::ThresholdInPlace16u(uint16_t* /*srcDst*/, const int32_t& /*w*/,
                                             const int32_t& /*h*/, int32_t /*low*/,
                                             int32_t /*high*/, int32_t /*lowValue*/,
                                             int32_t /*highValue*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::ThresholdInPlace32f(float* /*srcDst*/, const int32_t& /*w*/,
                                             const int32_t& /*h*/, float /*low*/, float /*high*/,
                                             float /*lowValue*/, float /*highValue*/,
                                             const int32_t& /*stride*/)
{
  return false;
}
