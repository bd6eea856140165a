#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundations/vxcodec/VXDecoder.h"

// The first start-of-frame marker of a stream (0xC0 baseline, 0xC1 extended, 0xC2 progressive,
// 0xC3 lossless, ...) and its sample precision; marker 0 when none is found.
struct JpegFrame
{
  int marker = 0;
  int precision = 0;
  // The first scan's start of spectral selection, which a lossless process uses as the
  // predictor's selection value; -1 when it was not looked for or no scan header follows.
  int selection = -1;
};
JpegFrame FindJpegFrame(const uint8_t* data, size_t size);
// The frame as above, and the first scan header after it; marker 0 when the frame is missing.
JpegFrame FindJpegFrameAndScan(const uint8_t* data, size_t size);
JpegFrame FindJpegFrameInFile(const std::string& path);
// 8-bit samples of a Huffman-coded DCT process: the streams libjpeg-turbo decodes.
bool JpegFrameSuitsTurbo(const JpegFrame& frame);

// Decodes a JPEG stream of any supported precision: 8-bit DCT streams go to libjpeg-turbo, the
// rest to the 8-, 12- and 16-bit builds tried in turn (the build that reads the header does the
// work).
class VXDecoderJpeg : public VXDecoder
{
public:
  explicit VXDecoderJpeg(VXCodecProgress* progress);
  ~VXDecoderJpeg() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  // kind 0, 1, 2: the 8-, 12- and 16-bit build's decoder, kind 3 libjpeg-turbo's, with this
  // decoder's progress; null for other kinds.
  virtual std::unique_ptr<VXDecoder> CreateSubDecoder(int kind);

private:
  // Tries the builds in turn (libjpeg-turbo first when `turbo`): the first whose header read
  // accepts the data decodes it, in the same run.
  template <class DecodeStep>
  bool DecodeWithFirstBuild(bool headerOnly, bool turbo, DecodeStep decode);
};
