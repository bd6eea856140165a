#pragma once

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
