// Frames, plane buffers and the Image Pixel group: container rules and shared pixel blocks.
#include "foundations/datamodule/blocks/FrameContainerDataType.h"
#include "foundations/datamodule/blocks/ImagePixelDataType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace VemraDental::DataModule {
namespace {

using Frame = FrameContainerDataType::Frame;

// Gives the container the six attributes its frames need to be non-null. At 8 bits and one byte
// per pixel, Height 2 times LineStep 2 makes the 4 bytes that NewPlane allocates. BitsStored stays
// unset, and the tests still get non-null frames.
void SetAttributes(FrameContainerDataType& container, Interlacing::Enum interlacing,
                   unsigned samples)
{
  container.Height.SetValue(2);
  container.Width.SetValue(2);
  container.LineStep.SetValue(2);
  container.BitsAllocated.SetValue(8);
  container.SamplesPerPixel.SetValue(samples);
  container.Interlacing.SetValue(interlacing);
}

// The block comes from new[], so callers pass true as SetPlane's last argument and the frames take
// over its release. The fill value lets a test tell from one byte which plane it has read.
uint8_t* NewPlane(uint8_t fill)
{
  return new uint8_t[4]{fill, fill, fill, fill};
}

TEST(FrameContainer, FrameCountIsTheHighestNumberPlusOneAndGapsAreNull)
{
  FrameContainerDataType container;
  SetAttributes(container, Interlacing::Interleaved, 1);
  EXPECT_EQ(container.GetFrameCount(), 0u);
  EXPECT_TRUE(container.IsNull());
  // Frame 5 alone gives a count of 6, the highest number plus one. Numbers 0 to 4 are then gaps,
  // and a gap keeps the container null.
  container.AddFrame(5)->SetPlane(NewPlane(1), 4, 0, true);
  EXPECT_EQ(container.GetFrameCount(), 6u);
  EXPECT_TRUE(container.IsNull());
  for (uint32_t n = 0; n < 5; ++n)
    container.AddFrame(n)->SetPlane(NewPlane(static_cast<uint8_t>(n)), 4, 0, true);
  EXPECT_FALSE(container.IsNull());

  // Each attribute that the frames need makes the container null on its own.
  const auto clearOne = [](FrameContainerDataType& c, int which) {
    switch (which) {
    case 0:
      c.Height.Clear();
      break;
    case 1:
      c.Width.Clear();
      break;
    case 2:
      c.LineStep.Clear();
      break;
    case 3:
      c.BitsAllocated.Clear();
      break;
    case 4:
      c.SamplesPerPixel.Clear();
      break;
    default:
      c.Interlacing.Clear();
      break;
    }
  };
  // A new copy for each round keeps one cleared attribute from hiding the effect of the next.
  // Rounds 0 to 4 match the numbered cases, and round 5 reaches the default, Interlacing.
  for (int which = 0; which < 6; ++which) {
    FrameContainerDataType copy(container);
    ASSERT_FALSE(copy.IsNull());
    clearOne(copy, which);
    EXPECT_TRUE(copy.IsNull()) << which;
  }

  // The first call removes the frame and the second finds nothing to remove. The hole at number 2
  // makes the whole container null again, although the other frames still have their planes.
  EXPECT_TRUE(container.RemoveFrame(2));
  EXPECT_FALSE(container.RemoveFrame(2));
  EXPECT_FALSE(container.HasFrame(2));
  EXPECT_EQ(container.GetFrame(2), nullptr);
  EXPECT_TRUE(container.IsNull());
  // A second AddFrame replaces the frame with an empty one.
  container.AddFrame(2);
  // The frame exists but has no plane, so it is null itself. For a gap, GetFrame gives nullptr
  // instead, so callers must check the pointer first.
  EXPECT_TRUE(container.GetFrame(2)->IsNull());
}

TEST(FrameContainer, PlanarFramesNeedOneBufferPerSample)
{
  struct Case
  {
    bool interlacingSet;
    Interlacing::Enum interlacing;
    unsigned planes;
    bool isNull;
  };
  // Samples per pixel is 3 in each row, so a planar frame with 2 planes is one short and null. The
  // same 2 planes are enough when the frame is interleaved or when Interlacing has no value.
  const Case cases[] = {
      {true, Interlacing::Planar, 2, true},
      {true, Interlacing::Planar, 3, false},
      {true, Interlacing::Interleaved, 2, false},
      {false, Interlacing::Planar, 2, false},
      {true, Interlacing::InterleavedSwapped, 1, false},
  };
  for (const Case& c : cases) {
    FrameContainerDataType container;
    SetAttributes(container, c.interlacing, 3);
    if (!c.interlacingSet)
      container.Interlacing.Clear();
    Frame* frame = container.AddFrame(0);
    for (unsigned p = 0; p < c.planes; ++p)
      frame->SetPlane(NewPlane(static_cast<uint8_t>(p + 1)), 4, p, true);
    EXPECT_EQ(frame->IsNull(), c.isNull) << c.interlacing << " " << c.planes;
    // The total is the sum over the planes: three planes of 4 bytes give 12.
    EXPECT_EQ(frame->GetTotalSize(), 4u * c.planes);
  }

  FrameContainerDataType container;
  SetAttributes(container, Interlacing::Planar, 3);
  Frame* frame = container.AddFrame(0);
  frame->SetPlane(NewPlane(1), 4, 0, true);
  frame->SetPlane(NewPlane(2), 4, 1, true);
  // A null buffer of size 0 does not count as the third plane. The frame stays null until a real
  // buffer takes the same number.
  frame->SetPlane(nullptr, 0, 2, true);
  EXPECT_TRUE(frame->IsNull());
  frame->SetPlane(NewPlane(3), 4, 2, true);
  EXPECT_FALSE(frame->IsNull());
  // Planar: the plane number is the key; otherwise every plane reads key 0.
  EXPECT_EQ(frame->GetPlaneData(2)[0], 3);
  // This overload takes the plane number through a pointer and finds the same plane as the number
  // itself would.
  const uint32_t plane = 1;
  EXPECT_EQ(frame->GetPlaneData(&plane)[0], 2);
  // Changing Interlacing leaves the stored planes alone and changes only which key is read. The
  // call that gave plane 2 with fill 3 now gives plane 0 with fill 1.
  container.Interlacing.SetValue(Interlacing::Interleaved);
  EXPECT_EQ(frame->GetPlaneData(2)[0], 1);
  EXPECT_EQ(frame->GetPlaneSize(2), 4u);
  // The size lookup uses the number it is given even when interleaved. Plane 7 does not exist and
  // gives 0, where key 0 would have given 4.
  EXPECT_EQ(frame->GetPlaneSize(7), 0u);
  container.Interlacing.Clear();
  EXPECT_EQ(frame->GetPlaneData(2)[0], 1);
}

// With no container to ask, the getters return references to null values that are shared between
// frames, as the equal addresses of two separate frames show. Code must not write through them.
TEST(FrameContainer, AFrameWithoutContainerReadsSharedNullValues)
{
  Frame frame(nullptr);
  EXPECT_TRUE(frame.GetHeight().IsNull());
  EXPECT_TRUE(frame.GetWidth().IsNull());
  EXPECT_TRUE(frame.GetLineStep().IsNull());
  EXPECT_TRUE(frame.GetBitsAllocated().IsNull());
  EXPECT_TRUE(frame.GetBitsStored().IsNull());
  EXPECT_TRUE(frame.GetSamplesPerPixel().IsNull());
  EXPECT_TRUE(frame.GetInterlacing().IsNull());
  // A null Interlacing still returns Planar from GetValue, so IsNull has to be asked before the
  // value is used to choose a layout.
  EXPECT_EQ(frame.GetInterlacing().GetValue(), Interlacing::Planar);
  EXPECT_TRUE(frame.GetCompressed().IsNull());
  EXPECT_TRUE(frame.GetSigned().IsNull());
  Frame other(nullptr);
  EXPECT_EQ(&frame.GetHeight(), &other.GetHeight());
  EXPECT_EQ(&frame.GetSigned(), &other.GetSigned());
  EXPECT_NE(static_cast<const void*>(&frame.GetHeight()),
            static_cast<const void*>(&frame.GetWidth()));
  EXPECT_TRUE(frame.IsNull());
}

TEST(FrameContainer, PlanesHandedOverAreNotFreedByTheFrames)
{
  std::vector<uint8_t> red(4, 1);
  std::vector<uint8_t> green(4, 2);
  {
    FrameContainerDataType container;
    SetAttributes(container, Interlacing::Planar, 2);
    Frame* frame = container.AddFrame(0);
    frame->SetPlane(red.data(), 4, 0, true);
    frame->SetPlane(green.data(), 4, 1, false);
    // The vectors own this memory, but plane 0 was entered with true. Without this call the frames
    // would release memory that the vector releases as well. It must come before the copy, which
    // shares the blocks, and before the scope ends.
    frame->SetOwnsPlaneData(false);
    FrameContainerDataType copy(container);
    EXPECT_FALSE(copy.IsNull());
  }
  EXPECT_EQ(red[3], 1);
  EXPECT_EQ(green[3], 2);
}

TEST(FrameContainer, LoadedFlagSurvivesClearAndIsNotAssigned)
{
  FrameContainerDataType container;
  SetAttributes(container, Interlacing::Interleaved, 1);
  container.AddFrame(0)->SetPlane(NewPlane(1), 4, 0, true);
  container.SetLoaded(true);
  FrameContainerDataType copy;
  copy = container;
  // Assignment brings over attributes and frames but not the loaded flag, so the target must be
  // marked by its own loader.
  EXPECT_FALSE(copy.IsLoaded());
  EXPECT_FALSE(copy.IsNull());
  container.Clear();
  EXPECT_TRUE(container.IsLoaded());
  EXPECT_EQ(container.GetFrameCount(), 0u);
  EXPECT_TRUE(container.Height.IsNull());
  // The copy still holds the block the cleared container gave up.
  EXPECT_EQ(copy.GetFrame(0)->GetPlaneData(0u)[0], 1);
}

TEST(FrameContainer, HundredFramesShareOneNineMegabytePlane)
{
  // 9 MB is 9437184 bytes. Real copies for 100 frames would need about 900 MB, so the test depends
  // on assignment sharing the block.
  constexpr uint32_t PlaneSize = 9u * 1024 * 1024;
  FrameContainerDataType source;
  SetAttributes(source, Interlacing::Interleaved, 1);
  Frame* original = source.AddFrame(0);
  original->SetPlane(new uint8_t[PlaneSize](), PlaneSize, 0, true);
  const uint8_t* block = original->GetPlaneData(0u);

  FrameContainerDataType target;
  SetAttributes(target, Interlacing::Interleaved, 1);
  // AddFrame returns the container's own new frame, and assigning through the pointer gives that
  // frame a share of the original plane.
  for (uint32_t n = 0; n < 100; ++n)
    *target.AddFrame(n) = *original;
  for (uint32_t n = 0; n < 100; ++n) {
    EXPECT_EQ(target.GetFrame(n)->GetPlaneData(0u), block) << n;
    EXPECT_EQ(target.GetFrame(n)->GetPlaneSize(0), PlaneSize);
  }
  // One share for the original and one for each of the 100 target frames make 101.
  EXPECT_EQ(original->GetPlane(0)->GetShareCount(), 101);

  // Copying the container and an image group shares the same block again.
  ImagePixelDataType image;
  image.Frames = target;
  ImagePixelDataType icon;
  // The flag is set before the assignment to show that assigning an ordinary image does not turn
  // an icon back into one.
  icon.SetIconImage(true);
  icon = image;
  EXPECT_TRUE(icon.IsIconImage());
  EXPECT_EQ(icon.Frames.GetFrame(99)->GetPlaneData(0u), block);
  // The image and the icon each add 100 shares to the 101, which makes 301. The three Clear calls
  // below give back 300 and leave the original's own.
  EXPECT_EQ(original->GetPlane(0)->GetShareCount(), 301);
  EXPECT_FALSE(icon.IsNull());

  image.Clear();
  icon.Clear();
  target.Clear();
  EXPECT_EQ(original->GetPlane(0)->GetShareCount(), 1);
}

TEST(ImagePixel, ClearResetsEveryMemberAndDropsTheBlocks)
{
  ImagePixelDataType image;
  EXPECT_EQ(image.PixelRepresentation.GetValue(), PixelRepresentation::Unknown);
  // -1 marks a number that was never read, since 0 is a valid planar configuration.
  EXPECT_EQ(image.PlanarConfiguration.GetRawNumber(), -1);
  EXPECT_TRUE(image.IsNull());
  image.SmallestImagePixelValue.SetValue(3);
  image.LargestImagePixelValue.SetValue(4000);
  image.PixelRepresentation.FromNumber(1);
  image.PixelData.AssignBytes("ab");
  image.PixelAspectRatio.FromString("1\\1");
  image.PaletteColorLUTs[PaletteColor::Green].LUTData.AssignBytes("g");
  EXPECT_FALSE(image.IsNull());
  image.Clear();
  EXPECT_TRUE(image.SmallestImagePixelValue.IsNull());
  EXPECT_TRUE(image.LargestImagePixelValue.IsNull());
  // GetValue falls back to 0 after Clear, which a stored 0 would also return. Only IsNull tells
  // the two apart.
  EXPECT_EQ(image.LargestImagePixelValue.GetValue(), 0);
  EXPECT_TRUE(image.PixelRepresentation.IsNull());
  EXPECT_EQ(image.PixelRepresentation.GetRawNumber(), -1);
  EXPECT_TRUE(image.PixelData.IsNull());
  EXPECT_TRUE(image.PixelAspectRatio.IsNull());
  EXPECT_EQ(image.PaletteColorLUTs.GetCount(), 0u);
  EXPECT_TRUE(image.IsNull());
}

} // namespace
} // namespace VemraDental::DataModule
