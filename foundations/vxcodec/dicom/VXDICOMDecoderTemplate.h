#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpegTurbo.h"

// A decoder D that writes the decoded rows, interleaved, into one block handed to the caller
// through `output` (rowBytes x height bytes), each row read straight into the block.
template <class D>
class VXDICOMDecoderTemplate : public D
{
public:
  VXDICOMDecoderTemplate(VXCodecProgress* progress, std::unique_ptr<uint8_t[]>* output)
      : D(progress), output_(output)
  {
  }

  bool BeginOutput() override
  {
    if (output_ == nullptr)
      return false;
    output_->reset();
    rowBytes_ = this->GetRowBytes();
    if (rowBytes_ <= 0 || this->height_ <= 0)
      return false;
    output_->reset(new (
        std::nothrow) uint8_t[static_cast<size_t>(rowBytes_) * static_cast<size_t>(this->height_)]);
    return *output_ != nullptr;
  }

  // Each row goes from the decoder straight to its place in the block.
  bool ReadRow(int row, uint8_t* /*buffer*/, int bytes) override
  {
    if (output_ == nullptr || *output_ == nullptr || row < 0 || row >= this->height_ ||
        bytes != rowBytes_)
      return false;
    return D::ReadRow(
        row, output_->get() + static_cast<size_t>(row) * static_cast<size_t>(rowBytes_), bytes);
  }

  bool OnRow(int /*row*/, const uint8_t* /*data*/, int /*bytes*/) override { return true; }

  bool AbortOutput() override
  {
    if (output_ != nullptr)
      output_->reset();
    rowBytes_ = 0;
    return true;
  }

  int GetOutputRowBytes() const { return rowBytes_; }

protected:
  std::unique_ptr<uint8_t[]>* output_;
  int rowBytes_ = 0;
};

// Compressed DICOM frames name their precision in Bits Stored, which picks the libjpeg build.
class VXDICOMDecoderJpeg : public VXDICOMDecoderTemplate<VXDecoderJpeg>
{
public:
  VXDICOMDecoderJpeg(VXCodecProgress* progress, std::unique_ptr<uint8_t[]>* output, int bitsStored)
      : VXDICOMDecoderTemplate<VXDecoderJpeg>(progress, output), bitsStored_(bitsStored)
  {
  }

  std::unique_ptr<VXDecoder> CreateSubDecoder(int kind) override
  {
    switch (kind) {
    case 0:
      return std::make_unique<VXDICOMDecoderTemplate<VXDecoderJpeg8>>(progress_, output_);
    case 1:
      return std::make_unique<VXDICOMDecoderTemplate<VXDecoderJpeg12>>(progress_, output_);
    case 2:
      return std::make_unique<VXDICOMDecoderTemplate<VXDecoderJpeg16>>(progress_, output_);
    case 3:
      return std::make_unique<VXDICOMDecoderTemplate<VXDecoderJpegTurbo>>(progress_, output_);
    default:
      return nullptr;
    }
  }

  bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) override
  {
    Reset();
    if (!FindJpegStart(data, size, true))
      return false;
    int kind = bitsStored_ == 8 ? 0 : bitsStored_ == 12 ? 1 : bitsStored_ == 16 ? 2 : -1;
    // 8-bit DCT frames go to libjpeg-turbo, lossless ones stay with the 8-bit build.
    if (kind == 0 && JpegFrameSuitsTurbo(FindJpegFrame(data, size)))
      kind = 3;
    if (DecodeWith(kind, data, size, headerOnly))
      return true;
    // Writers commonly code 12 stored bits at the 16-bit precision of their container.
    return kind == 1 && DecodeWith(2, data, size, headerOnly);
  }

protected:
  bool DecodeWith(int kind, const uint8_t* data, size_t size, bool headerOnly)
  {
    std::unique_ptr<VXDecoder> sub = CreateSubDecoder(kind);
    if (!sub || !sub->DecodeMemory(data, size, headerOnly))
      return false;
    CopyHeaderFrom(*sub);
    rowBytes_ = GetRowBytes();
    return true;
  }

  int bitsStored_;
};

#ifdef VXCODEC_WITHOUT_JPEG2000
// The names the plug-in builds know these classes by.
template <class D>
using VXDecoderJpegDICOMTemplate = VXDICOMDecoderTemplate<D>;
using VXDecoderJpegDICOM = VXDICOMDecoderJpeg;
#endif
