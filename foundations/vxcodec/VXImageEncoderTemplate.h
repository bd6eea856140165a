#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXInterlacer.h"

class VXCodecProgress;

// A concrete encoder E that reads each row from a planar VXBuffer2D through an interlacer,
// shifted by the encoder's GetShift.
template <class E>
class VXImageEncoderTemplate : public E
{
public:
  VXImageEncoderTemplate(VXBuffer2D* source, VXCodecProgress* progress)
      : E(source != nullptr ? source->GetWidth() : 0, source != nullptr ? source->GetHeight() : 0,
          source != nullptr ? static_cast<int>(source->GetChannels()) : 0,
          source != nullptr ? static_cast<int>(source->GetBits()) : 0,
          source != nullptr ? static_cast<int>(source->GetContainerBits()) : 0, progress),
        source_(source)
  {
  }
  ~VXImageEncoderTemplate() override { interlacer_.reset(); }

  bool CanEncode() override { return source_ != nullptr && source_->IsValid() && E::CanEncode(); }

  bool BeginInput() override
  {
    interlacer_.reset();
    if (source_ == nullptr || !source_->IsValid())
      return false;
    interlacer_ = velor::imaging::CreateImageInterlacer(*source_, this->GetShift());
    return interlacer_ != nullptr;
  }

  bool GetRow(int row, uint8_t* buffer, int bytes) override
  {
    if (!interlacer_)
      return false;
    return interlacer_->WriteRows(row, buffer, bytes, 1);
  }

  bool EndInput() override
  {
    interlacer_.reset();
    return true;
  }

protected:
  VXBuffer2D* source_ = nullptr;
  std::unique_ptr<VXInterlacer> interlacer_;
};

// A VXImageEncoderTemplate for encoders whose WriteRow only reads the row: a one-plane source
// whose rows are already what the encoder takes (no shift, the container of the interleaved row)
// goes to WriteRow straight from its plane, without the copy into the row buffer.
template <class E>
class VXImageEncoderDirectTemplate : public VXImageEncoderTemplate<E>
{
  using Base = VXImageEncoderTemplate<E>;

public:
  using Base::Base;

  bool BeginInput() override
  {
    direct_ = false;
    if (!Base::BeginInput())
      return false;
    const VXBuffer2D& source = *this->source_;
    const uint32_t container = source.GetContainerBits();
    // The interlacer's row is 8-bit exactly when the bits fit 8; with no shift and the same
    // container on both sides its row is the plane's row.
    direct_ = source.GetChannels() == 1u && this->GetShift() == 0 &&
              ((container == 8u && source.GetBits() <= 8u) ||
               (container == 16u && source.GetBits() > 8u && source.GetBits() <= 16u)) &&
              source.GetPlanePtr(0) != nullptr;
    return true;
  }

  bool GetRow(int row, uint8_t* buffer, int bytes) override
  {
    return direct_ || Base::GetRow(row, buffer, bytes);
  }

  bool WriteRow(int row, uint8_t* data, int bytes) override
  {
    if (!direct_)
      return E::WriteRow(row, data, bytes);
    const VXBuffer2D& source = *this->source_;
    if (row < 0 || row >= source.GetHeight() ||
        bytes != source.GetWidth() * static_cast<int>(source.GetContainerBits() / 8))
      return false;
    return E::WriteRow(
        row, source.GetPlanePtr(0) + static_cast<ptrdiff_t>(row) * source.GetStride(), bytes);
  }

  bool EndInput() override
  {
    direct_ = false;
    return Base::EndInput();
  }

private:
  bool direct_ = false;
};
