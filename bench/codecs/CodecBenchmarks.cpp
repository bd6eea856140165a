// Our codecs against their peers, in-process through each peer's library API on the same pixels
// and the same coded bytes (3000 x 1500, one thread): DCMTK (DcmFileFormat for DICOM loads,
// dcmjpeg for lossless JPEG), the OpenJPEG API with our encoder's parameters, and libjpeg-turbo's
// API for 8-bit baseline JPEG at the same quality. Encoders and decoders work memory to memory
// on both sides; the DICOM rows read the same file. Ours and the peer run alternately; the table
// at the end gives medians, the ratio and its spread (bench/PeerTiming.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// libjpeg-turbo's own header (the system libjpeg); our codecs use their builds behind their own
// names, so both live in this program.
#include <jpeglib.h>
#include <openjpeg.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include "bench/PeerTiming.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/jpeg/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXImageEncoderJpeg.h"
#include "foundations/vxcodec/openjpeg/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/openjpeg/VXImageEncoderJpeg2000.h"

using namespace velor::vxcodec;

namespace {

// One 16-bit sample per pixel makes 3000 * 1500 * 2 = 9,000,000 bytes, the "9 MB" of the first
// row. The row names and the table title spell out the size and the quality as text, so a change
// here has to be repeated there.
constexpr int kWidth = 3000;
constexpr int kHeight = 1500;
constexpr int kQuality = 90;

// Set by Prepare before the first In() call; main removes the folder after the table is printed.
std::filesystem::path g_folder;
VXImage g_image16;
VXImage g_image8;
std::vector<uint16_t> g_pixels16; // packed rows, for the peers
std::vector<uint8_t> g_pixels8;

std::string In(const std::string& name)
{
  return (g_folder / name).string();
}

// A radiograph-like picture: smooth anatomy, edges and a little noise, so the coders see the
// statistics they are used for.
void MakeImages()
{
  g_image16.Allocate(kWidth, kHeight, 1, 16, 0);
  g_image8.Allocate(kWidth, kHeight, 1, 8, 0);
  g_pixels16.resize(static_cast<size_t>(kWidth) * kHeight);
  g_pixels8.resize(g_pixels16.size());
  // A fixed seed gives the same picture in every run, so times and coded bytes can be compared
  // between runs.
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    // The stride counts bytes, so it is added before the cast to 16-bit samples. The peers' copies
    // have no gap between rows and are indexed by y * kWidth + x instead.
    uint16_t* row16 = reinterpret_cast<uint16_t*>(g_image16.GetPlanePtr(0) +
                                                  static_cast<int64_t>(y) * g_image16.GetStride());
    uint8_t* row8 = g_image8.GetPlanePtr(0) + static_cast<int64_t>(y) * g_image8.GetStride();
    for (int x = 0; x < kWidth; ++x) {
      // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. Its low bits repeat
      // after short periods, so the noise below is taken from bit 16 upwards.
      noise = noise * 1103515245u + 12345u;
      const double dx = (x - kWidth / 2) / 700.0;
      const double dy = (y - kHeight / 2) / 450.0;
      // Brightness falls off with the squared distance from the middle. At x = 1500, y = 750 it is
      // 30000; at the corner 0, 0 the sum of squares is about 7.37, which gives about -102,650 and
      // is clamped to 0 below.
      double v = 30000.0 - 18000.0 * (dx * dx + dy * dy);
      // Raises every fourth 150 x 300 block along a row of blocks, shifted by one block in the
      // next row, which makes the hard edges. The middle pixel has 10 + 2 = 12, divisible by 4, so
      // it rises to 39000.
      if (((x / 150) + (y / 300)) % 4 == 0) {
        v += 9000.0;
      }
      // Adds 0 to 511. In the 8-bit picture, which keeps just the high byte, this moves a pixel by
      // two levels at most.
      v += static_cast<double>((noise >> 16) & 0x1FF);
      const int value = v < 0 ? 0 : v > 65535 ? 65535 : static_cast<int>(v);
      row16[x] = static_cast<uint16_t>(value);
      row8[x] = static_cast<uint8_t>(value >> 8);
      g_pixels16[static_cast<size_t>(y) * kWidth + x] = row16[x];
      g_pixels8[static_cast<size_t>(y) * kWidth + x] = row8[x];
    }
  }
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
  // file_size throws when the file does not exist. A short read ends the program, so a row never
  // times a partial read.
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "could not read %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  return bytes;
}

// ---- Ours -------------------------------------------------------------------------------------

std::vector<uint8_t> EncodeOurs(VXImage& image, int mode, bool jpeg2000)
{
  // Mode and quality are set outside the encoder object, so they are set again on every call and
  // no row inherits those of the row before. The 16-bit rows pass mode 1, the baseline row mode 0.
  SetJpegEncodingMode(&mode);
  SetJpegQuality(kQuality);
  uint8_t* data = nullptr;
  size_t size = 0;
  const bool ok = jpeg2000 ? VXImageEncoderJpeg2000(&image, nullptr).EncodeMemory(data, size)
                           : VXImageEncoderJpeg(&image, nullptr).EncodeMemory(data, size);
  // The encoder hands over an array the caller must delete. The vector returned below is a copy,
  // so that copy counts in our encode time, as the one in EncodeTurbo does for the peer.
  std::unique_ptr<uint8_t[]> owner(data);
  if (!ok) {
    std::fprintf(stderr, "our encoder failed\n");
    std::exit(1);
  }
  return std::vector<uint8_t>(data, data + size);
}

// Each call starts from an empty image and a new decoder, so nothing is reused from the previous
// iteration. The width check catches a decoder that reports success without delivering the
// picture.
template <class Decoder>
void DecodeOurs(const std::vector<uint8_t>& bytes)
{
  VXImage image;
  Decoder decoder(nullptr);
  decoder.SetTarget(&image);
  if (!decoder.DecodeMemory(bytes.data(), bytes.size(), false) || image.GetWidth() != kWidth) {
    std::fprintf(stderr, "our decoder failed\n");
    std::exit(1);
  }
}

void LoadOurs(const std::string& path)
{
  VXImage image;
  if (!LoadImageFile(&image, path, nullptr, nullptr, 0) || image.GetWidth() != kWidth) {
    std::fprintf(stderr, "our load failed: %s\n", path.c_str());
    std::exit(1);
  }
}

// ---- libjpeg-turbo ----------------------------------------------------------------------------

std::vector<uint8_t> EncodeTurbo()
{
  // With the standard error manager a fatal libjpeg error prints its message and exits the
  // program, which is why no call below is checked.
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself and enlarge it as
  // needed. It comes from malloc and jpeg_destroy_compress leaves it alone, hence the std::free
  // below.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  // Reads the colour space and component count set above, and resets the quality, so
  // jpeg_set_quality has to follow it. TRUE there limits the quantiser values to 255, as baseline
  // JPEG requires.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = g_pixels8.data() + static_cast<size_t>(cinfo.next_scanline) * kWidth;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes the coder and stores the final address and length in out and size; neither may be used
  // before this.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

void DecodeTurbo(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels)
{
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output size is known only after jpeg_start_decompress. One byte per pixel is enough
  // because the stream has a single grey component.
  pixels.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * kWidth;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

// ---- OpenJPEG ---------------------------------------------------------------------------------

struct MemoryStream
{
  // Borrowed from the caller, which keeps the vector alive until the stream is destroyed; the
  // callbacks below get this struct as their user pointer.
  std::vector<uint8_t>* bytes;
  size_t at;
};

// Writes at the current position and grows the vector only past its end, so a write after a seek
// back replaces bytes instead of appending. With 100 bytes held, 20 bytes written at 90 make it
// 110 long.
OPJ_SIZE_T StreamWrite(void* buffer, OPJ_SIZE_T n, void* user)
{
  auto* m = static_cast<MemoryStream*>(user);
  if (m->at + n > m->bytes->size()) {
    m->bytes->resize(m->at + n);
  }
  std::memcpy(m->bytes->data() + m->at, buffer, n);
  m->at += n;
  return n;
}

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T n, void* user)
{
  auto* m = static_cast<MemoryStream*>(user);
  const size_t left = m->bytes->size() - m->at;
  if (left == 0) {
    // OpenJPEG's signal for the end of the stream. A request that is only partly met returns the
    // smaller count first: with 10 bytes left, a read of 64 gives 10, and the next call lands
    // here.
    return static_cast<OPJ_SIZE_T>(-1);
  }
  n = std::min<size_t>(n, left);
  std::memcpy(buffer, m->bytes->data() + m->at, n);
  m->at += n;
  return n;
}

// The offset is signed and relative, while StreamSeek takes an absolute position. A skip past the
// end while writing leaves a gap that the next write's resize fills with zeros.
OPJ_OFF_T StreamSkip(OPJ_OFF_T n, void* user)
{
  auto* m = static_cast<MemoryStream*>(user);
  m->at = static_cast<size_t>(static_cast<OPJ_OFF_T>(m->at) + n);
  return n;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T to, void* user)
{
  static_cast<MemoryStream*>(user)->at = static_cast<size_t>(to);
  return OPJ_TRUE;
}

// The parameters our encoder sets: reversible 5/3, one layer, six resolutions, 64 x 64 blocks.
std::vector<uint8_t> EncodeOpenJpeg()
{
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  // A rate of 0 in the single layer means no coded data is dropped; together with the reversible
  // transform this keeps the coding lossless.
  parameters.tcp_rates[0] = 0;
  parameters.cp_disto_alloc = 1;
  parameters.numresolution = 6;
  parameters.cblockw_init = 64;
  parameters.cblockh_init = 64;
  parameters.irreversible = 0;
  parameters.tcp_mct = 0;
  opj_image_cmptparm_t component{};
  component.dx = 1;
  component.dy = 1;
  component.w = kWidth;
  component.h = kHeight;
  component.prec = 16;
  opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
  // opj_image_create takes only the component sizes; the extent of the whole image has to be set
  // by hand before opj_setup_encoder reads it.
  image->x1 = kWidth;
  image->y1 = kHeight;
  for (size_t i = 0; i < g_pixels16.size(); ++i) {
    // OpenJPEG holds samples as 32-bit integers, so each pixel is widened. This happens inside the
    // timed call and is part of the peer's time.
    image->comps[0].data[i] = g_pixels16[i];
  }
  // A bare codestream without the JP2 file boxes. Prepare compares these bytes with our encoder's,
  // and DecodeOpenJpeg opens ours as the same kind.
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &parameters, image);
  std::vector<uint8_t> bytes;
  MemoryStream m{&bytes, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  // No release function is given, since the struct is on the stack and the vector is this
  // function's result.
  opj_stream_set_user_data(stream, &m, nullptr);
  opj_stream_set_write_function(stream, StreamWrite);
  opj_stream_set_skip_function(stream, StreamSkip);
  opj_stream_set_seek_function(stream, StreamSeek);
  opj_start_compress(codec, image, stream);
  opj_encode(codec, stream);
  // The stream buffers its output, so the vector is complete only after this call.
  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return bytes;
}

void DecodeOpenJpeg(std::vector<uint8_t>& bytes)
{
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
  opj_setup_decoder(codec, &parameters);
  MemoryStream m{&bytes, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_stream_set_user_data(stream, &m, nullptr);
  // OpenJPEG cannot ask the callbacks for the total length, so it is told here.
  opj_stream_set_user_data_length(stream, bytes.size());
  opj_stream_set_read_function(stream, StreamRead);
  opj_stream_set_skip_function(stream, StreamSkip);
  opj_stream_set_seek_function(stream, StreamSeek);
  // opj_read_header allocates the image, and it is released here separately from the codec.
  opj_image_t* image = nullptr;
  opj_read_header(stream, codec, &image);
  opj_decode(codec, stream, image);
  opj_end_decompress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
}

// ---- DCMTK ------------------------------------------------------------------------------------

std::unique_ptr<DcmFileFormat> NativeDataset()
{
  auto file = std::make_unique<DcmFileFormat>();
  DcmDataset* d = file->getDataset();
  // One buffer serves all three UIDs because DCMTK copies the string on insertion.
  char uid[100];
  d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
  d->putAndInsertString(DCM_SOPInstanceUID,
                        dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
  d->putAndInsertString(DCM_StudyInstanceUID,
                        dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
  d->putAndInsertString(DCM_SeriesInstanceUID,
                        dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
  d->putAndInsertString(DCM_Modality, "OT");
  d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  d->putAndInsertUint16(DCM_Rows, kHeight);
  d->putAndInsertUint16(DCM_Columns, kWidth);
  d->putAndInsertUint16(DCM_BitsAllocated, 16);
  d->putAndInsertUint16(DCM_BitsStored, 16);
  d->putAndInsertUint16(DCM_HighBit, 15);
  d->putAndInsertUint16(DCM_PixelRepresentation, 0);
  // The length counts 16-bit values, 4,500,000 here, not bytes.
  d->putAndInsertUint16Array(DCM_PixelData, g_pixels16.data(),
                             static_cast<unsigned long>(g_pixels16.size()));
  return file;
}

// DCMTK leaves large values in the file until they are asked for. Without this access a native
// load would be timed with the pixels still unread.
void RequirePixels(DcmDataset* d)
{
  const Uint16* pixels = nullptr;
  if (d->findAndGetUint16Array(DCM_PixelData, pixels).bad() || pixels == nullptr) {
    std::fprintf(stderr, "DCMTK gave no pixels\n");
    std::exit(1);
  }
  benchmark::DoNotOptimize(pixels);
}

void LoadDcmtk(const std::string& path, bool compressed)
{
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) {
    std::fprintf(stderr, "DCMTK could not load %s\n", path.c_str());
    std::exit(1);
  }
  // Loading leaves the pixel data compressed; this step decodes it through the codecs main
  // registered.
  if (compressed) {
    file.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
  }
  RequirePixels(file.getDataset());
}

// Built once by Prepare and captured by reference in the benchmark bodies, so it must outlive the
// benchmark run; being static there, it does.
struct Inputs
{
  std::vector<uint8_t> ours16Jpeg;
  std::vector<uint8_t> ours16J2k;
  std::vector<uint8_t> ours8Jpeg;
  std::unique_ptr<DcmFileFormat> dcmtkNative;     // pixels in memory, to be compressed
  std::unique_ptr<DcmFileFormat> dcmtkCompressed; // lossless JPEG in memory, to be decoded
  bool jpeg8Identical = false;
  bool j2kIdentical = false;
};

Inputs& Prepare()
{
  static Inputs in;
  // The process id keeps two runs at the same time out of each other's files.
  g_folder =
      std::filesystem::temp_directory_path() / ("velor-bench-codecs-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_folder);
  MakeImages();
  in.ours16Jpeg = EncodeOurs(g_image16, 1, false);
  in.ours16J2k = EncodeOurs(g_image16, 1, true);
  in.ours8Jpeg = EncodeOurs(g_image8, 0, false);
  // Compared once, outside the timing. Equal bytes show that both encoders did the same work; the
  // result only chooses the label in the table.
  in.jpeg8Identical = in.ours8Jpeg == EncodeTurbo();
  in.j2kIdentical = in.ours16J2k == EncodeOpenJpeg();
  in.dcmtkNative = NativeDataset();
  in.dcmtkNative->saveFile(In("native16.dcm").c_str(), EXS_LittleEndianExplicit);
  // Predictor 1, the one this transfer syntax prescribes, and no point transform, which would drop
  // low bits.
  DJ_RPLossless lossless(1, 0);
  DcmDataset* d = in.dcmtkNative->getDataset();
  d->chooseRepresentation(EXS_JPEGProcess14SV1, &lossless);
  in.dcmtkNative->saveFile(In("lossless16.dcm").c_str(), EXS_JPEGProcess14SV1);
  // The dataset above now also holds its compressed form, and copies would carry it along. A fresh
  // one makes the encode row really compress.
  in.dcmtkNative = NativeDataset();
  in.dcmtkCompressed = std::make_unique<DcmFileFormat>();
  in.dcmtkCompressed->loadFile(In("lossless16.dcm").c_str());
  // Brings the coded pixels into memory, so the decode row's copies do not read the file within
  // the timed call.
  in.dcmtkCompressed->loadAllDataIntoMemory();
  return in;
}

void Register(velor::bench::PeerTable& table, Inputs& in)
{
  table.Add(
      "DICOM load, 16-bit native (9 MB)", [] { LoadOurs(In("native16.dcm")); },
      [] { LoadDcmtk(In("native16.dcm"), false); }, "DCMTK DcmFileFormat::loadFile");
  // Sets our full load against merely reading the same bytes. A ratio of 0.50 would mean that the
  // load takes twice as long as the read.
  table.Add(
      "DICOM load, 16-bit native, vs a file read", [] { LoadOurs(In("native16.dcm")); },
      [] { benchmark::DoNotOptimize(ReadBytes(In("native16.dcm"))); },
      "reading the file's bytes (reference)");
  table.Add(
      "DICOM load, 16-bit lossless JPEG", [] { LoadOurs(In("lossless16.dcm")); },
      [] { LoadDcmtk(In("lossless16.dcm"), true); }, "DCMTK loadFile + dcmjpeg");
  table.Add(
      "lossless JPEG 16-bit encode", [] { EncodeOurs(g_image16, 1, false); },
      [&in] {
        // DCMTK keeps a representation once made: each run starts from a fresh copy.
        DcmFileFormat copy(*in.dcmtkNative);
        DJ_RPLossless lossless(1, 0);
        if (copy.getDataset()->chooseRepresentation(EXS_JPEGProcess14SV1, &lossless).bad()) {
          std::fprintf(stderr, "DCMTK could not compress\n");
          std::exit(1);
        }
      },
      "DCMTK dcmjpeg, in memory (with a dataset copy)");
  table.Add(
      "lossless JPEG 16-bit decode", [&in] { DecodeOurs<VXImageDecoderJpeg>(in.ours16Jpeg); },
      [&in] {
        // The decoded form would stay in the dataset and leave later runs nothing to do, so each
        // run decodes a copy. The copying counts in the peer's time.
        DcmFileFormat copy(*in.dcmtkCompressed);
        DcmDataset* d = copy.getDataset();
        d->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        RequirePixels(d);
      },
      "DCMTK dcmjpeg, in memory (with a dataset copy)");
  // The label is chosen while registering, so Prepare must have made the comparison by then.
  table.Add(
      "JPEG 2000 lossless 16-bit encode", [] { EncodeOurs(g_image16, 1, true); },
      [] { EncodeOpenJpeg(); },
      in.j2kIdentical ? "OpenJPEG API (same bytes)" : "OpenJPEG API (BYTES DIFFER)");
  // Both sides decode the stream our encoder wrote, so a difference between encoders does not
  // affect this row.
  table.Add(
      "JPEG 2000 lossless 16-bit decode",
      [&in] { DecodeOurs<VXImageDecoderJpeg2000>(in.ours16J2k); },
      [&in] { DecodeOpenJpeg(in.ours16J2k); }, "OpenJPEG API");
  table.Add(
      "baseline JPEG 8-bit encode, quality 90", [] { EncodeOurs(g_image8, 0, false); },
      [] { EncodeTurbo(); },
      in.jpeg8Identical ? "libjpeg-turbo API (same bytes)" : "libjpeg-turbo API (BYTES DIFFER)");
  table.Add(
      "baseline JPEG 8-bit decode", [&in] { DecodeOurs<VXImageDecoderJpeg>(in.ours8Jpeg); },
      [&in] {
        std::vector<uint8_t> pixels;
        DecodeTurbo(in.ours8Jpeg, pixels);
      },
      "libjpeg-turbo API");
}

} // namespace

int main(int argc, char** argv)
{
  // Has to come before Prepare, which already compresses with DCMTK, and the cleanup has to wait
  // until the benchmarks have run.
  DJEncoderRegistration::registerCodecs();
  DJDecoderRegistration::registerCodecs();
  benchmark::Initialize(&argc, argv);
  // --pairs=N: timed pairs per row (11 by default; more for a profile of one row).
  int64_t pairs = 11;
  // Runs after benchmark::Initialize, which takes its own flags out of argv. The last --pairs
  // wins, and text that is no number reads as 0 and becomes 1.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--pairs=", 8) == 0)
      pairs = std::max<int64_t>(1, std::atoll(argv[i] + 8));
  Inputs& in = Prepare();
  // The registered bodies write their times into rows this table owns, so it must live until the
  // benchmarks are done.
  velor::bench::PeerTable table(pairs);
  Register(table, in);
  benchmark::RunSpecifiedBenchmarks();
  // Rows that a benchmark filter left out have no times and are not printed.
  table.Print("Codecs against their peers' library APIs, 3000 x 1500 (ratio above 1: ours faster)");
  benchmark::Shutdown();
  DJEncoderRegistration::cleanup();
  DJDecoderRegistration::cleanup();
  std::error_code ec;
  // With an error code, a folder that cannot be removed does not throw and the program still
  // returns 0.
  std::filesystem::remove_all(g_folder, ec);
  return 0;
}
