#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundations/vxcodec/VXImageDecoderTemplate.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpegTurbo.h"

// One build's decoder writing into a VXImage. A one-plane 8-bit target takes each row straight
// from the library into its plane; other layouts go through the row buffer and the
// deinterlacer.
template <class D>
class VXImageDecoderJpegBuild : public VXImageDecoderTemplate<D>
{
  using Base = VXImageDecoderTemplate<D>;

public:
  using Base::Base;

  bool BeginOutput() override
  {
    direct_ = false;
    if (!Base::BeginOutput())
      return false;
    const VXImage& target = *this->target_;
    direct_ = target.GetChannels() == 1u && target.GetContainerBits() == 8u &&
              this->containerBits_ == 8 && target.GetWidth() == this->width_ &&
              target.GetHeight() == this->height_;
    return true;
  }

  bool ReadRow(int row, uint8_t* buffer, int bytes) override
  {
    if (!direct_)
      return D::ReadRow(row, buffer, bytes);
    if (row < 0 || row >= this->height_ || bytes != this->width_)
      return false;
    uint8_t* plane = this->target_->GetPlanePtr(0);
    return plane != nullptr &&
           D::ReadRow(row, plane + static_cast<ptrdiff_t>(row) * this->target_->GetStride(), bytes);
  }

  bool OnRow(int row, const uint8_t* data, int bytes) override
  {
    return direct_ || Base::OnRow(row, data, bytes);
  }

  bool EndOutput() override
  {
    direct_ = false;
    return Base::EndOutput();
  }

  bool AbortOutput() override
  {
    direct_ = false;
    return Base::AbortOutput();
  }

private:
  bool direct_ = false;
};

class VXImageDecoderJpeg8 : public VXImageDecoderJpegBuild<VXDecoderJpeg8>
{
public:
  using VXImageDecoderJpegBuild<VXDecoderJpeg8>::VXImageDecoderJpegBuild;
};

class VXImageDecoderJpeg12 : public VXImageDecoderJpegBuild<VXDecoderJpeg12>
{
public:
  using VXImageDecoderJpegBuild<VXDecoderJpeg12>::VXImageDecoderJpegBuild;
};

class VXImageDecoderJpeg16 : public VXImageDecoderJpegBuild<VXDecoderJpeg16>
{
public:
  using VXImageDecoderJpegBuild<VXDecoderJpeg16>::VXImageDecoderJpegBuild;
};

class VXImageDecoderJpegTurbo : public VXImageDecoderJpegBuild<VXDecoderJpegTurbo>
{
public:
  using VXImageDecoderJpegBuild<VXDecoderJpegTurbo>::VXImageDecoderJpegBuild;
};

// The sub-decoders write straight into this decoder's target.
class VXImageDecoderJpeg : public VXImageDecoderTemplate<VXDecoderJpeg>
{
public:
  using VXImageDecoderTemplate<VXDecoderJpeg>::VXImageDecoderTemplate;

  std::unique_ptr<VXDecoder> CreateSubDecoder(int kind) override
  {
    switch (kind) {
    case 0:
      return WithTarget(std::make_unique<VXImageDecoderJpeg8>(progress_));
    case 1:
      return WithTarget(std::make_unique<VXImageDecoderJpeg12>(progress_));
    case 2:
      return WithTarget(std::make_unique<VXImageDecoderJpeg16>(progress_));
    case 3:
      return WithTarget(std::make_unique<VXImageDecoderJpegTurbo>(progress_));
    default:
      return nullptr;
    }
  }

private:
  template <class Sub>
  std::unique_ptr<VXDecoder> WithTarget(std::unique_ptr<Sub> sub)
  {
    sub->SetTarget(target_);
    return sub;
  }
};
