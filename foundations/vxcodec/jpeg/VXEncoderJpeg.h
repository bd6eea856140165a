#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundations/vxcodec/VXEncoder.h"

// Encodes through the libjpeg build that fits the image's bits: up to 8, up to 12, up to 16.
class VXEncoderJpeg : public VXEncoder
{
public:
  using VXEncoder::VXEncoder;
  ~VXEncoderJpeg() override;

  bool EncodeMemory(uint8_t*& outData, size_t& outSize) override;
  bool EncodeFile(const std::string& path) override;
  // The encoder of the build for these bits, with the comment copied; null for 0 or above 16.
  virtual std::unique_ptr<VXEncoder> CreateSubEncoder();
};
