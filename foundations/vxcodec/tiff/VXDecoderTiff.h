#pragma once

#include <cstdint>
#include <string>

#include "foundations/vxcodec/VXDecoder.h"

typedef struct tiff TIFF;

// TIFF decoder over libtiff: 8- and 16-bit samples, grey (either polarity), RGB, RGB with a
// dropped fourth sample, and palette images expanded to RGB.
class VXDecoderTiff : public VXDecoder
{
public:
  explicit VXDecoderTiff(VXCodecProgress* progress);
  ~VXDecoderTiff() override;

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;
  bool DecodeFile(const std::string& path, bool headerOnly) override;
  bool ReadHeader() override;
  int GetRowBytes() override;
  bool ReadRow(int row, uint8_t* buffer, int bytes) override;
  void SetText(const std::string& text, int index) override;
  void Reset() override;
  // second: the raw ImageDescription bytes (zero bytes kept); otherwise the comment, which is
  // the same field up to its first zero byte.
  virtual const std::string& GetText(bool second);

protected:
  std::string description_;
  TIFF* tiff_ = nullptr;
  bool invert_ = false;
  bool dropAlpha_ = false;
  bool palette_ = false;
  const uint16_t* red_ = nullptr;
  const uint16_t* green_ = nullptr;
  const uint16_t* blue_ = nullptr;

private:
  bool DecodeOpened(TIFF* tiff, bool headerOnly);
};
