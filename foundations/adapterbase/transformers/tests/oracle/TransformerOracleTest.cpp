// Our encoded frames decoded by tools we did not write: djpeg (libjpeg-turbo) for the 8-bit JPEG
// streams and opj_decompress (OpenJPEG) for the JPEG 2000 code streams. They must give the pixels
// our own decoders give, and for lossless streams the pixels we encoded.
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerDecoderJpeg2000.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoderJpeg2000.h"
#include "foundations/adapterbase/transformers/tests/PixelFixtures.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataTransformerModule;
using namespace velor::dataadapters::testing;

namespace {
// 37 = 4 * 8 + 5 and 21 = 2 * 8 + 5, so on a grid of 8x8 blocks the last column and the last row
// of blocks are only partly filled.
constexpr uint32_t kWidth = 37; // several blocks, none whole
constexpr uint32_t kHeight = 21;

// A frame as a tool decoded it. Sample s of the pixel at row r and column c is at index (r * width
// + c) * channels + s. For GDCM, Check fills in the sizes itself and maxValue stays 0.
struct Pnm
{
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;
  uint32_t maxValue = 0;
  std::vector<uint32_t> samples;
};

// A binary PGM (P5) or PPM (P6), header comments allowed; two big-endian bytes per sample above
// 255.
bool ParsePnm(const std::string& bytes, Pnm& image)
{
  // The read position, shared with token(), which advances it through the header.
  size_t at = 0;
  // Returns the next header word, skipping white space and comments before it. It stops on the
  // white space that ends the word without consuming it, which the step to the first sample below
  // relies on. At the end of the bytes it returns what it has, possibly nothing.
  auto token = [&]() {
    std::string word;
    while (at < bytes.size()) {
      const char ch = bytes[at];
      if (ch == '#') {
        // Stops on the line end itself, which the next round treats as white space, so a comment
        // directly after a word also ends that word.
        while (at < bytes.size() && bytes[at] != '\n')
          ++at;
      } else if (std::isspace(static_cast<unsigned char>(ch))) {
        if (!word.empty())
          break;
        ++at;
      } else {
        word += ch;
        ++at;
      }
    }
    return word;
  };
  const std::string magic = token();
  if (magic != "P5" && magic != "P6")
    return false;
  image.width = static_cast<uint32_t>(std::stoul(token()));
  image.height = static_cast<uint32_t>(std::stoul(token()));
  image.maxValue = static_cast<uint32_t>(std::stoul(token()));
  // Exactly one byte may be skipped: a first sample of 0x0A or 0x20 looks like white space too,
  // and token() would swallow it.
  ++at; // the one white-space byte before the samples
  image.channels = magic == "P5" ? 1 : 3;
  const uint32_t bytesPerSample = image.maxValue > 255 ? 2 : 1;
  const size_t count = size_t{image.width} * image.height * image.channels;
  // A 37 x 21 PPM with a maximum above 255 needs 37 * 21 * 3 = 2331 samples, or 4662 bytes. Bytes
  // after the last sample are ignored.
  if (bytes.size() < at + count * bytesPerSample)
    return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  for (size_t i = 0; i < count; ++i)
    image.samples.push_back(bytesPerSample == 1 ? data[i] : (data[2 * i] << 8) | data[2 * i + 1]);
  return true;
}

// The tool to compare with and the file name its input is written under. The program "gdcm" is not
// a command: Check sends it to DecodeWithGdcm and never asks for its Arguments.
struct Oracle
{
  std::string program;
  std::string streamName;
  std::vector<std::string> Arguments(const std::string& in, const std::string& out) const
  {
    if (program == "djpeg")
      return {"djpeg", "-outfile", out, in};
    // opj_decompress takes the output format from the extension of the output file, so Check must
    // name it .pgm or .ppm.
    return {"opj_decompress", "-quiet", "-i", in, "-o", out};
  }
};

// Samples decoded by GDCM through pydicom, for the 12-bit, 16-bit and lossless JPEG streams that
// djpeg does not read.
bool DecodeWithGdcm(const std::string& stream, const std::string& out, int32_t code,
                    const ImageKind& kind, std::vector<uint32_t>& samples)
{
  // The script takes its arguments by position: stream, output, transfer syntax UID, then rows
  // before columns, samples per pixel, and bits allocated and stored.
  const auto result = velor::testing::RunPython(
      std::string(VELOR_TEST_DIR) + "/oracle/decode_jpeg_frame.py",
      {stream, out, TransferSyntaxToUID(static_cast<TransferSyntax::Enum>(code), std::string()),
       std::to_string(kHeight), std::to_string(kWidth), std::to_string(kind.samples),
       std::to_string(kind.bitsAllocated), std::to_string(kind.bitsStored)});
  if (!result.Succeeded()) {
    ADD_FAILURE() << result.output;
    return false;
  }
  // The output is read as bare samples of two little-endian bytes each, for 8-bit kinds too: 34 12
  // becomes 0x1234. The size is not checked here; the caller compares the number of samples with
  // the frame.
  const std::string bytes = velor::testing::ReadFileBytes(out);
  // Comparing i + 1 with the size, rather than i with the size minus one, keeps an empty file from
  // wrapping round to a huge bound.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  return true;
}

// Encodes the kind's truth with the encoder, decodes it with our decoder and the tool, and
// compares the three.
void Check(DataTransformerEncoder& encoder, DataTransformerDecoder& decoder, const Oracle& oracle,
           const ImageKind& kind, bool lossless, int32_t code = 0)
{
  // The ASSERT macros below only leave this function, so the callers' loops go on with the next
  // kind; the trace tells which tool and kind a failure belongs to.
  SCOPED_TRACE(oracle.program + " " + kind.name);
  const TruthImage truth = MakeTruth(kind, kWidth, kHeight);
  ImageDataRow source;
  DescribeContainer(source.ImagePixel, kind, kWidth, kHeight);
  FillFrame(source.ImagePixel.Frames, 0, kind, truth, SourceRows::PaddedUp);
  PointerDataType stored;
  ASSERT_TRUE(encoder.EncodeFrame(source.ImagePixel.Frames.GetFrame(0), stored));

  ImageDataRow target;
  DescribeContainer(target.ImagePixel, kind, kWidth, kHeight);
  FrameContainerDataType& frames = target.ImagePixel.Frames;
  // The target describes the compressed frame and the layout wanted after decoding, so these
  // fields are set before DecodeFrames runs.
  frames.Compressed = true;
  frames.Interlacing = Interlacing::Interleaved;
  // Bytes per row without padding: 37 * 3 * 8 / 8 = 111 for 8-bit colour, 37 * 1 * 16 / 8 = 74 for
  // 16-bit grey.
  frames.LineStep = static_cast<int>(kWidth * kind.samples * kind.bitsAllocated / 8);
  // The same encoded bytes go to our decoder here and into the tool's input file below, so a
  // difference in pixels comes from decoding alone.
  frames.AddFrame(0)->SetPlane(stored.GetData(), stored.GetSize(), 0, false);
  ASSERT_TRUE(decoder.DecodeFrames(target.ImagePixel));

  // The process id keeps test processes that run at the same time out of each other's files. Tests
  // within one process run in turn and can reuse the folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("velor_transformer_oracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string in = (folder / oracle.streamName).string();
  const std::string out = (folder / (kind.samples == 1 ? "out.pgm" : "out.ppm")).string();
  velor::testing::WriteFileBytes(in, stored.GetData(), stored.GetSize());
  Pnm image;
  // The GDCM output has no header, so the sizes are filled in from the expected ones. The size
  // checks after this branch then hold by construction, and the sample count is the real check.
  if (oracle.program == "gdcm") {
    image.width = kWidth;
    image.height = kHeight;
    image.channels = kind.samples;
    const bool decoded = DecodeWithGdcm(in, out, code, kind, image.samples);
    // Removed before the assertions, which would otherwise return first and leave the folder
    // behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(image.samples.size(), size_t{kWidth} * kHeight * kind.samples);
  } else {
    const auto result = velor::testing::RunProgram(oracle.Arguments(in, out));
    ASSERT_TRUE(result.Succeeded()) << result.output;
    ASSERT_TRUE(ParsePnm(velor::testing::ReadFileBytes(out), image));
    std::filesystem::remove_all(folder);
  }
  // These must hold before the loop, which indexes the tool's samples with kWidth and the kind's
  // sample count.
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  ASSERT_EQ(image.channels, kind.samples);

  // Mismatches are counted so that a bad frame gives one failure instead of one for each of its
  // 777 pixels. In a lossless check a sample can count twice, once against our decoder and once
  // against the truth.
  uint32_t mismatches = 0;
  for (uint32_t r = 0; r < kHeight; ++r)
    for (uint32_t c = 0; c < kWidth; ++c)
      for (uint32_t s = 0; s < kind.samples; ++s) {
        const uint32_t theirs = image.samples[(size_t{r} * kWidth + c) * kind.samples + s];
        const uint32_t ours = DecodedSample(frames, 0, r, c, s);
        // The match must be exact for lossy streams too; there it only shows that both decoders
        // agree, not that the pixels are close to the source.
        mismatches += theirs != ours;
        if (lossless)
          mismatches += theirs != truth.At(r, c, s);
      }
  EXPECT_EQ(mismatches, 0u);
}

// Looks a kind up by the text of its name. An unknown name gives the first kind, so names passed
// in must match the table exactly.
const ImageKind& Kind(const char* name)
{
  for (const ImageKind& kind : kImageKinds)
    if (std::string(kind.name) == name)
      return kind;
  return kImageKinds[0];
}

// Both syntaxes are lossy at 8 bits, so the source pixels are not compared. Each kind gets a new
// encoder and decoder, so no state carries over from one frame to the next.
TEST(TransformerOracleTest, DjpegDecodesOurEightBitStreamsToOurPixels)
{
  const Oracle djpeg{"djpeg", "frame.jpg"};
  for (int32_t code :
       {TransferSyntax::JPEGBaseline_Process1, TransferSyntax::JPEGExtended_Process2_4}) {
    SCOPED_TRACE(code);
    for (const char* kind : {"grey8", "rgb8planar", "rgb8interleaved", "rgb8swapped"}) {
      DataTransformerEncoderJpeg encoder(code);
      DataTransformerDecoderJpeg decoder(1, 1);
      Check(encoder, decoder, djpeg, Kind(kind), false);
    }
  }
}

// The comparison is lossless for both syntaxes, as our encoder also writes reversible streams for
// the one that permits loss. The code is not passed on to Check, which needs it only for GDCM.
TEST(TransformerOracleTest, OpjDecompressDecodesOurCodeStreamsToTheSourcePixels)
{
  const Oracle opj{"opj_decompress", "frame.j2k"};
  for (int32_t code : {TransferSyntax::JPEG2000ImageCompressionLosslessOnly,
                       TransferSyntax::JPEG2000ImageCompression}) {
    SCOPED_TRACE(code);
    for (const ImageKind& kind : kImageKinds) {
      DataTransformerEncoderJpeg2000 encoder(code);
      DataTransformerDecoderJpeg2000 decoder(-4, 1);
      Check(encoder, decoder, opj, kind, true);
    }
  }
}
TEST(TransformerOracleTest, GdcmDecodesOurDeepAndLosslessJpegStreams)
{
  const Oracle gdcm{"gdcm", "frame.jpg"};
  // Lossless is set per stream because one syntax covers both cases here: under
  // JPEGExtended_Process2_4 the 12-bit kind loses samples while the 16-bit kind must come back
  // unchanged.
  struct Stream
  {
    int32_t code;
    const char* kind;
    bool lossless;
  } streams[] = {{TransferSyntax::JPEGExtended_Process2_4, "grey12in16", false},
                 {TransferSyntax::JPEGExtended_Process2_4, "grey16", true}};
  for (const Stream& s : streams) {
    SCOPED_TRACE(s.code);
    DataTransformerEncoderJpeg encoder(s.code);
    DataTransformerDecoderJpeg decoder(4, 1);
    // GDCM is given the syntax a file of these streams names (16 bits are lossless).
    Check(encoder, decoder, gdcm, Kind(s.kind), s.lossless,
          encoder.StreamTransferSyntax(Kind(s.kind).bitsStored));
  }
  // With these two syntaxes the requested code is handed to GDCM as it is, and every kind must
  // come back as encoded.
  for (int32_t code : {TransferSyntax::JPEGLosslessNonHierarchical_Process14,
                       TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14}) {
    SCOPED_TRACE(code);
    for (const ImageKind& kind : kImageKinds) {
      DataTransformerEncoderJpeg encoder(code);
      DataTransformerDecoderJpeg decoder(1, 1);
      Check(encoder, decoder, gdcm, kind, true, code);
    }
  }
}
} // namespace

// Whether a JPEG 2000 code stream lost samples is read from its header: opj_compress's streams
// with the irreversible wavelet (bare, and inside a JP2 file) are lossy, its default reversible
// ones and ours (for either syntax) are not.
TEST(TransformerOracleTest, IrreversibleCodeStreamsOfOpjCompressAreLossy)
{
  velor::testing::TempSystemRoot folder;
  // A maximum of 255 means one byte per sample, and the last line end is the single white-space
  // byte before them.
  std::string pgm = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  // As 7 and 256 share no factor, the values repeat only after 256 pixels and every byte value
  // occurs among the 777. Pixel 37, for example, gets 259 % 256 = 3.
  for (uint32_t i = 0; i < kWidth * kHeight; ++i)
    pgm.push_back(static_cast<char>(i * 7 % 256));
  const std::string source = folder / "source.pgm";
  velor::testing::WriteFileBytes(source, pgm);
  // Every stream is judged by an encoder built for the same syntax, so different answers can only
  // come from the bytes of the streams.
  const auto lossyMethodOf = [](const std::string& bytes) {
    PointerDataType stream;
    auto* data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    stream.SetData(data, static_cast<uint32_t>(bytes.size()));
    return DataTransformerEncoderJpeg2000(TransferSyntax::JPEG2000ImageCompression)
        .LossyMethod(stream);
  };
  // Unknown is the answer for a stream without loss. The .jp2 case has the code stream wrapped in
  // a file format, so its header is not at the first byte.
  const struct
  {
    const char* name;
    std::vector<std::string> options;
    LossyCompressionMethod::Enum method;
  } cases[] = {
      {"reversible.j2k", {}, LossyCompressionMethod::Unknown},
      {"irreversible.j2k", {"-I"}, LossyCompressionMethod::ISO_15444_1},
      {"irreversible.jp2", {"-I"}, LossyCompressionMethod::ISO_15444_1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = folder / c.name;
    // Three resolutions: the default six do not fit so small an image.
    std::vector<std::string> command = {"opj_compress", "-i", source, "-o", out, "-n", "3"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    const auto made = velor::testing::RunProgram(command);
    ASSERT_TRUE(made.Succeeded()) << made.output;
    EXPECT_EQ(lossyMethodOf(velor::testing::ReadFileBytes(out)), c.method);
  }
  // Our own streams need only be encoded here, not decoded. The syntax that permits loss must give
  // Unknown as well, since the answer follows the stream and not the syntax.
  for (int32_t code : {TransferSyntax::JPEG2000ImageCompressionLosslessOnly,
                       TransferSyntax::JPEG2000ImageCompression}) {
    SCOPED_TRACE(code);
    for (const ImageKind& kind : kImageKinds) {
      SCOPED_TRACE(kind.name);
      ImageDataRow source;
      DescribeContainer(source.ImagePixel, kind, kWidth, kHeight);
      FillFrame(source.ImagePixel.Frames, 0, kind, MakeTruth(kind, kWidth, kHeight),
                SourceRows::Packed);
      DataTransformerEncoderJpeg2000 encoder(code);
      PointerDataType stream;
      ASSERT_TRUE(encoder.EncodeFrame(source.ImagePixel.Frames.GetFrame(0), stream));
      EXPECT_EQ(encoder.LossyMethod(stream), LossyCompressionMethod::Unknown);
    }
  }
}
