/*
 * Lays plain samples out again with the wanted row alignment and sample order. DecodeFrames first
 * turns away groups whose sample count or Photometric Interpretation it does not handle, then
 * hands over to the base class loop, which calls DecodeFrame for each frame. DecodeFrame reads the
 * source layout, allocates the output block and picks the 8-bit or 16-bit DecodeSamples, which
 * copies, interleaves, swaps or splits the rows depending on the source and target layouts.
 */
#include "foundations/adapterbase/transformers/DataTransformerDecoderFlat.h"

#include "foundations/adapterbase/transformers/PixelFrameLayout.h"
#include "foundations/adapterbase/transformers/SimpleReinterlacerTemplate.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/imaging/CopierTemplate.h"
#include "foundations/imaging/InterlacerTemplate.h"

#include <cstdlib>
#include <memory>

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
using velor::dataadapters::FirstRow;
using velor::dataadapters::PixelFrameLayout;
using Frame = FrameContainerDataType::Frame;

// A null result stands for a missing plane or for FirstRow giving no start row; the callers treat
// both as a failed frame. The plane's own size is passed along so that the rows can be checked
// against it.
const uint8_t* SourceRows(const Frame& frame, uint32_t key, int64_t stride,
                          const PixelFrameLayout& layout, uint64_t rowBytes)
{
  const PointerDataType* plane = frame.GetPlane(key);
  if (plane == nullptr)
    return nullptr;
  return FirstRow(plane->GetData(), plane->GetSize(), stride, layout.height, rowBytes);
}

// Where the decoded rows go: a block of planes (planar output) or one plane of pixel rows; each
// plane's first row at its end for a negative line step.
struct OutputPlanes
{
  uint8_t* first[3] = {nullptr, nullptr, nullptr};
};

// With a line step of -16, height 3 and planes of 48 bytes, the first rows start at 32, 80 and
// 128, and each following row lies 16 bytes lower. Entries for planes not asked for stay null.
OutputPlanes PlaceOutput(uint8_t* block, uint64_t planeBytes, int32_t lineStep, uint32_t height,
                         uint32_t planes)
{
  OutputPlanes out;
  const uint64_t step = static_cast<uint64_t>(std::llabs(lineStep));
  for (uint32_t k = 0; k < planes && k < 3; ++k) {
    uint8_t* base = block + k * planeBytes;
    out.first[k] = lineStep < 0 ? base + step * (height - 1) : base;
  }
  return out;
}

// T is the sample type, one or two bytes wide. The block must hold the line step's size times the
// height for each output plane, as DecodeFrame allocates it. A false result may leave the block
// partly written, so the caller drops it.
template <class T>
bool DecodeSamples(const Frame& frame, const PixelFrameLayout& layout, int32_t interleave,
                   int32_t lineStep, uint8_t* block)
{
  const uint32_t width = layout.width;
  const uint32_t height = layout.height;
  const uint64_t planeRow = layout.PlaneRowBytes();
  const uint64_t pixelRow = layout.PixelRowBytes();
  const bool planarOutput = interleave == Interlacing::Planar && layout.samples > 1;
  const uint64_t outputRow = planarOutput ? planeRow : pixelRow;
  // A step shorter than a row would make neighbouring rows overlap and the outermost row run out
  // of its plane.
  if (static_cast<uint64_t>(std::llabs(lineStep)) < outputRow)
    return false;
  const uint64_t planeBytes = static_cast<uint64_t>(std::llabs(lineStep)) * height;
  const OutputPlanes out = PlaceOutput(block, planeBytes, lineStep, height, planarOutput ? 3 : 1);

  // No reordering is needed here: one sample a pixel looks the same in each layout, and equal
  // layouts differ at most in their line steps.
  if (layout.samples == 1 || layout.interlacing == interleave) {
    SimpleCopierTemplate<T> copier;
    if (planarOutput) {
      const int64_t stride = layout.SourceStride(planeRow);
      for (uint32_t k = 0; k < layout.samples; ++k) {
        const uint8_t* source = SourceRows(frame, k, stride, layout, planeRow);
        // OutputPlanes has room for three planes, so a fourth has nowhere to go.
        if (source == nullptr || k >= 3)
          return false;
        copier.CopyRows(reinterpret_cast<const T*>(source), reinterpret_cast<T*>(out.first[k]),
                        width, height, static_cast<int32_t>(stride), lineStep);
      }
      return true;
    }
    const int64_t stride = layout.SourceStride(pixelRow);
    const uint8_t* source = SourceRows(frame, 0, stride, layout, pixelRow);
    if (source == nullptr)
      return false;
    // The copier's row length counts samples, not pixels: 5 RGB pixels are 15 samples.
    return copier.CopyRows(reinterpret_cast<const T*>(source), reinterpret_cast<T*>(out.first[0]),
                           width * layout.samples, height, static_cast<int32_t>(stride), lineStep);
  }
  // The reordering paths below handle exactly three samples a pixel.
  if (layout.samples != 3)
    return false;

  if (!planarOutput) {
    if (layout.interlacing == Interlacing::Planar) {
      const int64_t stride = layout.SourceStride(planeRow);
      const uint8_t* planes[3];
      for (uint32_t k = 0; k < 3; ++k) {
        planes[k] = SourceRows(frame, k, stride, layout, planeRow);
        if (planes[k] == nullptr)
          return false;
      }
      // The swapped layout takes the planes as 2, 1, 0.
      if (interleave == Interlacing::InterleavedSwapped)
        std::swap(planes[0], planes[2]);
      SimpleInterlacerTemplate<T> interlacer;
      return interlacer.ReinterlaceRows(
          reinterpret_cast<const T*>(planes[0]), reinterpret_cast<const T*>(planes[1]),
          reinterpret_cast<const T*>(planes[2]), reinterpret_cast<T*>(out.first[0]), width, height,
          static_cast<int32_t>(stride), lineStep);
    }
    // One interleaved layout into the other.
    const int64_t stride = layout.SourceStride(pixelRow);
    const uint8_t* source = SourceRows(frame, 0, stride, layout, pixelRow);
    if (source == nullptr)
      return false;
    // Both layouts are interleaved but differ, so exchanging samples 1 and 3 is right in either
    // direction.
    SimpleReinterlacerTemplate<T> swapper;
    return swapper.ReinterlaceRows(reinterpret_cast<const T*>(source),
                                   reinterpret_cast<T*>(out.first[0]), width, height,
                                   static_cast<int32_t>(stride), lineStep);
  }
  // What remains is an interleaved source going to planar output.
  const int64_t stride = layout.SourceStride(pixelRow);
  const uint8_t* source = SourceRows(frame, 0, stride, layout, pixelRow);
  if (source == nullptr)
    return false;
  // For a swapped source the output pointers are exchanged instead of the samples: the first
  // stored sample of a pixel then goes to plane 2 and the third to plane 0.
  T* plane0 = reinterpret_cast<T*>(out.first[0]);
  T* plane2 = reinterpret_cast<T*>(out.first[2]);
  // Plane 0 receives the first sample in natural order.
  if (layout.interlacing == Interlacing::InterleavedSwapped)
    std::swap(plane0, plane2);
  SimpleDeinterlacerTemplate<T> splitter;
  return splitter.DeinterlaceRows(reinterpret_cast<const T*>(source), plane0,
                                  reinterpret_cast<T*>(out.first[1]), plane2, width, height,
                                  static_cast<int32_t>(stride), lineStep);
}

// Plain samples are read as one sample a pixel or as three RGB samples; the refusal of any other
// group names its Photometric Interpretation. (Plain YBR_FULL is not converted: only a JPEG
// decoder delivers YBR_FULL as RGB, as its codec converts it.)
const char* PlainSamplesRefusal(const CodedStringDataType<PhotometricInterpretation::Enum>& label)
{
  // The results are string literals, so the pointer stays valid for as long as a refusal is kept.
  if (label.IsNull())
    return "plain samples are read as one sample a pixel or as RGB, not without a Photometric "
           "Interpretation";
  // A code the vocabulary does not know reads as Unknown, whose code stands for no text.
  if (label.GetValue() != PhotometricInterpretation::Unknown) {
    switch (label.GetValue()) {
// Makes one case for each vocabulary row. The code is joined to the message as an adjacent string
// literal, so it has to be a literal in the rows.
#define VELOR_PLAIN_REFUSAL(name, number, code, ...)                                               \
  case PhotometricInterpretation::name:                                                            \
    return "plain samples are read as one sample a pixel or as RGB, not as " code;
      VELOR_PHOTOMETRIC_INTERPRETATION_ROWS(VELOR_PLAIN_REFUSAL)
#undef VELOR_PLAIN_REFUSAL
    }
  }
  return "plain samples are read as one sample a pixel or as RGB, not in an unknown Photometric "
         "Interpretation";
}
} // namespace

bool DataTransformerDecoderFlat::DecodeFrames(ImagePixelDataType& group)
{
  FrameContainerDataType& frames = group.Frames;
  // A group without frames, such as a missing icon, counts as decoded; otherwise DecodeImage would
  // fail for an image that has no icon.
  if (frames.IsNull())
    return true;
  using velor::core::StatusCode;
  const auto& samples = frames.SamplesPerPixel;
  // A one-sample group is refused here too when the caller asks for an interleaved layout, so
  // grayscale needs the planar setting.
  if (GetInterleave() != Interlacing::Planar && (samples.IsNull() || samples.GetValue() != 3))
    return Refuse({StatusCode::Unsupported, "only three-sample frames are interleaved"});
  if (samples.IsNull())
    return Refuse({StatusCode::Malformed, "frames without a Samples per Pixel"});
  const auto& label = group.PhotometricInterpretation;
  const bool rgb = samples.GetValue() == 3 && !label.IsNull() &&
                   label.GetValue() == PhotometricInterpretation::RGB;
  if (samples.GetValue() != 1 && !rgb)
    return Refuse({StatusCode::Unsupported, PlainSamplesRefusal(label)});
  // The qualified call runs the base loop rather than this override again; the loop still reaches
  // this class's DecodeFrame.
  return DataTransformerDecoder::DecodeFrames(group);
}

bool DataTransformerDecoderFlat::DecodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output, int32_t lineStep)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull() || lineStep == 0)
    return false;
  PixelFrameLayout layout;
  if (!velor::dataadapters::ReadPixelFrameLayout(*frame, layout))
    return false;
  const int32_t interleave = GetInterleave();
  if (interleave < Interlacing::Planar || interleave > Interlacing::InterleavedSwapped)
    return false;
  // Planar output has one set of rows for each sample. An 8-bit RGB frame 5 wide and 2 high with
  // alignment 4 needs 8 * 2 * 3 = 48 bytes planar, or 16 * 2 = 32 interleaved.
  const uint64_t planes = interleave == Interlacing::Planar ? layout.samples : 1;
  const uint64_t size = static_cast<uint64_t>(std::llabs(lineStep)) * layout.height * planes;
  // Held here until the samples are complete, so a failed decode frees the block and leaves the
  // output empty.
  std::unique_ptr<uint8_t[]> block(velor::dataadapters::NewBlock(size));
  if (block == nullptr)
    return Refuse({velor::core::StatusCode::OutOfMemory, "no memory for a decoded frame"});
  const bool decoded =
      layout.BytesPerSample() == 2
          ? DecodeSamples<uint16_t>(*frame, layout, interleave, lineStep, block.get())
          : DecodeSamples<uint8_t>(*frame, layout, interleave, lineStep, block.get());
  if (!decoded)
    return false;
  output.SetData(block.release(), static_cast<uint32_t>(size));
  return true;
}

bool DataTransformerDecoderFlat::DecodeImage(ImageDataRow* row)
{
  if (row == nullptr)
    return false;
  // The icon is not touched when the main image is refused.
  return DecodeFrames(row->ImagePixel) && DecodeFrames(row->IconImage);
}

} // namespace VemraDental::DataModule::DataTransformerModule
