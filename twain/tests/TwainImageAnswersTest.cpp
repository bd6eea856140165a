// What the source answers about its images beyond the transfers themselves: the image
// information against the images each mechanism delivers, the number of images an application
// takes, the capability reset, the transfer group and the one frame of the plates.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/Registry.h"
#include "twain/tests/TwainTransferFixture.h"

namespace {

class TwainImageAnswers : public TwainTransfer
{
protected:
  TW_UINT16 SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, uint32_t item)
  {
    std::vector<uint8_t> container(16, 0);
    std::memcpy(container.data(), &itemType, 2);
    std::memcpy(container.data() + 2, &item, 4);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container.data()};
    return harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  }

  // The Item of a one-value answer to MSG_GETCURRENT: 16-bit values in the low half, FIX32 whole.
  uint32_t Current(TW_UINT16 cap)
  {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    if (harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability) !=
        TWRC_SUCCESS) {
      return 0xdeadbeef;
    }
    const auto* bytes = static_cast<const uint8_t*>(harness_.LockHandle(capability.hContainer));
    uint32_t item = 0;
    std::memcpy(&item, bytes + 2, 4);
    harness_.FreeHandle(capability.hContainer);
    return item;
  }

  TW_FIX32 CurrentFix32(TW_UINT16 cap)
  {
    const uint32_t item = Current(cap);
    TW_FIX32 fix{};
    std::memcpy(&fix, &item, sizeof fix);
    return fix;
  }

  void UseSixteenBits()
  {
    ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::CurrentUser, "Software\\Solvex",
                                      "TwainBitsPerPixel", 16),
              win32::RegistryStatus::Ok);
    // The setting is read when the source is opened.
    ASSERT_EQ(harness_.CloseSource(application_), TWRC_SUCCESS);
    ASSERT_EQ(harness_.OpenSource(application_), TWRC_SUCCESS);
    ASSERT_EQ(harness_.RegisterCallback(application_), TWRC_SUCCESS);
  }

  TW_UINT16 Layout(TW_UINT16 message, TW_IMAGELAYOUT& layout)
  {
    return harness_.Call(application_, DG_IMAGE, DAT_IMAGELAYOUT, message, &layout);
  }
};

// The grey samples of a native bitmap, rows top-down, read through its palette.
std::vector<uint8_t> BitmapSamples(const std::vector<uint8_t>& dib, int width, int height)
{
  std::vector<uint8_t> samples;
  const size_t rowBytes = (static_cast<size_t>(width) + 3) & ~size_t{3};
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t index = dib[40 + 1024 + static_cast<size_t>(y) * rowBytes + x];
      samples.push_back(dib[40 + 4 * index]);
    }
  }
  return samples;
}

// Whatever the mechanism, DAT_IMAGEINFO (before and after the transfer) and ICAP_BITDEPTH
// describe the samples the application receives: the native bitmap is always 8 bits (the upper
// bits of deeper samples); the memory transfer gives the negotiated mechanism's samples.
TEST_F(TwainImageAnswers, ImageInformationDescribesWhatEachMechanismDelivers)
{
  struct Case
  {
    const char* name;
    bool sixteen;
    TW_UINT16 negotiated;
    bool nativeTransfer;
    int bits; // announced and delivered
  };
  const Case cases[] = {
      {"8 bits native", false, TWSX_NATIVE, true, 8},
      {"8 bits memory", false, TWSX_MEMORY, false, 8},
      {"16 bits native", true, TWSX_NATIVE, true, 8},
      {"16 bits memory", true, TWSX_MEMORY, false, 16},
      // An application that negotiated nothing yet asks for memory gets what it was told.
      {"16 bits, native negotiated, memory transfer", true, TWSX_NATIVE, false, 8},
  };
  const int width = 3, height = 2;
  const std::vector<uint16_t> wide = {0x0102, 0xfffe, 0x8000, 0x00ff, 0x1234, 0xabcd};
  const std::vector<uint16_t> narrow = {1, 254, 128, 0, 18, 171};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sixteen) {
      UseSixteenBits();
    }
    ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, c.negotiated), TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_BITDEPTH), static_cast<uint32_t>(c.bits));
    harness_.StageImage(width, height, 1, c.sixteen ? 65535 : 255, c.sixteen ? wide : narrow);
    ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
    const TW_IMAGEINFO info = ImageInfo();
    EXPECT_EQ(+info.BitsPerPixel, c.bits);
    EXPECT_EQ(+info.BitsPerSample[0], c.bits);
    EXPECT_EQ(+info.SamplesPerPixel, 1);

    std::vector<uint8_t> expected;
    for (size_t i = 0; i < wide.size(); ++i) {
      const uint16_t sample = c.sixteen ? wide[i] : narrow[i];
      if (c.bits == 16) {
        expected.push_back(static_cast<uint8_t>(sample & 0xff));
        expected.push_back(static_cast<uint8_t>(sample >> 8));
      } else {
        expected.push_back(static_cast<uint8_t>(c.sixteen ? sample >> 8 : sample));
      }
    }
    if (c.nativeTransfer) {
      const std::vector<uint8_t> dib = NativeTransfer();
      ASSERT_EQ(dib.size(), 40u + 1024u + 4u * height);
      uint16_t bitCount = 0;
      std::memcpy(&bitCount, dib.data() + 14, 2);
      EXPECT_EQ(bitCount, c.bits);
      EXPECT_EQ(BitmapSamples(dib, width, height), expected);
    } else {
      TW_SETUPMEMXFER setup{};
      ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup),
                TWRC_SUCCESS);
      const uint32_t bytesPerRow = width * c.bits / 8;
      EXPECT_EQ(+setup.Preferred, bytesPerRow * height);
      std::vector<uint8_t> buffer(setup.Preferred, 0xee);
      TW_IMAGEMEMXFER transfer{};
      ASSERT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
      EXPECT_EQ(+transfer.BytesPerRow, bytesPerRow);
      EXPECT_EQ(buffer, expected);
    }
    // In state 700 the information still describes what was delivered.
    const TW_IMAGEINFO after = ImageInfo();
    EXPECT_EQ(+after.BitsPerPixel, c.bits);
    int count = -1;
    ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
    ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
  }
}

// A transfer that cannot deliver what DAT_IMAGEINFO announced for the negotiated mechanism is
// refused (TWCC_SEQERROR) and its image stays pending for the transfer that can: the native
// bitmap's 8-bit samples after 16-bit memory samples were announced, its interleaved colour
// after planes were announced, and the memory transfer's planes after interleaved colour was
// announced for the bitmap.
TEST_F(TwainImageAnswers, ATransferThatDeliversOtherSamplesThanAnnouncedIsRefused)
{
  struct Case
  {
    const char* name;
    bool sixteen; // the setting stays for the cases after it
    int planes;
    TW_UINT16 negotiated;
  };
  const Case cases[] = {
      {"colour, memory negotiated, native asked", false, 3, TWSX_MEMORY},
      {"colour, native negotiated, memory asked", false, 3, TWSX_NATIVE},
      {"16 bits, memory negotiated, native asked", true, 1, TWSX_MEMORY},
  };
  const int width = 3, height = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sixteen) {
      UseSixteenBits();
    }
    ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, c.negotiated), TWRC_SUCCESS);
    const int maxValue = c.sixteen ? 65535 : 255;
    harness_.StageImage(width, height, c.planes, maxValue,
                        std::vector<uint16_t>(width * height * c.planes, 100));
    ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
    const TW_IMAGEINFO announced = ImageInfo();
    auto expectStillAnnounced = [&] {
      const TW_IMAGEINFO info = ImageInfo();
      EXPECT_EQ(+info.BitsPerPixel, +announced.BitsPerPixel);
      EXPECT_EQ(+info.Planar, +announced.Planar);
    };
    std::vector<uint8_t> buffer(width * height * 2);
    TW_IMAGEMEMXFER transfer{};
    TW_HANDLE dib = nullptr;
    const TW_UINT16 other =
        c.negotiated == TWSX_NATIVE
            ? MemoryTransfer(buffer, transfer)
            : harness_.Call(application_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    EXPECT_EQ(other, TWRC_FAILURE);
    EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
    if (dib != nullptr) {
      harness_.FreeHandle(dib);
    }
    EXPECT_EQ(harness_.SourceState(), 600);
    EXPECT_EQ(harness_.PendingCount(application_), 1);
    expectStillAnnounced();
    // The negotiated transfer takes the image as announced.
    if (c.negotiated == TWSX_NATIVE) {
      EXPECT_FALSE(NativeTransfer().empty());
    } else {
      TW_UINT16 result = TWRC_SUCCESS;
      for (int call = 0; call < c.planes && result == TWRC_SUCCESS; ++call) {
        result = MemoryTransfer(buffer, transfer);
      }
      EXPECT_EQ(result, TWRC_XFERDONE);
    }
    EXPECT_EQ(harness_.SourceState(), 700);
    expectStillAnnounced();
    int count = -1;
    ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
  }
}

// Three plates in one acquisition: CAP_XFERCOUNT limits how many the application is offered;
// past the count the source is back in state 500 and transfers nothing more. The count starts
// again with each acquisition.
TEST_F(TwainImageAnswers, TransferCountLimitsTheImagesOfEachAcquisition)
{
  struct Case
  {
    int16_t count;
    std::vector<int> offered; // Count before the first transfer and after each end
  };
  const Case cases[] = {{-1, {3, 2, 1, 0}}, {1, {1, 0}}, {2, {2, 1, 0}}, {5, {3, 2, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ASSERT_EQ(SetOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint16_t>(c.count)), TWRC_SUCCESS);
    EXPECT_EQ(Current(CAP_XFERCOUNT), static_cast<uint16_t>(c.count));
    for (int acquisition = 0; acquisition < 2; ++acquisition) {
      for (uint16_t plate = 1; plate <= 3; ++plate) {
        const uint16_t value = static_cast<uint16_t>(10 * acquisition + plate);
        harness_.StageImage(2, 1, 1, 255, {value, value});
      }
      ASSERT_EQ(harness_.Enable(application_, false), TWRC_SUCCESS);
      EXPECT_EQ(harness_.PendingCount(application_), c.offered.front());
      std::vector<uint8_t> buffer(2);
      for (size_t transferred = 1; transferred < c.offered.size(); ++transferred) {
        TW_IMAGEMEMXFER transfer{};
        ASSERT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
        EXPECT_EQ(+buffer[0], 10 * acquisition + transferred);
        int count = -1;
        ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
        EXPECT_EQ(count, c.offered[transferred]);
      }
      // Nothing more is offered: the source waits in state 500 to be disabled.
      EXPECT_EQ(harness_.SourceState(), 500);
      EXPECT_EQ(harness_.PendingCount(application_), 0);
      TW_IMAGEMEMXFER transfer{};
      EXPECT_EQ(MemoryTransfer(buffer, transfer), TWRC_FAILURE);
      EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
      ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
    }
  }
}

// An image skipped in state 600 counts against the transfer count like a transferred one.
TEST_F(TwainImageAnswers, SkippedImageCountsAgainstTheTransferCount)
{
  ASSERT_EQ(SetOneValue(CAP_XFERCOUNT, TWTY_INT16, 2), TWRC_SUCCESS);
  for (uint16_t plate = 1; plate <= 3; ++plate) {
    harness_.StageImage(2, 1, 1, 255, {plate, plate});
  }
  ASSERT_EQ(harness_.Enable(application_, false), TWRC_SUCCESS);
  int count = -1;
  ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  std::vector<uint8_t> buffer(2);
  TW_IMAGEMEMXFER transfer{};
  ASSERT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
  EXPECT_EQ(+buffer[0], 2);
  ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(harness_.SourceState(), 500);
}

// A memory transfer broken off after its first strip: MSG_ENDXFER ends that image, and the next
// transfer starts with the second image.
TEST_F(TwainImageAnswers, EndingAPartialMemoryTransferEndsItsImage)
{
  harness_.StageImage(3, 3, 1, 255, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  harness_.StageImage(3, 3, 1, 255, {11, 12, 13, 14, 15, 16, 17, 18, 19});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  std::vector<uint8_t> row(3);
  TW_IMAGEMEMXFER transfer{};
  ASSERT_EQ(MemoryTransfer(row, transfer), TWRC_SUCCESS);
  EXPECT_EQ(row, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(harness_.SourceState(), 700);
  int count = -1;
  ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(harness_.SourceState(), 600);
  EXPECT_EQ(harness_.PendingCount(application_), 1);
  ASSERT_EQ(MemoryTransfer(row, transfer), TWRC_SUCCESS);
  EXPECT_EQ(row, (std::vector<uint8_t>{11, 12, 13}));
}

TEST_F(TwainImageAnswers, ResetAllRestoresEveryDefaultInStateFourOnly)
{
  struct Value
  {
    TW_UINT16 cap;
    TW_UINT16 itemType;
    uint32_t set;
    uint32_t defaultValue;
  };
  const Value values[] = {{ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY, TWSX_NATIVE},
                          {ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS, TWUN_INCHES},
                          {CAP_XFERCOUNT, TWTY_INT16, 2, 0xffff}};
  for (const Value& v : values) {
    ASSERT_EQ(SetOneValue(v.cap, v.itemType, v.set), TWRC_SUCCESS) << v.cap;
  }
  TW_CAPABILITY all{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
  harness_.StageImage(2, 1, 1, 255, {1, 2});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all),
            TWRC_FAILURE);
  EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
  for (const Value& v : values) {
    EXPECT_EQ(Current(v.cap), v.set) << v.cap;
  }
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending),
            TWRC_SUCCESS);
  ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);

  EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all),
            TWRC_SUCCESS);
  const TW_HANDLE container = all.hContainer;
  EXPECT_EQ(container, nullptr);
  for (const Value& v : values) {
    EXPECT_EQ(Current(v.cap), v.defaultValue) << v.cap;
  }
}

// A reset brings back with the values reset the ones that follow them: the bit depth of the
// native bitmap, the physical size in inches.
TEST_F(TwainImageAnswers, ResetBringsBackTheValuesThatFollowTheOnesReset)
{
  UseSixteenBits();
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "MSG_RESETALL" : "MSG_RESET of each");
    ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
    ASSERT_EQ(SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS), TWRC_SUCCESS);
    ASSERT_EQ(Current(ICAP_BITDEPTH), 16u);
    ASSERT_EQ(CurrentFix32(ICAP_PHYSICALWIDTH).Whole, 1200);
    if (all) {
      TW_CAPABILITY every{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
      ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &every),
                TWRC_SUCCESS);
    } else {
      for (TW_UINT16 cap : {ICAP_XFERMECH, ICAP_UNITS}) {
        TW_CAPABILITY one{cap, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &one),
                  TWRC_SUCCESS);
        harness_.FreeHandle(one.hContainer);
      }
    }
    EXPECT_EQ(Current(ICAP_BITDEPTH), 8u);
    // 300 x 240 mm.
    const TW_FIX32 width = CurrentFix32(ICAP_PHYSICALWIDTH);
    const TW_FIX32 height = CurrentFix32(ICAP_PHYSICALHEIGHT);
    EXPECT_EQ(+width.Whole, 11);
    EXPECT_EQ(+width.Frac, 53151);
    EXPECT_EQ(+height.Whole, 9);
    EXPECT_EQ(+height.Frac, 29414);
  }
}

// Plates of different sizes in one acquisition: once a plate is ended (transferred or skipped),
// the frame, the physical size and the resolution describe the next one.
TEST_F(TwainImageAnswers, EachPlateIsDescribedInItsTurn)
{
  struct Plate
  {
    int width;
    int height;
    float spacing;
    int16_t dpi; // whole dots per inch
  };
  const Plate plates[] = {{400, 300, 0.1f, 254}, {200, 500, 0.25f, 101}, {120, 80, 0.5f, 50}};
  ASSERT_EQ(SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS), TWRC_SUCCESS);
  for (const Plate& p : plates) {
    harness_.StageImage(p.width, p.height, 1, 255, std::vector<uint16_t>(p.width * p.height, 7),
                        p.spacing);
  }
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  for (size_t i = 0; i < std::size(plates); ++i) {
    const Plate& p = plates[i];
    SCOPED_TRACE(i);
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Layout(MSG_GET, layout), TWRC_SUCCESS);
    EXPECT_EQ(+layout.Frame.Right.Whole, p.width);
    EXPECT_EQ(+layout.Frame.Bottom.Whole, p.height);
    EXPECT_EQ(+CurrentFix32(ICAP_PHYSICALWIDTH).Whole, p.width);
    EXPECT_EQ(+CurrentFix32(ICAP_PHYSICALHEIGHT).Whole, p.height);
    EXPECT_EQ(+CurrentFix32(ICAP_XRESOLUTION).Whole, p.dpi);
    EXPECT_EQ(+CurrentFix32(ICAP_YRESOLUTION).Whole, p.dpi);
    // The first plate is transferred, the others skipped.
    if (i == 0) {
      EXPECT_EQ(+ImageInfo().ImageWidth, p.width);
      NativeTransfer();
    }
    int count = -1;
    ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
    EXPECT_EQ(count, static_cast<int>(std::size(plates) - i - 1));
  }
}

TEST_F(TwainImageAnswers, TransferGroupIsImages)
{
  TW_UINT32 group = 0;
  EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  EXPECT_EQ(group, DG_IMAGE);
  harness_.StageImage(2, 1, 1, 255, {1, 2});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  group = 0;
  EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  EXPECT_EQ(group, DG_IMAGE);
  EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_XFERGROUP, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(harness_.SourceStatus(application_), TWCC_BADVALUE);
}

// The frame of DAT_IMAGELAYOUT and ICAP_PHYSICALWIDTH / ICAP_PHYSICALHEIGHT give one extent in
// the current units: the largest plate (30 x 24 cm) until an image is known, then the image's
// own from its pixel spacing. Plates are no paper size.
TEST_F(TwainImageAnswers, FrameAndPhysicalSizeAgreeOnThePlate)
{
  struct Extent
  {
    const char* name;
    TW_UINT16 units;
    TW_FIX32 width;
    TW_FIX32 height;
  };
  // 300 mm / 25.4 = 11.8110 in, 240 mm = 9.4488 in; at 101.6 dpi (0.25 mm) 1200 x 960 pixels.
  // The image: 400 x 300 pixels of 0.1 mm are 1.5748 x 1.1811 in.
  const Extent plate[] = {{"plate in inches", TWUN_INCHES, {11, 53151}, {9, 29414}},
                          {"plate in pixels", TWUN_PIXELS, {1200, 0}, {960, 0}}};
  const Extent image[] = {{"image in inches", TWUN_INCHES, {1, 37670}, {1, 11869}},
                          {"image in pixels", TWUN_PIXELS, {400, 0}, {300, 0}}};
  auto expectExtent = [&](const Extent& e, bool inStateFour) {
    SCOPED_TRACE(e.name);
    if (inStateFour) {
      ASSERT_EQ(SetOneValue(ICAP_UNITS, TWTY_UINT16, e.units), TWRC_SUCCESS);
    }
    for (TW_UINT16 message : {MSG_GET, MSG_GETDEFAULT}) {
      TW_IMAGELAYOUT layout{};
      ASSERT_EQ(Layout(message, layout), TWRC_SUCCESS) << message;
      EXPECT_EQ(+layout.Frame.Left.Whole, 0);
      EXPECT_EQ(+layout.Frame.Left.Frac, 0);
      EXPECT_EQ(+layout.Frame.Top.Whole, 0);
      EXPECT_EQ(+layout.Frame.Right.Whole, e.width.Whole) << message;
      EXPECT_EQ(+layout.Frame.Right.Frac, e.width.Frac) << message;
      EXPECT_EQ(+layout.Frame.Bottom.Whole, e.height.Whole) << message;
      EXPECT_EQ(+layout.Frame.Bottom.Frac, e.height.Frac) << message;
      EXPECT_EQ(+layout.DocumentNumber, 1u);
    }
    const TW_FIX32 width = CurrentFix32(ICAP_PHYSICALWIDTH);
    const TW_FIX32 height = CurrentFix32(ICAP_PHYSICALHEIGHT);
    EXPECT_EQ(+width.Whole, e.width.Whole);
    EXPECT_EQ(+width.Frac, e.width.Frac);
    EXPECT_EQ(+height.Whole, e.height.Whole);
    EXPECT_EQ(+height.Frac, e.height.Frac);
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_NONE);
  };
  for (const Extent& e : plate) {
    expectExtent(e, true);
  }
  harness_.StageImage(400, 300, 1, 255, std::vector<uint16_t>(400 * 300, 7), 0.1f);
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  // Units are set in state 400: the pixels set last stay.
  expectExtent(image[1], false);
  ImageInfo();
  NativeTransfer();
  expectExtent(image[1], false);
  int count = -1;
  ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
  // The next opening starts as the first one did: the largest plate again.
  ASSERT_EQ(harness_.CloseSource(application_), TWRC_SUCCESS);
  ASSERT_EQ(harness_.OpenSource(application_), TWRC_SUCCESS);
  for (const Extent& e : plate) {
    expectExtent(e, true);
  }
}

// The frame is fixed: a request for another one is answered with the frame kept
// (TWRC_CHECKSTATUS), its own frame is taken; setting and resetting belong to state 400.
TEST_F(TwainImageAnswers, FixedFrameIsKeptWhenAnotherIsSet)
{
  TW_IMAGELAYOUT kept{};
  ASSERT_EQ(Layout(MSG_GET, kept), TWRC_SUCCESS);
  TW_IMAGELAYOUT other = kept;
  other.Frame.Right = TW_FIX32{2, 0};
  other.Frame.Left = TW_FIX32{1, 0};
  EXPECT_EQ(Layout(MSG_SET, other), TWRC_CHECKSTATUS);
  EXPECT_EQ(std::memcmp(&other, &kept, sizeof kept), 0);
  TW_IMAGELAYOUT same = kept;
  EXPECT_EQ(Layout(MSG_SET, same), TWRC_SUCCESS);
  EXPECT_EQ(std::memcmp(&same, &kept, sizeof kept), 0);
  TW_IMAGELAYOUT reset{};
  EXPECT_EQ(Layout(MSG_RESET, reset), TWRC_SUCCESS);
  EXPECT_EQ(std::memcmp(&reset, &kept, sizeof kept), 0);
  TW_IMAGELAYOUT after{};
  ASSERT_EQ(Layout(MSG_GET, after), TWRC_SUCCESS);
  EXPECT_EQ(std::memcmp(&after, &kept, sizeof kept), 0);

  harness_.StageImage(2, 1, 1, 255, {1, 2});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  for (TW_UINT16 message : {MSG_SET, MSG_RESET}) {
    TW_IMAGELAYOUT layout = kept;
    EXPECT_EQ(Layout(message, layout), TWRC_FAILURE) << message;
    EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR) << message;
  }
  TW_IMAGELAYOUT defaults{};
  EXPECT_EQ(Layout(MSG_GETDEFAULT, defaults), TWRC_SUCCESS);
}

} // namespace
