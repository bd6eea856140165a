#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundations/vxcodec/VXDecoder.h"

// Decodes a JPEG stream of any supported precision by trying the 8-, 12- and 16-bit builds in
// turn; the build that reads the header does the work.
class VXDecoderJpeg : public VXDecoder
{
public:
  explicit VXDecoderJpeg(VXCodecProgress* progress);
  ~VXDecoderJpeg() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  // kind 0, 1, 2: the 8-, 12- and 16-bit build's decoder with this decoder's progress; null
  // for other kinds.
  virtual std::unique_ptr<VXDecoder> CreateSubDecoder(int kind);

private:
  // Tries the builds in turn: the first whose header read accepts the data decodes it.
  template <class DecodeStep>
  bool DecodeWithFirstBuild(bool headerOnly, DecodeStep decode);
};
