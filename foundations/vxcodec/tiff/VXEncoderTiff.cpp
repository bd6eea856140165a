/*
 * Writes grey or RGB images as single-strip TIFFs, to a file or to a memory buffer. EncodeFile and
 * EncodeMemory check CanEncode, open a libtiff handle and pass it to EncodeOpened, which publishes
 * it in tiff_ for the length of one Encode call. Setup and WriteRow work on tiff_ and fail while
 * it is null, and the tags must be written before the first scanline.
 */
#include "foundations/vxcodec/tiff/VXEncoderTiff.h"

#include "foundations/core/Guarded.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/tiff/TiffWrapper.h"

using namespace velor::vxcodec;

VXEncoderTiff::VXEncoderTiff(VXCodecProgress* progress) : VXEncoder(progress)
{
  TiffInstallMessageHandlers();
}

VXEncoderTiff::VXEncoderTiff(int width, int height, int channels, int bits, int containerBits,
                             VXCodecProgress* progress)
    : VXEncoder(width, height, channels, bits, containerBits, progress)
{
  TiffInstallMessageHandlers();
}

VXEncoderTiff::~VXEncoderTiff() = default;

bool VXEncoderTiff::EncodeOpened(TIFF* tiff)
{
  if (tiff == nullptr)
    return false;
  // The handle owns the TIFF until this function returns, so tiff_ is cleared before then and does
  // not outlive it.
  TiffHandle handle(tiff);
  tiff_ = tiff;
  const bool ok = velor::core::Guarded(false, [&] { return Encode(); });
  tiff_ = nullptr;
  return ok;
}

bool VXEncoderTiff::EncodeFile(const std::string& path)
{
  if (!CanEncode())
    return false;
  return EncodeOpened(TiffOpenFileForWriting(path));
}

bool VXEncoderTiff::EncodeMemory(uint8_t*& outData, size_t& outSize)
{
  outData = nullptr;
  outSize = 0;
  if (!CanEncode())
    return false;
  TIFF* tiff = TiffOpenMemoryForWriting(&outData, &outSize);
  if (tiff == nullptr)
    return false;
  // The bytes are handed over when the handle closes, so the handle must be gone before the
  // result is looked at.
  const bool ok = EncodeOpened(tiff);
  if (!ok) {
    // A failed encode may still have handed over bytes. They are a new[] array, so after a success
    // the caller frees outData with delete[].
    delete[] outData;
    outData = nullptr;
    outSize = 0;
  }
  return ok && outData != nullptr;
}

bool VXEncoderTiff::Setup()
{
  const unsigned container = GetContainerBits();
  return container != 0 && WriteTags(container);
}

bool VXEncoderTiff::WriteRow(int row, uint8_t* data, int /*bytes*/)
{
  if (tiff_ == nullptr || row < 0)
    return false;
  // libtiff answers 1 on success and -1 on error; the sample argument 0 has no effect with
  // contiguous planes.
  return TIFFWriteScanline(tiff_, data, static_cast<uint32_t>(row), 0) == 1;
}

int VXEncoderTiff::GetShift()
{
  // 12 bits in a 16-bit container give -4, which scales samples up, while the positive shift of
  // VXEncoderTiff8 drops low bits.
  return expandToContainer_ != 0 ? bits_ - static_cast<int>(GetContainerBits()) : 0;
}

bool VXEncoderTiff::WriteTags(unsigned bitsPerSample)
{
  if (tiff_ == nullptr || width_ <= 0 || height_ <= 0)
    return false;
  if (channels_ != 1 && channels_ != 3)
    return false;
  TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width_));
  TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height_));
  TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(channels_));
  TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bitsPerSample));
  TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC,
               channels_ == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height_));
  // 0 means uncompressed, 2 LZW with the predictor and any other value plain LZW.
  int compression = GetTiffCompression();
  // Horizontal differencing is only used on 8-bit samples.
  if (bitsPerSample == 16 && compression == 2)
    compression = 1;
  if (compression == 0) {
    TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  } else {
    TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The predictor tag belongs to the LZW codec, so libtiff accepts it only once the compression
    // is set.
    if (compression == 2)
      TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  TIFFSetField(tiff_, TIFFTAG_DATETIME, TiffDateTimeText());
  TIFFSetField(tiff_, TIFFTAG_IMAGEDESCRIPTION, comment_.c_str());
  return true;
}

bool VXEncoderTiff8::Setup()
{
  return WriteTags(8);
}

int VXEncoderTiff8::GetShift()
{
  // 12-bit samples shift by 4 and 16-bit ones by 8.
  return bits_ - 8;
}
