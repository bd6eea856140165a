// The sign flip of the pixel-data encoders: every sample XORed with one constant.
#pragma once

#include "foundations/imaging/ConvertorTemplate.h"

#include <cstdint>

namespace VemraDental::DataModule::DataTransformerModule {
template <class S, class D>
class XorTemplate : public ConvertorTemplate<S, D>
{
public:
  explicit XorTemplate(uint32_t constant) : constant_(constant) {}
  D Convert(const S* source) override
  {
    return static_cast<D>(static_cast<uint32_t>(*source) ^ constant_);
  }

private:
  uint32_t constant_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
