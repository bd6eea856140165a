// The JPEG, JPEG 2000 and DICOM codecs against outside tools: DICOM files made by pydicom, DCMTK
// (img2dcm, dcmcjpeg, dcmcrle, dcmconv, dcmodify) and GDCM (gdcmconv) load to the pixels pydicom
// reads; our JPEG streams decode alike in DCMTK's dcmdjpeg with the expected frame markers and
// comments; our JPEG 2000 files decode identically in opj_decompress with the parameters opj_dump
// shows; our Secondary Capture files pass dciodvfy and read back in pydicom.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/jpeg/VXImageEncoderJpeg.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

const std::string kScript = std::string(VELOR_TEST_DIR) + "/oracle/compressed_oracle.py";

std::string RunOracle(const std::string& command, const std::string& folder)
{
  return velor::testing::RunPython(kScript, {command, folder}).output;
}

void ExpectOracleOk(const std::string& output)
{
  EXPECT_NE(output.find("RESULT OK"), std::string::npos) << output;
}

// Samples as the oracle's raw files hold them: plane after plane, little-endian words.
void WriteRaw(const std::string& path, const VXBuffer2D& image)
{
  std::vector<uint8_t> bytes;
  for (uint32_t p = 0; p < image.GetChannels(); ++p)
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x) {
        const uint32_t v = Sample(image, p, x, y);
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
  WriteBytes(path, bytes);
}

void WriteText(const std::string& path, const std::string& text)
{
  std::ofstream(path) << text;
}

std::string Description(const VXBuffer2D& image)
{
  std::ostringstream text;
  text << image.GetWidth() << " " << image.GetHeight() << " " << image.GetChannels() << " "
       << image.GetBits();
  return text.str();
}

// Loads every file of an oracle manifest: lines "name refuse ..." must fail and leave no
// planes; lines "name load tolerance width height channels bits" must load to the samples of
// name.raw within the tolerance.
struct ManifestCounts
{
  int loaded = 0;
  int refused = 0;
};

ManifestCounts LoadManifestFiles(const TempFolder& folder, const std::string& extension, int flags)
{
  ManifestCounts counts;
  std::ifstream manifest(folder / "manifest.txt");
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name;
    std::string expectation;
    fields >> name >> expectation;
    SCOPED_TRACE(line);
    const std::string path = folder / (name + extension);
    VXImage image;
    if (expectation == "refuse") {
      EXPECT_FALSE(LoadImageFile(&image, path, nullptr, nullptr, flags));
      EXPECT_EQ(image.GetPlanePtr(0), nullptr);
      ++counts.refused;
      continue;
    }
    uint32_t tolerance = 0;
    int width = 0;
    int height = 0;
    uint32_t channels = 0;
    uint32_t bits = 0;
    fields >> tolerance >> width >> height >> channels >> bits;
    if (!LoadImageFile(&image, path, nullptr, nullptr, flags)) {
      ADD_FAILURE() << "does not load";
      continue;
    }
    ++counts.loaded;
    EXPECT_EQ(image.GetBits(), bits);
    const std::vector<uint8_t> raw = ReadBytes(folder / (name + ".raw"));
    if (image.GetWidth() != width || image.GetHeight() != height ||
        image.GetChannels() != channels ||
        raw.size() != static_cast<size_t>(width) * height * channels * 2) {
      ADD_FAILURE() << "loaded as " << Description(image);
      continue;
    }
    uint32_t worst = 0;
    for (uint32_t p = 0; p < channels; ++p)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const size_t i = 2 * ((static_cast<size_t>(p) * height + y) * width + x);
          const int64_t want = raw[i] | (raw[i + 1] << 8);
          const int64_t got = Sample(image, p, x, y);
          worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::llabs(want - got)));
        }
    EXPECT_LE(worst, tolerance);
  }
  return counts;
}

} // namespace

TEST(CompressedCodecOracle, DicomFilesOfOutsideToolsLoadToThePixelsPydicomReads)
{
  TempFolder folder;
  const std::string made = RunOracle("make-dicom", folder.Path().string());
  ASSERT_NE(made.find("RESULT OK"), std::string::npos) << made;
  const ManifestCounts counts = LoadManifestFiles(folder, ".dcm", 4);
  EXPECT_GE(counts.loaded, 15);
  EXPECT_GE(counts.refused, 4);
}

// Our decoder's colour conversion and chroma upsampling against Pillow's on lossy files Pillow
// wrote: both use the same integer transform, so the samples agree exactly.
TEST(CompressedCodecOracle, LossyJpegFilesDecodeLikePillow)
{
  TempFolder folder;
  const std::string made = RunOracle("make-jpeg", folder.Path().string());
  ASSERT_NE(made.find("RESULT OK"), std::string::npos) << made;
  EXPECT_EQ(LoadManifestFiles(folder, ".jpg", 0).loaded, 6);
}

TEST(CompressedCodecOracle, OurJpegStreamsDecodeInDcmtk)
{
  TempFolder folder;
  struct Case
  {
    const char* name;
    uint32_t channels;
    uint32_t bits;
    int mode;
    int marker;
    int tolerance;
    const char* comment;
  };
  const Case cases[] = {
      {"baseline8", 1, 8, 0, 0xC0, 2, "acquired image"},
      {"baseline8rgb", 3, 8, 0, 0xC0, 2, ""},
      {"lossless8", 1, 8, 1, 0xC3, 0, "lossless 8"},
      {"extended12", 1, 12, 0, 0xC1, 8, ""},
      {"lossless12", 1, 12, 1, 0xC3, 0, ""},
      {"lossless16", 1, 16, 0, 0xC3, 0, "sixteen"},
      {"lossless16rgb", 3, 16, 1, 0xC3, 0, ""},
  };
  const int savedMode = GetJpegEncodingMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetJpegEncodingMode(&c.mode);
    SetJpegQuality(90);
    VXImage source;
    ASSERT_TRUE(source.Allocate(64, 40, c.channels, c.bits, 0));
    // Smooth content for the lossy cases, the busy pattern for the lossless ones.
    for (uint32_t p = 0; p < c.channels; ++p)
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
          const uint32_t smooth = static_cast<uint32_t>(x * 3 + y * 5 + p * 40) % 1024;
          const uint32_t value = c.marker == 0xC3 ? Pattern(x, y, p, c.bits)
                                 : c.bits >= 10   ? smooth << (c.bits - 10)
                                                  : smooth >> (10 - c.bits);
          SetSample(source, p, x, y, value);
        }
    VXImageEncoderJpeg encoder(&source, nullptr);
    encoder.SetComment(c.comment);
    ASSERT_TRUE(encoder.EncodeFile(folder / (std::string(c.name) + ".jpg")));
    WriteRaw(folder / (std::string(c.name) + ".raw"), source);
    std::ostringstream description;
    description << Description(source) << " " << c.marker << " " << c.tolerance << " " << c.comment;
    WriteText(folder / (std::string(c.name) + ".src"), description.str());
  }
  SetJpegEncodingMode(&savedMode);
  ExpectOracleOk(RunOracle("check-jpeg", folder.Path().string()));
}

// Saves a pattern image through the registry and writes beside it the samples and description
// the oracle compares with.
struct SavedCase
{
  const char* file;
  uint32_t channels;
  uint32_t bits;
};

static void SaveWithReference(const TempFolder& folder, const SavedCase& c, int width, int height)
{
  SCOPED_TRACE(c.file);
  VXImage source;
  FillPattern(source, width, height, c.channels, c.bits);
  ASSERT_TRUE(SaveImageFile(&source, folder / c.file, nullptr, nullptr, 0));
  const std::string file = c.file;
  const std::string stem = file.substr(0, file.rfind('.'));
  WriteRaw(folder / (stem + ".raw"), source);
  WriteText(folder / (stem + ".src"), Description(source));
}

TEST(CompressedCodecOracle, OurJpeg2000FilesDecodeIdenticallyInOpenJpegTools)
{
  TempFolder folder;
  const SavedCase cases[] = {{"grey16.j2k", 1, 16},
                             {"grey8.jp2", 1, 8},
                             {"rgb8.jp2", 3, 8},
                             {"rgb16.j2k", 3, 16},
                             {"grey12.J2K", 1, 12}};
  for (const SavedCase& c : cases)
    SaveWithReference(folder, c, 75, 50);
  ExpectOracleOk(RunOracle("check-j2k", folder.Path().string()));
}

TEST(CompressedCodecOracle, SecondaryCaptureFilesPassDciodvfyAndPydicom)
{
  TempFolder folder;
  const SavedCase cases[] = {{"grey12.dcm", 1, 12},
                             {"grey12-again.dcm", 1, 12},
                             {"rgb8.dcm", 3, 8},
                             {"grey16.dcm", 1, 16},
                             {"odd8.dcm", 1, 8}};
  for (const SavedCase& c : cases) {
    // An odd width for 8-bit grey makes the pixel data odd-sized.
    SaveWithReference(folder, c, c.bits == 8 && c.channels == 1 ? 33 : 40, 21);
  }
  ExpectOracleOk(RunOracle("check-sc", folder.Path().string()));
}
