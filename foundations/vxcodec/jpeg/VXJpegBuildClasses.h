#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/vxcodec/VXDecoder.h"
#include "foundations/vxcodec/VXEncoder.h"

// The decoder and encoder of one libjpeg build (8, 12 or 16 bits per sample, each with lossless
// coding; and libjpeg-turbo, 8 bits without lossless coding). The builds are the same source
// compiled once each, so each build's class lists its members from one pattern (declarations
// only): NAME names the classes, BITS is the build's sample precision. The library state lives only during one Decode*/Encode*
// call.

#define VX_JPEG_DECODER_MEMBERS(NAME, BITS)                                                        \
  public:                                                                                          \
    static constexpr int kPrecision = BITS;                                                        \
    explicit VXDecoderJpeg##NAME(VXCodecProgress* progress);                                       \
    ~VXDecoderJpeg##NAME() override;                                                               \
    bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override;                 \
    bool DecodeFile(const std::string& path, bool headerOnly) override;                            \
    bool ReadHeader() override;                                                                    \
    bool StartDecode() override;                                                                   \
    bool ReadRow(int row, uint8_t* buffer, int bytes) override;                                    \
    bool FinishDecode() override;                                                                  \
    /* Three components the caller knows to hold R, G and B: a stream without a JFIF or Adobe */   \
    /* marker, which the library would guess to be YCbCr, is not colour-converted.            */   \
    void SetComponentsAreRgb(bool rgb) { componentsAreRgb_ = rgb; }                                \
                                                                                                   \
  protected:                                                                                       \
    VXJpeg##NAME##DecodeState* state_ = nullptr;                                                   \
    bool componentsAreRgb_ = false;

#define VX_JPEG_ENCODER_MEMBERS(NAME, BITS)                                                        \
  public:                                                                                          \
    static constexpr int kPrecision = BITS;                                                        \
    explicit VXEncoderJpeg##NAME(VXCodecProgress* progress);                                       \
    VXEncoderJpeg##NAME(int width, int height, int channels, int bits, int containerBits,          \
                        VXCodecProgress* progress);                                                \
    ~VXEncoderJpeg##NAME() override;                                                               \
    bool EncodeMemory(uint8_t*& outData, size_t& outSize) override;                                \
    bool EncodeFile(const std::string& path) override;                                             \
    bool CanEncode() override;                                                                     \
    bool Setup() override;                                                                         \
    bool StartEncode() override;                                                                   \
    bool WriteRow(int row, uint8_t* data, int bytes) override;                                     \
    bool FinishEncode() override;                                                                  \
    int GetShift() override;                                                                       \
                                                                                                   \
  protected:                                                                                       \
    VXJpeg##NAME##EncodeState* state_ = nullptr;

// True when data starts with FF D8; with scan, data and size move forward to the first FF D8.
bool FindJpegStart(const uint8_t*& data, size_t& size, bool scan);
