/*
 * Connects OpenJPEG to blocks in memory, for decoding and for encoding. A decode detects the
 * format, weighs the raw SIZ segment against the data, lets the library read the header, and later
 * reads the samples on from the same open session. An encode prepares parameters and an image,
 * waits for its user to fill in the rows, then compresses them into a vector and, given a path, a
 * file. The library reaches these blocks through read, write, skip and seek callbacks that share
 * one position in a small struct. The block being decoded is borrowed and must stay alive while
 * the handler uses it.
 */
#include "foundations/vxcodec/openjpeg/OpenJpegWrapper.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundations/core/ByteOrder.h"
#include "foundations/core/VXDebuggerString.h"
#include "foundations/vxcodec/VXCodecUtils.h"

using namespace velor::vxcodec;

namespace {

// A null text becomes an empty string, since a std::string cannot be built from null. One trailing
// newline is dropped, but a message that is nothing except a newline keeps it.
void DecoderMessage(const char* kind, const char* text)
{
  std::string message = text != nullptr ? text : "";
  if (message.size() > 1 && message.back() == '\n')
    message.pop_back();
  VXDebuggerString("openjpeg\\openjpeg_decoder_handler", 184,
                   "VXDecoderJpeg2000 1.3.0")("%s %s", kind, message.c_str());
}

// Unlike the decoder's version, this passes the text on with whatever newline it ends in.
void EncoderMessage(const char* kind, const char* text)
{
  VXDebuggerString("openjpeg\\openjpeg_encoder_handler", 214,
                   "VXEncoderJpeg2000")("%s %s", kind, text != nullptr ? text : "");
}

// The callbacks from here on have the signature OpenJPEG expects of a message handler. The second
// argument is the user pointer given at registration (stderr), which they ignore.
void DecoderError(const char* text, void*)
{
  DecoderMessage("[ERROR]", text);
}
void DecoderWarning(const char* text, void*)
{
  DecoderMessage("[WARNING]", text);
}
void DecoderInfo(const char* text, void*)
{
  DecoderMessage("[INFO]", text);
}
void EncoderError(const char* text, void*)
{
  EncoderMessage("[ERROR]", text);
}
void EncoderWarning(const char* text, void*)
{
  EncoderMessage("[WARNING]", text);
}
void EncoderInfo(const char* text, void*)
{
  EncoderMessage("[INFO]", text);
}

// Input stream over a block.
struct MemoryReader
{
  const uint8_t* data;
  size_t size;
  // Stays between 0 and size; the callbacks rely on this when they subtract it from size without a
  // check.
  size_t position;
};

// Hands over what is left when the library asks for more. With 100 bytes and the position at 90, a
// request for 64 yields 10, and the next request yields the end mark.
OPJ_SIZE_T ReadBlock(void* buffer, OPJ_SIZE_T count, void* user)
{
  MemoryReader* reader = static_cast<MemoryReader*>(user);
  const size_t left = reader->size - reader->position;
  // OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the data; a 0 would not tell it that.
  if (left == 0)
    return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, left);
  std::memcpy(buffer, reader->data + reader->position, n);
  reader->position += n;
  return n;
}

// Moves either way but stops at the ends of the block, and returns the signed distance really
// covered. At position 3, a skip of -5 moves to 0 and returns -3.
OPJ_OFF_T SkipBlock(OPJ_OFF_T count, void* user)
{
  MemoryReader* reader = static_cast<MemoryReader*>(user);
  if (count < 0) {
    const size_t back = std::min<size_t>(static_cast<size_t>(-count), reader->position);
    reader->position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const size_t forward =
      std::min<size_t>(static_cast<size_t>(count), reader->size - reader->position);
  reader->position += forward;
  return static_cast<OPJ_OFF_T>(forward);
}

// A position equal to size is accepted: it is the end of the block, where the next read reports
// the end. A refused seek leaves the position as it was.
OPJ_BOOL SeekBlock(OPJ_OFF_T position, void* user)
{
  MemoryReader* reader = static_cast<MemoryReader*>(user);
  if (position < 0 || static_cast<uint64_t>(position) > reader->size)
    return OPJ_FALSE;
  reader->position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

// Output stream into a growing vector.
struct MemoryWriter
{
  // Borrowed from the code that sets up the stream; it must outlive the stream that writes to it.
  std::vector<uint8_t>* bytes;
  size_t position;
};

// Overwrites what is already there and grows the vector only past its end, so the library can go
// back and fill in earlier bytes. With 10 bytes held and the position at 4, writing 8 leaves 12
// bytes.
OPJ_SIZE_T WriteBlock(void* buffer, OPJ_SIZE_T count, void* user)
{
  MemoryWriter* writer = static_cast<MemoryWriter*>(user);
  if (writer->position + count > writer->bytes->size())
    writer->bytes->resize(writer->position + count);
  std::memcpy(writer->bytes->data() + writer->position, buffer, count);
  writer->position += count;
  return count;
}

// A skip back past the start fails with -1 and moves nothing. A skip past the end enlarges the
// vector with zero bytes, so that the position never lies beyond its size.
OPJ_OFF_T SkipWrite(OPJ_OFF_T count, void* user)
{
  MemoryWriter* writer = static_cast<MemoryWriter*>(user);
  if (count < 0 && static_cast<size_t>(-count) > writer->position)
    return -1;
  writer->position = static_cast<size_t>(static_cast<OPJ_OFF_T>(writer->position) + count);
  if (writer->position > writer->bytes->size())
    writer->bytes->resize(writer->position);
  return count;
}

// Seeking past the end fills the gap with zeros, as a skip does.
OPJ_BOOL SeekWrite(OPJ_OFF_T position, void* user)
{
  MemoryWriter* writer = static_cast<MemoryWriter*>(user);
  if (position < 0)
    return OPJ_FALSE;
  writer->position = static_cast<size_t>(position);
  if (writer->position > writer->bytes->size())
    writer->bytes->resize(writer->position);
  return OPJ_TRUE;
}

// With these deleters, each early return in the decode and encode steps frees the library's
// objects.
struct CodecCloser
{
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamCloser
{
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
using CodecHandle = std::unique_ptr<opj_codec_t, CodecCloser>;
using StreamHandle = std::unique_ptr<opj_stream_t, StreamCloser>;

using velor::core::LoadBig;

// The code stream inside a JP2 file: the contents of its top-level "jp2c" box.
bool FindCodeStream(const uint8_t*& data, size_t& size)
{
  // Walks box by box: four bytes of big-endian length, four of type, then the contents. The length
  // counts the header too. On failure data and size are left unchanged.
  size_t position = 0;
  while (position + 8 <= size) {
    uint64_t length = LoadBig<uint32_t>(data + position);
    size_t header = 8;
    // Length 1 means the real length follows as a 64-bit number after the type, which makes the
    // header 16 bytes long.
    if (length == 1) {
      if (position + 16 > size)
        return false;
      length = (static_cast<uint64_t>(LoadBig<uint32_t>(data + position + 8)) << 32) |
               LoadBig<uint32_t>(data + position + 12);
      header = 16;
    } else if (length == 0) {
      // Length 0 means the box runs to the end of the file.
      length = size - position;
    }
    // The lower bound makes each pass advance by at least a header, so the loop ends. It also
    // keeps the subtraction of the header below from wrapping.
    if (length < header || length > size - position)
      return false;
    if (std::memcmp(data + position + 4, "jp2c", 4) == 0) {
      data += position + header;
      size = static_cast<size_t>(length) - header;
      return true;
    }
    position += static_cast<size_t>(length);
  }
  return false;
}

// The SIZ segment that opens a code stream (found inside a JP2 file): image and tile grid.
struct SizSegment
{
  // The values are 32 bits wide in the stream. Holding them in 64 bits lets the rounding sums and
  // the tile product below be formed without wrapping.
  uint64_t xsiz = 0, ysiz = 0, xosiz = 0, yosiz = 0;
  uint64_t xtsiz = 0, ytsiz = 0, xtosiz = 0, ytosiz = 0;
  uint64_t components = 0;
  // Worked out from the grid by ReadSiz, not read from the segment.
  uint64_t tiles = 0;
};

// data and size become the code stream's; false when there is no SIZ or its tile grid is empty.
bool ReadSiz(const uint8_t*& data, size_t& size, int format, SizSegment& siz)
{
  if (data == nullptr || (format == kJpeg2000File && !FindCodeStream(data, size)))
    return false;
  // Four bytes hold the SOC and SIZ markers, and 38 hold the segment from its length field through
  // the component count, the last field read here.
  if (size < 4 + 38 || LoadBig<uint16_t>(data) != 0xFF4F || LoadBig<uint16_t>(data + 2) != 0xFF51)
    return false;
  const uint8_t* segment = data + 4;
  siz.xsiz = LoadBig<uint32_t>(segment + 4);
  siz.ysiz = LoadBig<uint32_t>(segment + 8);
  siz.xosiz = LoadBig<uint32_t>(segment + 12);
  siz.yosiz = LoadBig<uint32_t>(segment + 16);
  siz.xtsiz = LoadBig<uint32_t>(segment + 20);
  siz.ytsiz = LoadBig<uint32_t>(segment + 24);
  siz.xtosiz = LoadBig<uint32_t>(segment + 28);
  siz.ytosiz = LoadBig<uint32_t>(segment + 32);
  siz.components = LoadBig<uint16_t>(segment + 36);
  // Zero tile sizes would divide by zero below, and a tile origin at or beyond the image's end
  // would make the unsigned subtraction wrap.
  if (siz.xtsiz == 0 || siz.ytsiz == 0 || siz.xtosiz >= siz.xsiz || siz.ytosiz >= siz.ysiz)
    return false;
  // Tiles across times tiles down, each rounded up so that a partial tile at the edge counts. For
  // a width of 1000 and tiles of 256 from origin 0, (1000 + 255) / 256 gives 4.
  siz.tiles = ((siz.xsiz - siz.xtosiz + siz.xtsiz - 1) / siz.xtsiz) *
              ((siz.ysiz - siz.ytosiz + siz.ytsiz - 1) / siz.ytsiz);
  return siz.tiles != 0;
}

} // namespace

namespace velor::vxcodec {

// The library decodes a stream whose tiles are missing (a SIZ that claims more than the data
// holds) without a word and leaves the area zero; every tile the SIZ describes must be present.
bool Jpeg2000AllTilesPresent(const uint8_t* data, size_t size, int format)
{
  SizSegment siz;
  if (!ReadSiz(data, size, format, siz))
    return false;
  const uint64_t tiles = siz.tiles;
  // A tile-part names its tile with a 16-bit index. The bound also limits the size of the vector
  // that follows.
  if (tiles > 65535)
    return false;
  std::vector<bool> seen(static_cast<size_t>(tiles), false);
  // Main header markers up to the first tile-part.
  size_t position = 2;
  while (position + 4 <= size && LoadBig<uint16_t>(data + position) != 0xFF90) {
    // Markers have 0xFF as their first byte; anything else means the walk has left the marker
    // sequence.
    if ((LoadBig<uint16_t>(data + position) & 0xFF00) != 0xFF00)
      return false;
    // A segment's length counts its own two bytes but not the marker's. A SIZ of length 41 at
    // position 2 leads to 2 + 2 + 41 = 45.
    position += 2 + LoadBig<uint16_t>(data + position + 2);
  }
  // Tile-parts: SOT, Lsot, Isot, Psot (0: up to the end of the stream), TPsot, TNsot.
  while (position + 12 <= size && LoadBig<uint16_t>(data + position) == 0xFF90) {
    const uint32_t index = LoadBig<uint16_t>(data + position + 4);
    const uint32_t length = LoadBig<uint32_t>(data + position + 6);
    if (index >= tiles)
      return false;
    // A tile may be split over several tile-parts, so meeting the same index again is no error.
    seen[index] = true;
    // A tile-part that runs to the end of the stream has no successor, so the walk stops and the
    // tiles seen so far are judged.
    if (length == 0)
      break;
    // Psot counts from the SOT marker itself, whose segment takes 12 bytes. The minimum therefore
    // also guarantees that the walk moves forward.
    if (length < 12 || length > size - position)
      return false;
    position += length;
  }
  for (bool present : seen)
    if (!present)
      return false;
  return true;
}

// OpenJPEG sets up every tile the SIZ segment declares while it reads the main header, before
// any check of ours could run: a few bytes may claim tens of thousands of tiles or a gigapixel
// image. Each tile needs a tile-part of at least 14 bytes (SOT and SOD) in the stream.
bool Jpeg2000SizPlausible(const uint8_t* data, size_t size, int format, uint32_t maxWidth,
                          uint32_t maxHeight)
{
  SizSegment siz;
  if (!ReadSiz(data, size, format, siz) || siz.xosiz >= siz.xsiz || siz.yosiz >= siz.ysiz ||
      siz.components == 0)
    return false;
  // ReadSiz has already moved the local data and size to the code stream, so for a JP2 file the
  // other boxes do not count towards the tile limit below. The origins were checked above, so
  // these subtractions cannot wrap.
  const uint64_t width = siz.xsiz - siz.xosiz, height = siz.ysiz - siz.yosiz;
  if ((maxWidth != 0 && width > maxWidth) || (maxHeight != 0 && height > maxHeight))
    return false;
  // Every sample is held as a 32-bit integer while decoding, in one block per component.
  if (width * height > 0xFFFFFFFFull / 4)
    return false;
  constexpr uint64_t kSmallestTilePart = 14;
  // A code stream of 1400 bytes can hold at most 1400 / 14 = 100 tiles; a SIZ that declares 101 is
  // refused.
  return siz.tiles <= 65535 && siz.tiles <= size / kSmallestTilePart;
}

int Jpeg2000DetectFormat(const uint8_t* data, size_t size)
{
  if (data == nullptr)
    return kJpeg2000Unrecognised;
  if (size > 1 && data[0] == 0xFF && data[1] == 0x4F)
    return kJpeg2000CodeStream;
  // The JP2 test reads bytes 20 to 22, so at least 23 are needed. A raw code stream is recognised
  // above from two bytes alone.
  if (size <= 22)
    return kJpeg2000Unrecognised;
  static const uint8_t kSignature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  if (std::memcmp(data, kSignature, sizeof kSignature) == 0 &&
      std::memcmp(data + 20, "jp2", 3) == 0)
    return kJpeg2000File;
  return kJpeg2000Unrecognised;
}

} // namespace velor::vxcodec

// Lives on the heap because the stream keeps the address of reader: moving the owning pointer from
// one holder to another leaves that address valid.
struct openjpeg_decoder_handler::Session
{
  CodecHandle codec;
  StreamHandle stream;
  MemoryReader reader;
};

openjpeg_decoder_handler::openjpeg_decoder_handler(const uint8_t* block, size_t length)
    : data(block), size(length)
{
}

openjpeg_decoder_handler::~openjpeg_decoder_handler()
{
  Release();
}

// Can be called repeatedly, as both members are cleared. It leaves format alone, so DecodeFull can
// still start again from the beginning.
void openjpeg_decoder_handler::Release()
{
  if (image != nullptr)
    opj_image_destroy(image);
  image = nullptr;
  session_.reset();
}

// On a failed read the format goes back to unrecognised, which makes a later DecodeFull refuse at
// once.
bool openjpeg_decoder_handler::DecodeHeader()
{
  format = Jpeg2000DetectFormat(data, size);
  if (format == kJpeg2000Unrecognised)
    return false;
  if (!DecodeStream(true)) {
    format = kJpeg2000Unrecognised;
    Release();
  }
  return image != nullptr;
}

bool openjpeg_decoder_handler::DecodeFull()
{
  if (format == kJpeg2000Unrecognised)
    return false;
  // The first full decode uses up the session, so calling again takes the path below and reads the
  // block from its start.
  if (session_ != nullptr && image != nullptr)
    return DecodeSamples();
  return DecodeStream(false);
}

bool openjpeg_decoder_handler::DecodeStream(bool headerOnly)
{
  // Drops the image and session of an earlier read, since the library is about to store a new
  // image in the same member.
  Release();
  CodecHandle codec(opj_create_decompress(format == kJpeg2000File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec)
    return false;
  opj_set_error_handler(codec.get(), DecoderError, stderr);
  opj_set_warning_handler(codec.get(), DecoderWarning, stderr);
  opj_set_info_handler(codec.get(), DecoderInfo, stderr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  parameters.decod_format = format;
  if (!opj_setup_decoder(codec.get(), &parameters))
    return false;
  // Without strict mode the library fills missing tiles and cut code blocks with zeros and
  // reports success.
  if (!opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
    return false;
  // Has to come before opj_read_header, which already allocates for the tiles the SIZ declares.
  if (!Jpeg2000SizPlausible(data, size, format, maxWidth, maxHeight)) {
    DecoderMessage("[ERROR]", "the SIZ segment claims more than the code stream can hold");
    return false;
  }
  auto session = std::make_unique<Session>();
  session->codec = std::move(codec);
  session->reader = MemoryReader{data, size, 0};
  session->stream.reset(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  opj_stream_t* stream = session->stream.get();
  if (stream == nullptr)
    return false;
  // No free function is given: the reader belongs to the session, and the block to the caller.
  opj_stream_set_user_data(stream, &session->reader, nullptr);
  // The library cannot ask the callbacks how long the data is, so it must be told in order to know
  // how many bytes remain.
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, ReadBlock);
  opj_stream_set_skip_function(stream, SkipBlock);
  opj_stream_set_seek_function(stream, SeekBlock);
  if (!opj_read_header(stream, session->codec.get(), &image)) {
    Release();
    return false;
  }
  session_ = std::move(session);
  if (headerOnly)
    return image != nullptr;
  return DecodeSamples();
}

// Decodes the samples after the header the open session has read; the session ends either way.
bool openjpeg_decoder_handler::DecodeSamples()
{
  // Taking the session into a local closes the codec and stream on every return, while the image
  // stays with the handler for the caller to read.
  std::unique_ptr<Session> session = std::move(session_);
  if (session == nullptr || image == nullptr)
    return false;
  // This scan goes over the block directly and does not touch the reader, so the library still
  // continues right behind the header.
  if (!Jpeg2000AllTilesPresent(data, size, format)) {
    DecoderMessage("[ERROR]", "tiles missing from the code stream");
    Release();
    return false;
  }
  if (!opj_decode(session->codec.get(), session->stream.get(), image) ||
      !opj_end_decompress(session->codec.get(), session->stream.get())) {
    Release();
    return false;
  }
  // Callers index the sample arrays directly, so success is reported only when each component has
  // one.
  for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
    if (image->comps[c].data == nullptr) {
      Release();
      return false;
    }
  return true;
}

Jpeg2000EncoderContext::Jpeg2000EncoderContext(int h, int w, int c, int p, const std::string& file)
    : height(h), width(w), channels(c), precision(p), path(file)
{
}

// Also frees an image that Start left half built when an allocation failed.
Jpeg2000EncoderContext::~Jpeg2000EncoderContext()
{
  if (image != nullptr)
    opj_image_destroy(image);
}

// Call this before any row is written; Finish needs the image made here. Precision is the width of
// a stored sample, so only 8 and 16 are taken.
bool Jpeg2000EncoderContext::Start()
{
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 3))
    return false;
  if (precision != 8 && precision != 16)
    return false;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tile_size_on = OPJ_FALSE;
  // Allocation by rate with a single layer and a rate of 0 asks for no rate limit; with the
  // reversible transform chosen below, the result is lossless.
  parameters.cp_disto_alloc = 1;
  parameters.cp_fixed_alloc = 0;
  parameters.cp_fixed_quality = 0;
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;
  // Six resolutions, fewer for images too small to be split that often.
  parameters.numresolution = 6;
  const int smallest = std::min(width, height);
  // Lowers the count until the smaller side, halved count - 1 times, is still at least 1. For a
  // side of 20, 20 >> 5 is 0 and 20 >> 4 is 1, so five remain; from 32 upwards all six do.
  while (parameters.numresolution > 1 && (smallest >> (parameters.numresolution - 1)) == 0)
    --parameters.numresolution;
  parameters.cblockw_init = 64;
  parameters.cblockh_init = 64;
  parameters.roi_compno = -1;
  parameters.subsampling_dx = 1;
  parameters.subsampling_dy = 1;
  parameters.decod_format = 14;
  parameters.cod_format = 0;
  // The colour transform works on three components, so it stays off for grey images.
  parameters.tcp_mct = channels == 3 ? 1 : 0;
  parameters.irreversible = 0;

  opj_image_cmptparm_t components[3];
  std::memset(components, 0, sizeof components);
  for (int c = 0; c < channels; ++c) {
    components[c].dx = 1;
    components[c].dy = 1;
    components[c].w = static_cast<OPJ_UINT32>(width);
    components[c].h = static_cast<OPJ_UINT32>(height);
    components[c].x0 = 0;
    components[c].y0 = 0;
    components[c].prec = static_cast<OPJ_UINT32>(precision);
    components[c].sgnd = 0;
  }
  // The samples are left uncleared: whoever fills the image writes every sample (the encoder
  // compresses only when all its rows have come).
  image = opj_image_tile_create(static_cast<OPJ_UINT32>(channels), components,
                                channels == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (image == nullptr)
    return false;
  const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (int c = 0; c < channels; ++c) {
    // opj_image_tile_create makes the components without sample memory. It must come from the
    // library's own allocator because opj_image_destroy releases it with the matching function.
    image->comps[c].data =
        static_cast<OPJ_INT32*>(opj_image_data_alloc(samples * sizeof(OPJ_INT32)));
    if (image->comps[c].data == nullptr)
      return false;
  }
  rowsWritten = 0;
  image->x0 = static_cast<OPJ_UINT32>(parameters.image_offset_x0);
  image->y0 = static_cast<OPJ_UINT32>(parameters.image_offset_y0);
  image->x1 = image->x0 + static_cast<OPJ_UINT32>(width);
  image->y1 = image->y0 + static_cast<OPJ_UINT32>(height);
  return true;
}

bool Jpeg2000EncoderContext::Finish()
{
  // Cleared first, so each early return below leaves the encode marked as failed.
  ok = false;
  if (image == nullptr)
    return false;
  OPJ_CODEC_FORMAT format = OPJ_CODEC_J2K;
  // Only the extension "jp2", in any letter case, selects the JP2 file format; other extensions
  // give a raw code stream, as does encoding to memory with an empty path. A path without a dot is
  // refused.
  if (!path.empty()) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
      return false;
    std::string extension = path.substr(dot + 1);
    for (char& ch : extension)
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (extension == "jp2")
      format = OPJ_CODEC_JP2;
  }
  CodecHandle codec(opj_create_compress(format));
  if (!codec)
    return false;
  opj_set_error_handler(codec.get(), EncoderError, stderr);
  opj_set_warning_handler(codec.get(), EncoderWarning, stderr);
  opj_set_info_handler(codec.get(), EncoderInfo, stderr);
  if (!opj_setup_encoder(codec.get(), &parameters, image))
    return false;
  stream.clear();
  MemoryWriter writer{&stream, 0};
  StreamHandle output(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!output)
    return false;
  opj_stream_set_user_data(output.get(), &writer, nullptr);
  opj_stream_set_write_function(output.get(), WriteBlock);
  opj_stream_set_skip_function(output.get(), SkipWrite);
  opj_stream_set_seek_function(output.get(), SeekWrite);
  // The three calls must run in this order, and a failure skips the rest.
  const bool encoded = opj_start_compress(codec.get(), image, output.get()) &&
                       opj_encode(codec.get(), output.get()) &&
                       opj_end_compress(codec.get(), output.get());
  output.reset();
  if (!encoded || stream.empty()) {
    std::fputs("failed to encode image\n", stderr);
    stream.clear();
    return false;
  }
  if (!path.empty()) {
    // MemoryToFile takes its size as an int, so anything above 2147483647 bytes has to be refused
    // before the cast.
    if (stream.size() > 0x7FFFFFFFu)
      return false;
    const VXCodecUtils::MemoryToFile file(stream.data(), static_cast<int>(stream.size()));
    if (!file.WriteFile(path))
      return false;
  }
  ok = true;
  return true;
}
