#pragma once

#include <memory>

#include "foundations/vxcodec/VXImageDecoderTemplate.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg12.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg16.h"
#include "foundations/vxcodec/jpeg/VXDecoderJpeg8.h"

class VXImageDecoderJpeg8 : public VXImageDecoderTemplate<VXDecoderJpeg8>
{
public:
  using VXImageDecoderTemplate<VXDecoderJpeg8>::VXImageDecoderTemplate;
};

class VXImageDecoderJpeg12 : public VXImageDecoderTemplate<VXDecoderJpeg12>
{
public:
  using VXImageDecoderTemplate<VXDecoderJpeg12>::VXImageDecoderTemplate;
};

class VXImageDecoderJpeg16 : public VXImageDecoderTemplate<VXDecoderJpeg16>
{
public:
  using VXImageDecoderTemplate<VXDecoderJpeg16>::VXImageDecoderTemplate;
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
