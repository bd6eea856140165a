// Small files whose headers claim far more than their bytes hold (each found by fuzzing, where
// it cost seconds and gigabytes): every reader refuses them before allocating for the claim.
#include <gtest/gtest.h>

#include <string>

#include "foundations/imaging/LargeBlockCache.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"

using namespace velor::vxcodec;
using velor::imaging::LargeBlockCache;

namespace {

struct ClaimCase
{
  int codecId;
  const char* file; // in the reader's corpus
};

const ClaimCase kClaims[] = {
    {4, "bmp/rle8-16776983x11-no-data.bmp"}, // RLE8 header of 184 Mpixels, then end of bitmap
    {4, "bmp/rle8-40000x35000-no-data.bmp"},
    {4, "bmp/rle4-23x33554443.bmp"},
    {4, "bmp/rle-slow-1.bmp"},
    {4, "bmp/rle-slow-2.bmp"},
    {4, "bmp/40000x35000-no-bit-count.bmp"}, // a layout no reader knows, 4.2 GB claimed
    {3, "png/text-chunk-1.6GB.png"},         // a tEXt chunk claiming 1.6 GB
    {3, "png/text-chunk-slow.png"},
    {1, "jpeg2000/siz-26216-tiles.j2k"}, // 26,216 tiles in 214 bytes
    {5, "dicom/j2k-frame-26216-tiles.dcm"},
    {5, "dicom/j2k-frame-xsiz-1048616.dcm"}, // a frame wider than the image's Columns
    {2, "tiff/654311429x3-one-strip.tif"},   // 1.96 GB declared over one strip of a few bytes
    {5, "dicom/dims-before-length.dcm"},     // 65500 x 64984 samples over a frame of a few
    {2, "tiff/many-strips-2rows.tif"},       // 524,290 strips in 118 bytes
    {2, "tiff/many-strips-3rows.tif"},
};

// Images take their planes from the cache of large blocks, which grows the largest block it holds
// to a request it has no block for and unmaps a block given back beyond its limit: a reader that
// allocated for a claim of gigabytes before refusing it leaves the cache without the block it
// held before.
TEST(ClaimedSize, ReadersRefuseWhatTheBytesCannotHold)
{
  for (const ClaimCase& c : kClaims) {
    SCOPED_TRACE(c.file);
    LargeBlockCache::Drain();
    LargeBlockCache::Give(LargeBlockCache::Take(LargeBlockCache::kSmallestBlock));
    const size_t cached = LargeBlockCache::CachedBytes();
    ASSERT_GT(cached, 0u);
    const std::string path = std::string(VELOR_TEST_DIR) + "/corpus/" + c.file;
    VXImageCodec* codec = FindImageCodecById(c.codecId);
    ASSERT_NE(codec, nullptr);
    VXImage image;
    EXPECT_FALSE(codec->Load(&image, path, nullptr, nullptr, 0));
    VXImage thumbnail;
    EXPECT_FALSE(codec->Load(&thumbnail, path, nullptr, nullptr, 1));
    EXPECT_GE(LargeBlockCache::CachedBytes(), cached);
  }
}

} // namespace
