#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundations/imaging/VXImage.h"
#include "foundations/imaging/VXInterlacer.h"

class VXCodecProgress;

// A concrete decoder D that writes each decoded row into a VXImage: BeginOutput allocates the
// target for the decoded description, OnRow deinterleaves the row into its planes.
template <class D>
class VXImageDecoderTemplate : public D
{
public:
  explicit VXImageDecoderTemplate(VXCodecProgress* progress) : D(progress) {}
  ~VXImageDecoderTemplate() override { deinterlacer_.reset(); }

  void SetTarget(VXImage* target) { target_ = target; }
  VXImage* GetTarget() const { return target_; }

  bool OnRow(int row, const uint8_t* data, int bytes) override
  {
    if (!deinterlacer_)
      return false;
    return deinterlacer_->ReadRows(row, data, bytes, 1);
  }

  bool BeginOutput() override
  {
    deinterlacer_.reset();
    if (target_ == nullptr)
      return false;
    if (!target_->Allocate(this->width_, this->height_, static_cast<uint32_t>(this->channels_),
                           static_cast<uint32_t>(this->bits_), 0))
      return false;
    deinterlacer_ = velor::imaging::CreateImageDeinterlacer(*target_, 0);
    if (!deinterlacer_) {
      target_->Release();
      return false;
    }
    return true;
  }

  bool EndOutput() override
  {
    deinterlacer_.reset();
    return true;
  }

  bool AbortOutput() override
  {
    if (target_ != nullptr)
      target_->Release();
    return true;
  }

protected:
  VXImage* target_ = nullptr;
  std::unique_ptr<VXDeinterlacer> deinterlacer_;
};

// A VXImageDecoderTemplate for decoders whose ReadRow can write a row anywhere: a one-plane target
// whose container is the decoded one takes each row straight from the decoder into its plane (no
// row buffer, no copy); other layouts go through the row buffer and the deinterlacer.
template <class D>
class VXImageDecoderDirectTemplate : public VXImageDecoderTemplate<D>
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
    direct_ = target.GetChannels() == 1u &&
              (this->containerBits_ == 8 || this->containerBits_ == 16) &&
              target.GetContainerBits() == static_cast<uint32_t>(this->containerBits_) &&
              target.GetWidth() == this->width_ && target.GetHeight() == this->height_;
    return true;
  }

  bool ReadRow(int row, uint8_t* buffer, int bytes) override
  {
    if (!direct_)
      return D::ReadRow(row, buffer, bytes);
    if (row < 0 || row >= this->height_ || bytes != this->width_ * (this->containerBits_ / 8))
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
