#include "foundations/imaging/BufferToolsGeneric.h"

int32_t BufferToolsGeneric::CountInRange8u(const uint8_t* /*src*/, const int32_t& /*w*/,
                                           const int32_t& /*h*/, const int32_t& /*low*/,
                                           const int32_t& /*high*/, const int32_t& /*stride*/)
{
  return -1;
}

int32_t BufferToolsGeneric::CountInRange16u(const uint16_t* /*src*/, const int32_t& /*w*/,
                                            const int32_t& /*h*/, const int32_t& /*low*/,
                                            const int32_t& /*high*/, const int32_t& /*stride*/)
{
  return -1;
}

float BufferToolsGeneric::Mean8u(const uint8_t* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                 const int32_t& /*stride*/)
{
  return 0.0f;
}

float BufferToolsGeneric::Mean16u(const uint16_t* /*src*/, const int32_t& /*w*/,
                                  const int32_t& /*h*/, const int32_t& /*stride*/)
{
  return 0.0f;
}

bool BufferToolsGeneric::MeanStdDev8u(const uint8_t* /*src*/, const int32_t& /*w*/,
                                      const int32_t& /*h*/, float& /*mean*/, float& /*stdDev*/,
                                      const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::MeanStdDev16u(const uint16_t* /*src*/, const int32_t& /*w*/,
                                       const int32_t& /*h*/, float& /*mean*/, float& /*stdDev*/,
                                       const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Min8u(const uint8_t* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                               uint8_t& /*out*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Min16u(const uint16_t* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                uint16_t& /*out*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Min32f(const float* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                float& /*out*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Max8u(const uint8_t* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                               uint8_t& /*out*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Max16u(const uint16_t* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                uint16_t& /*out*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::Max32f(const float* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                float& /*out*/, const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::MinMax8u(const uint8_t* /*src*/, const int32_t& /*w*/,
                                  const int32_t& /*h*/, uint8_t& /*min*/, uint8_t& /*max*/,
                                  const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::MinMax16u(const uint16_t* /*src*/, const int32_t& /*w*/,
                                   const int32_t& /*h*/, uint16_t& /*min*/, uint16_t& /*max*/,
                                   const int32_t& /*stride*/)
{
  return false;
}

bool BufferToolsGeneric::MinMax32f(const float* /*src*/, const int32_t& /*w*/, const int32_t& /*h*/,
                                   float& /*min*/, float& /*max*/, const int32_t& /*stride*/)
{
  return false;
}
