#pragma once

#include <cstdint>
#include <string>

#include "foundations/vxcodec/VXEncoder.h"

typedef struct tiff TIFF;

// TIFF encoder over libtiff: one strip, grey or RGB, compression from the process-wide setting.
class VXEncoderTiff : public VXEncoder
{
public:
  explicit VXEncoderTiff(VXCodecProgress* progress);
  VXEncoderTiff(int width, int height, int channels, int bits, int containerBits,
                VXCodecProgress* progress);
  ~VXEncoderTiff() override;

  bool EncodeMemory(uint8_t*& outData, size_t& outSize) override;
  bool EncodeFile(const std::string& path) override;
  bool Setup() override;
  bool WriteRow(int row, uint8_t* data, int bytes) override;
  int GetShift() override;

protected:
  bool WriteTags(unsigned bitsPerSample);

  TIFF* tiff_ = nullptr;

private:
  bool EncodeOpened(TIFF* tiff);
};

// Writes 8-bit samples whatever the source depth (the low bits are dropped).
class VXEncoderTiff8 : public VXEncoderTiff
{
public:
  using VXEncoderTiff::VXEncoderTiff;

  bool Setup() override;
  int GetShift() override;
};
