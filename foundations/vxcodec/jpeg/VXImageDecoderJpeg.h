/*
 * Lets the JPEG decoders write into a VXImage. The general decoder inherits the trial of builds
 * from VXDecoderJpeg and replaces only the factory, so each build it tries is an image-writing one
 * that shares its target.
 */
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

// One build's decoder writing into a VXImage; a one-plane target takes each row straight from
// the library into its plane.
template <class D>
using VXImageDecoderJpegBuild = VXImageDecoderDirectTemplate<D>;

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

  // Called once per attempt while progress_ points to the base's temporary noting sink. The
  // sub-decoder must therefore not outlive that attempt.
  std::unique_ptr<VXDecoder> CreateSubDecoder(int kind) override
  {
    // The numbers must match the base's order 3, 0, 1, 2. A 12-bit stream skips kind 3, is refused
    // by kind 0 and is decoded by kind 1.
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
  // Takes the concrete type so the target can be set before the pointer becomes a plain VXDecoder;
  // decoding starts only after this returns.
  template <class Sub>
  std::unique_ptr<VXDecoder> WithTarget(std::unique_ptr<Sub> sub)
  {
    sub->SetTarget(target_);
    return sub;
  }
};
