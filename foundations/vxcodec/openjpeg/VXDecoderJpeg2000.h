#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/vxcodec/VXDecoder.h"

class openjpeg_decoder_handler;

// JPEG 2000 decoder (J2K code streams and JP2 files) over OpenJPEG. The whole stream is decoded
// at once when decoding starts; the rows are then handed out one by one. Signed samples come out
// in two's complement.
class VXDecoderJpeg2000 : public VXDecoder
{
public:
  explicit VXDecoderJpeg2000(VXCodecProgress* progress);
  ~VXDecoderJpeg2000() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  bool ReadHeader() override;
  bool StartDecode() override;
  bool ReadRow(int row, uint8_t* buffer, int bytes) override;

  // A stream describing a larger image is refused before it is read (0: no bound).
  void SetMaxSize(uint32_t width, uint32_t height)
  {
    maxWidth_ = width;
    maxHeight_ = height;
  }

protected:
  openjpeg_decoder_handler* handler_ = nullptr;
  uint32_t maxWidth_ = 0;
  uint32_t maxHeight_ = 0;
  // The components hold signed samples.
  bool signed_ = false;
};
