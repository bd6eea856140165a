#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/vxcodec/VXEncoder.h"

struct Jpeg2000EncoderContext;

// Lossless JPEG 2000 encoder over OpenJPEG: the rows are collected into the component planes
// and compressed when the encode finishes. A path ending in ".jp2" gives a JP2 file, anything
// else (and memory output) a J2K code stream.
class VXEncoderJpeg2000 : public VXEncoder
{
public:
  explicit VXEncoderJpeg2000(VXCodecProgress* progress);
  VXEncoderJpeg2000(int width, int height, int channels, int bits, int containerBits,
                    VXCodecProgress* progress);
  ~VXEncoderJpeg2000() override;

  bool EncodeMemory(uint8_t*& outData, size_t& outSize) override;
  bool EncodeFile(const std::string& path) override;
  bool StartEncode() override;
  bool WriteRow(int row, uint8_t* data, int bytes) override;
  bool FinishEncode() override;

protected:
  Jpeg2000EncoderContext* context_ = nullptr;

private:
  bool EncodeWith(Jpeg2000EncoderContext& context);
};
