#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <openjpeg.h>

// OpenJPEG glue shared by the JPEG 2000 decoder and encoder: format detection, the decoding of
// one in-memory stream and the state of one encode.

namespace velor::vxcodec {

// The formats Jpeg2000DetectFormat tells apart.
constexpr int kJpeg2000CodeStream = 0;
constexpr int kJpeg2000File = 2;
constexpr int kJpeg2000Unrecognised = -1;

// kJpeg2000CodeStream (J2K), kJpeg2000File (JP2) or kJpeg2000Unrecognised.
int Jpeg2000DetectFormat(const uint8_t* data, size_t size);
// True when every tile the SIZ segment describes has a tile-part in the code stream.
bool Jpeg2000AllTilesPresent(const uint8_t* data, size_t size, int format);
// From the raw SIZ segment, before the library reads the header: the tiles can fit the stream,
// and the image is no larger than the bounds (0: none) and fits the decoder's memory.
bool Jpeg2000SizPlausible(const uint8_t* data, size_t size, int format, uint32_t maxWidth,
                          uint32_t maxHeight);

} // namespace velor::vxcodec

// One decode call over a block it does not own.
class openjpeg_decoder_handler
{
public:
  openjpeg_decoder_handler(const uint8_t* data, size_t size);
  ~openjpeg_decoder_handler();
  openjpeg_decoder_handler(const openjpeg_decoder_handler&) = delete;
  openjpeg_decoder_handler& operator=(const openjpeg_decoder_handler&) = delete;

  // The main header only: the image description without sample data. The library's state stays
  // open for DecodeFull.
  bool DecodeHeader();
  // The whole stream, in the format DecodeHeader found: the samples, read on from the header
  // DecodeHeader left open (or from the start when it is gone).
  bool DecodeFull();
  void Release();

  const uint8_t* data;
  size_t size;
  opj_image_t* image = nullptr;
  int format = velor::vxcodec::kJpeg2000Unrecognised;
  // The caller's bounds on the image (0: none), checked before the library sees the stream.
  uint32_t maxWidth = 0;
  uint32_t maxHeight = 0;

private:
  struct Session; // the codec and stream of one read of the block
  bool DecodeStream(bool headerOnly);
  bool DecodeSamples();
  std::unique_ptr<Session> session_;
};

// One encode call: the parameters, the image the rows are collected into and the code stream.
struct Jpeg2000EncoderContext
{
  Jpeg2000EncoderContext(int height, int width, int channels, int precision,
                         const std::string& path);
  ~Jpeg2000EncoderContext();
  Jpeg2000EncoderContext(const Jpeg2000EncoderContext&) = delete;
  Jpeg2000EncoderContext& operator=(const Jpeg2000EncoderContext&) = delete;

  // Parameters and image for the rows; false when the image cannot be made.
  bool Start();
  // Compresses the collected image into `stream` and, with a path, writes the file.
  bool Finish();

  int height;
  int width;
  int channels;
  int precision;
  opj_cparameters_t parameters{};
  opj_image_t* image = nullptr;
  // Rows the encoder has written into the image so far, in order.
  int rowsWritten = 0;
  std::vector<uint8_t> stream;
  std::string path;
  // Every step up to the written file succeeded.
  bool ok = false;
};
