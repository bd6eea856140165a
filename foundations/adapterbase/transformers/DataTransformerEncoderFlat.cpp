/*
 * Writes a frame as uncompressed samples into one newly allocated block, interleaved or planar.
 * EncodeFrame reads the layout and picks the sample type; EncodeSamples then takes one of three
 * paths: a straight copy of packed buffers, a row-by-row copy within the same layout, or a
 * conversion between layouts for three samples per pixel. The last two find the top row of each
 * source buffer with FirstRow before they copy. The output receives the block only once it is
 * filled, and a failure leaves it reset.
 */
#include "foundations/adapterbase/transformers/DataTransformerEncoderFlat.h"

#include "foundations/adapterbase/transformers/PixelFrameLayout.h"
#include "foundations/adapterbase/transformers/SimpleReinterlacerTemplate.h"
#include "foundations/imaging/CopierTemplate.h"
#include "foundations/imaging/InterlacerTemplate.h"

#include <cstring>
#include <memory>

namespace VemraDental::DataModule::DataTransformerModule {
namespace {
using velor::dataadapters::FirstRow;
using velor::dataadapters::PixelFrameLayout;
using Frame = FrameContainerDataType::Frame;

// Rows of rowBytes from a plane stepping by stride, packed top row first into destination.
template <class T>
bool CopyPlaneRows(const PointerDataType* plane, int64_t stride, uint32_t rows, uint64_t rowBytes,
                   uint8_t* destination)
{
  if (plane == nullptr)
    return false;
  const uint8_t* first = FirstRow(plane->GetData(), plane->GetSize(), stride, rows, rowBytes);
  if (first == nullptr)
    return false;
  // The copier takes its width in samples but its steps in bytes: a row of 1024 bytes of 16-bit
  // samples is 512 columns with a destination step of 1024.
  SimpleCopierTemplate<T> copier;
  return copier.CopyRows(reinterpret_cast<const T*>(first), reinterpret_cast<T*>(destination),
                         static_cast<uint32_t>(rowBytes / sizeof(T)), rows,
                         static_cast<int32_t>(stride), static_cast<int32_t>(rowBytes));
}

// The frame in its own layout, rows packed: planes one after the other, or the one buffer.
template <class T>
bool CopySameLayout(const Frame& frame, const PixelFrameLayout& layout, bool planar, uint8_t* block)
{
  if (planar && layout.samples > 1) {
    // Plane k starts at k * planeBytes. With a plane row of 8 bytes and 2 rows, planeBytes is 16
    // and three planes start at 0, 16 and 32.
    const uint64_t planeBytes = layout.PlaneRowBytes() * layout.height;
    const int64_t stride = layout.SourceStride(layout.PlaneRowBytes());
    for (uint32_t k = 0; k < layout.samples; ++k) {
      if (!CopyPlaneRows<T>(frame.GetPlane(k), stride, layout.height, layout.PlaneRowBytes(),
                            block + k * planeBytes))
        return false;
    }
    return true;
  }
  // Plane 0 holds the whole frame here: interleaved pixels, or a single sample per pixel whatever
  // the planar flag says.
  return CopyPlaneRows<T>(frame.GetPlane(0), layout.SourceStride(layout.PixelRowBytes()),
                          layout.height, layout.PixelRowBytes(), block);
}

// Three samples per pixel from one layout into the other.
template <class T>
bool ConvertLayout(const Frame& frame, const PixelFrameLayout& layout, bool targetInterleaved,
                   uint8_t* block)
{
  const uint32_t width = layout.width;
  const uint32_t height = layout.height;
  const uint64_t planeRow = layout.PlaneRowBytes();
  const uint64_t pixelRow = layout.PixelRowBytes();
  if (targetInterleaved) {
    // The pixels are already whole and only the order of the samples inside each one changes, so
    // source and target rows both hold pixelRow bytes.
    if (layout.interlacing == Interlacing::InterleavedSwapped) {
      const PointerDataType* source = frame.GetPlane(0);
      if (source == nullptr)
        return false;
      const int64_t stride = layout.SourceStride(pixelRow);
      const uint8_t* first =
          FirstRow(source->GetData(), source->GetSize(), stride, height, pixelRow);
      if (first == nullptr)
        return false;
      SimpleReinterlacerTemplate<T> swapper;
      return swapper.ReinterlaceRows(reinterpret_cast<const T*>(first), reinterpret_cast<T*>(block),
                                     width, height, static_cast<int32_t>(stride),
                                     static_cast<int32_t>(pixelRow));
    }
    // Any other source is read as three separate planes, so the stride is derived from planeRow
    // while the target steps by pixelRow.
    const int64_t stride = layout.SourceStride(planeRow);
    const uint8_t* planes[3];
    for (uint32_t k = 0; k < 3; ++k) {
      const PointerDataType* plane = frame.GetPlane(k);
      planes[k] = plane == nullptr
                      ? nullptr
                      : FirstRow(plane->GetData(), plane->GetSize(), stride, height, planeRow);
      // All three planes must be found before the interlacer runs, since it reads them together.
      if (planes[k] == nullptr)
        return false;
    }
    SimpleInterlacerTemplate<T> interlacer;
    return interlacer.ReinterlaceRows(
        reinterpret_cast<const T*>(planes[0]), reinterpret_cast<const T*>(planes[1]),
        reinterpret_cast<const T*>(planes[2]), reinterpret_cast<T*>(block), width, height,
        static_cast<int32_t>(stride), static_cast<int32_t>(pixelRow));
  }
  // For a planar target the roles turn round: one buffer of whole pixels is read, stepping by a
  // stride derived from pixelRow, and each target plane steps by planeRow.
  const PointerDataType* source = frame.GetPlane(0);
  if (source == nullptr)
    return false;
  const int64_t stride = layout.SourceStride(pixelRow);
  const uint8_t* first = FirstRow(source->GetData(), source->GetSize(), stride, height, pixelRow);
  if (first == nullptr)
    return false;
  const uint64_t planeBytes = planeRow * height;
  T* plane0 = reinterpret_cast<T*>(block);
  T* plane2 = reinterpret_cast<T*>(block + 2 * planeBytes);
  // Plane 0 always receives the first sample in natural order.
  if (layout.interlacing == Interlacing::InterleavedSwapped)
    std::swap(plane0, plane2);
  SimpleDeinterlacerTemplate<T> splitter;
  return splitter.DeinterlaceRows(reinterpret_cast<const T*>(first), plane0,
                                  reinterpret_cast<T*>(block + planeBytes), plane2, width, height,
                                  static_cast<int32_t>(stride), static_cast<int32_t>(planeRow));
}

// Returns false without touching the output when the layouts cannot be matched, a block cannot be
// had or a copy fails; EncodeFrame relies on this and resets the output in one place.
template <class T>
bool EncodeSamples(const Frame& frame, const PixelFrameLayout& layout, bool targetInterleaved,
                   PointerDataType& output)
{
  const int32_t target = targetInterleaved ? Interlacing::Interleaved : Interlacing::Planar;
  const uint64_t targetRow = targetInterleaved ? layout.PixelRowBytes() : layout.PlaneRowBytes();
  // One sample per pixel reads the same interleaved or planar, so such a frame counts as matching
  // either target.
  const bool sameLayout = layout.samples == 1 || layout.interlacing == target;
  // Conversion exists for three samples only: a frame with four samples passes in the layout it
  // already has and is refused in the other.
  if (!sameLayout && layout.samples != 3)
    return false;

  // A lineStep of 0 counts as packed, just like one equal to the target row. With a target row of
  // 300 bytes, steps of 0 and 300 come this way, while 304 needs the row copy below to drop the
  // padding.
  if (sameLayout && (layout.lineStep == 0 || layout.lineStep == static_cast<int64_t>(targetRow))) {
    // Rows already packed: the buffers one after the other.
    uint64_t total = 0;
    // The total comes from the planes' own sizes, not from FrameBytes, so the output is as long as
    // the source buffers are; the codec adapters compare it with FrameBytes in BeginInput.
    for (uint32_t k = 0; k < layout.samples; ++k) {
      if (const PointerDataType* plane = frame.GetPlane(k))
        total += plane->GetSize();
    }
    uint8_t* block = velor::dataadapters::NewBlockForOverwrite(total);
    if (block == nullptr)
      return false;
    uint64_t offset = 0;
    for (uint32_t k = 0; k < layout.samples; ++k) {
      const PointerDataType* plane = frame.GetPlane(k);
      if (plane == nullptr || plane->GetData() == nullptr)
        continue;
      std::memcpy(block + offset, plane->GetData(), plane->GetSize());
      offset += plane->GetSize();
    }
    // A plane that has a size but no bytes leaves zeros at the end, as before.
    std::memset(block + offset, 0, total - offset);
    output.SetData(block, static_cast<uint32_t>(total));
    return true;
  }

  // Every row of every plane is written below, or the block is dropped.
  const uint64_t total = layout.FrameBytes();
  // Held by a unique_ptr so that a failed copy frees the block; release hands it over to the
  // output, which owns it from then on.
  std::unique_ptr<uint8_t[]> block(velor::dataadapters::NewBlockForOverwrite(total));
  if (block == nullptr)
    return false;
  // In the same-layout case source and target agree, so the negated target flag also tells
  // CopySameLayout whether the source is planar.
  const bool copied = sameLayout ? CopySameLayout<T>(frame, layout, !targetInterleaved, block.get())
                                 : ConvertLayout<T>(frame, layout, targetInterleaved, block.get());
  if (!copied)
    return false;
  output.SetData(block.release(), static_cast<uint32_t>(total));
  return true;
}
} // namespace

bool DataTransformerEncoderFlat::EncodeFrame(const FrameContainerDataType::Frame* frame,
                                             PointerDataType& output)
{
  output.Reset();
  if (frame == nullptr || frame->IsNull())
    return false;
  PixelFrameLayout layout;
  if (!velor::dataadapters::ReadPixelFrameLayout(*frame, layout))
    return false;
  // The sample type is the unit that the copiers and interlacers move, so two-byte samples need
  // uint16_t to stay whole when the layout changes.
  const bool encoded = layout.BytesPerSample() == 2
                           ? EncodeSamples<uint16_t>(*frame, layout, targetInterleaved_, output)
                           : EncodeSamples<uint8_t>(*frame, layout, targetInterleaved_, output);
  if (!encoded) {
    output.Reset();
    return false;
  }
  return true;
}

} // namespace VemraDental::DataModule::DataTransformerModule
