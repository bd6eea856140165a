/*
 * Decodes JPEG 2000 data into rows of interleaved pixels. Both entry points end in DecodeMemory,
 * which lends a handler on its stack to the other methods for the length of one Decode call.
 * ReadHeader must come first, as it finds the format and records the image's size and sample
 * layout; StartDecode then decodes all samples and checks them against that record, and ReadRow
 * copies from the finished image. ReadRow relies on those checks when it indexes the component
 * arrays.
 */
#include "foundations/vxcodec/openjpeg/VXDecoderJpeg2000.h"

#include "foundations/vxcodec/VXCodecUtils.h"
#include "foundations/vxcodec/VXImageCodec.h"
#include "foundations/vxcodec/openjpeg/OpenJpegWrapper.h"

using namespace velor::vxcodec;

VXDecoderJpeg2000::VXDecoderJpeg2000(VXCodecProgress* progress) : VXDecoder(progress)
{
}

VXDecoderJpeg2000::~VXDecoderJpeg2000() = default;

// The handler does not copy the block, so file has to stay in scope until DecodeMemory returns. If
// reading fails, Reset is called here because DecodeMemory, which otherwise does it, is not
// reached.
bool VXDecoderJpeg2000::DecodeFile(const std::string& path, bool headerOnly)
{
  VXCodecUtils::FileToMemory file;
  if (!file.ReadFile(path)) {
    Reset();
    return false;
  }
  return DecodeMemory(file.data, static_cast<size_t>(file.size), headerOnly);
}

bool VXDecoderJpeg2000::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly)
{
  Reset();
  openjpeg_decoder_handler handler(data, size);
  handler.maxWidth = maxWidth_;
  handler.maxHeight = maxHeight_;
  handler_ = &handler;
  const bool ok = Decode(headerOnly);
  // The handler dies with this function. Clearing the pointer makes a later ReadHeader,
  // StartDecode or ReadRow fail instead of using a dead object.
  handler_ = nullptr;
  return ok;
}

bool VXDecoderJpeg2000::ReadHeader()
{
  using velor::core::StatusCode;
  Reset();
  if (handler_ == nullptr)
    return Refuse({StatusCode::Internal, "no JPEG 2000 stream is open"});
  // The header check also refuses a size beyond the frame the caller expects.
  if (!handler_->DecodeHeader())
    return Refuse(
        {StatusCode::Malformed, "the JPEG 2000 header cannot be read or claims more than it may"});
  const opj_image_t* image = handler_->image;
  // Checked before the subtractions below, which are unsigned and would turn a reversed extent
  // into a huge size.
  if (image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0)
    return Refuse({StatusCode::Malformed, "the JPEG 2000 image is empty"});
  const OPJ_UINT32 width = image->x1 - image->x0;
  const OPJ_UINT32 height = image->y1 - image->y0;
  const OPJ_UINT32 precision = image->comps[0].prec;
  if (precision < 1 || precision > 16)
    return Refuse({StatusCode::Unsupported, "JPEG 2000 samples of more than 16 bits"});
  // The rows are read from every component with the image's width and height, so each
  // component must have exactly that size, no subsampling, and the same precision and sign.
  const OPJ_UINT32 sign = image->comps[0].sgnd;
  for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
    const opj_image_comp_t& component = image->comps[c];
    if (component.w != width || component.h != height || component.dx != 1 || component.dy != 1 ||
        component.sgnd != sign || component.prec != precision)
      return Refuse({StatusCode::Unsupported,
                     "JPEG 2000 components that differ in size, subsampling or precision"});
  }
  // Rounds the precision up to whole bytes: 12 bits give (12 + 7) / 8 * 8 = 16, and 8 bits give 8.
  const int containerBits = static_cast<int>((precision + 7) / 8 * 8);
  if (!ImageFitsOneBlock(width, height, image->numcomps, containerBits / 8))
    return Refuse({StatusCode::TooLarge, "the JPEG 2000 image does not fit one block"});
  // The members are filled in only after every check has passed.
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  channels_ = static_cast<int>(image->numcomps);
  bits_ = static_cast<int>(precision);
  containerBits_ = containerBits;
  signed_ = sign != 0;
  SetText(std::string(), 0);
  SetText(std::string(), 1);
  return true;
}

bool VXDecoderJpeg2000::StartDecode()
{
  if (handler_ == nullptr || !handler_->DecodeFull())
    return false;
  // The full decode must describe the same image as the header did.
  const opj_image_t* image = handler_->image;
  if (static_cast<int>(image->numcomps) != channels_)
    return false;
  // ReadRow trusts width_ and height_ when it indexes the samples, so a component of another size,
  // or one without data, must be refused here.
  for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
    const opj_image_comp_t& component = image->comps[c];
    if (static_cast<int>(component.w) != width_ || static_cast<int>(component.h) != height_ ||
        component.dx != 1 || component.dy != 1 || (component.sgnd != 0) != signed_ ||
        static_cast<int>(component.prec) != bits_ || component.data == nullptr)
      return false;
  }
  return true;
}

// Needs a buffer length of exactly one row. Rows can be read in any order, or more than once,
// because the decoded image stays in memory.
bool VXDecoderJpeg2000::ReadRow(int row, uint8_t* buffer, int bytes)
{
  if (handler_ == nullptr || handler_->image == nullptr || bytes != GetRowBytes() || row < 0 ||
      row >= height_)
    return false;
  const opj_image_t* image = handler_->image;
  // Components are stored as planes without row padding: row 2 of an image 640 wide starts at
  // sample 1280. The product is formed in size_t so that large images do not overflow an int.
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(width_);
  if (channels_ != 1 && channels_ != 3)
    return false;
  // A plain cast to the sample width, as the samples are at most 16 bits (signed ones become
  // two's complement in the container, as native signed pixel data holds them); one channel is
  // a contiguous loop the compiler vectorises.
  if (channels_ == 1) {
    const OPJ_INT32* source = image->comps[0].data + start;
    if (containerBits_ == 8) {
      for (int x = 0; x < width_; ++x)
        buffer[x] = static_cast<uint8_t>(source[x]);
      return true;
    }
    if (containerBits_ == 16) {
      uint16_t* words = reinterpret_cast<uint16_t*>(buffer);
      // A signed sample of -5 becomes 0xFFFB, with its sign carried through the whole word even at
      // 12 bits of precision.
      for (int x = 0; x < width_; ++x)
        words[x] = static_cast<uint16_t>(source[x]);
      return true;
    }
    return false;
  }
  // Goes plane by plane and spreads each over the pixels: with three channels, pixel 2 of
  // component 1 lands at index 2 * 3 + 1 = 7.
  for (int c = 0; c < channels_; ++c) {
    const OPJ_INT32* source = image->comps[c].data + start;
    if (containerBits_ == 8) {
      for (int x = 0; x < width_; ++x)
        buffer[x * channels_ + c] = static_cast<uint8_t>(source[x]);
    } else if (containerBits_ == 16) {
      uint16_t* words = reinterpret_cast<uint16_t*>(buffer);
      for (int x = 0; x < width_; ++x)
        words[x * channels_ + c] = static_cast<uint16_t>(source[x]);
    } else {
      return false;
    }
  }
  return true;
}
