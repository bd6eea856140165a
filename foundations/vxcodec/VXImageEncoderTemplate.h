#pragma once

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
