// Image information and the native and memory transfers, with images handed to the source's
// acquisition by the staged test source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "twain/tests/TwainTransferFixture.h"

namespace {

// Checks the spacing-to-resolution conversion in both places an application can read it: the
// fixed-point fields of DAT_IMAGEINFO (dots per inch) and the header of the native bitmap (pixels
// per metre).
TEST_F(TwainTransfer, ResolutionFollowsPixelSpacing)
{
  // Spacing is in millimetres: 0.25 gives 25.4 / 0.25 = 101.6 dpi, so Whole is 101 and Frac is 0.6
  // * 65536 = 39321.6, rounded to 39322; the header gets 1000 / 0.25 = 4000. As a float, 0.1 lies
  // slightly above a tenth, so the exact quotient falls just short of 254 and the rounding has to
  // carry into Whole.
  struct Case
  {
    float spacing;
    int16_t whole;
    uint16_t frac;
    int32_t pelsPerMeter; // of the native bitmap's header
  };
  // A missing spacing has no resolution and reports 0.
  const Case cases[] = {{0.25f, 101, 39322, 4000}, {0.1f, 254, 0, 10000}, {0.0f, 0, 0, 0}};
  // The images are queued in the order of the table, and the second loop takes one per pass in
  // that same order, so a case and its image stay paired.
  for (const Case& c : cases) {
    harness_.StageImage(2, 1, 1, 255, {1, 2}, c.spacing);
  }
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  for (const Case& c : cases) {
    const TW_IMAGEINFO info = ImageInfo();
    // The unary plus hands the macro a promoted copy; its reference parameters then never bind to
    // a field of a packed TWAIN record, which may be unaligned.
    EXPECT_EQ(+info.XResolution.Whole, c.whole) << c.spacing;
    EXPECT_EQ(+info.XResolution.Frac, c.frac) << c.spacing;
    EXPECT_EQ(+info.YResolution.Whole, c.whole) << c.spacing;
    EXPECT_EQ(+info.YResolution.Frac, c.frac) << c.spacing;
    const std::vector<uint8_t> dib = NativeTransfer();
    // NativeTransfer() returns an empty vector when it gets no handle, so the 40-byte
    // BITMAPINFOHEADER must be there before the reads at offsets 24 and 28, its horizontal and
    // vertical pixels per metre.
    ASSERT_GE(dib.size(), 40u);
    int32_t xPels = -1, yPels = -1;
    std::memcpy(&xPels, dib.data() + 24, 4);
    std::memcpy(&yPels, dib.data() + 28, 4);
    EXPECT_EQ(xPels, c.pelsPerMeter) << c.spacing;
    EXPECT_EQ(yPels, c.pelsPerMeter) << c.spacing;
    // After the transfer the information still describes the image just transferred.
    const TW_IMAGEINFO after = ImageInfo();
    EXPECT_EQ(+after.XResolution.Whole, c.whole) << c.spacing;
    int count = 0;
    // Ending the transfer is what moves the source on; without it the next pass would still be
    // reading about this image.
    ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  }
}

TEST_F(TwainTransfer, MemoryTransferOfSixteenBitImageGivesTwoBytesPerSample)
{
  ASSERT_EQ(SetMechanism(TWSX_MEMORY), TWRC_SUCCESS);
  // The two bytes differ in five of the six samples, so a swapped byte order shows, and values
  // from 0x8000 up would expose a signed or clipped conversion.
  const std::vector<uint16_t> samples = {0x0102, 0xfffe, 0x8000, 0x0000, 0x1234, 0xabcd};
  harness_.StageImage(3, 2, 1, 65535, samples);
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  const TW_IMAGEINFO info = ImageInfo();
  EXPECT_EQ(+info.BitsPerPixel, 16);
  EXPECT_EQ(+info.BitsPerSample[0], 16);

  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup),
            TWRC_SUCCESS);
  // Three samples of two bytes make a row of 6, and two rows make 12: rows are not padded to four
  // bytes as they are in a bitmap.
  EXPECT_EQ(+setup.MinBufSize, 12u);
  EXPECT_EQ(+setup.MaxBufSize, 12u);
  EXPECT_EQ(+setup.Preferred, 12u);

  // The filler 0xee occurs nowhere in the expected bytes, so a byte the source left unwritten
  // fails the comparison.
  std::vector<uint8_t> buffer(setup.Preferred, 0xee);
  TW_IMAGEMEMXFER transfer{};
  ASSERT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
  EXPECT_EQ(+transfer.BytesPerRow, 6u);
  EXPECT_EQ(+transfer.Columns, 3u);
  EXPECT_EQ(+transfer.Rows, 2u);
  EXPECT_EQ(+transfer.BytesWritten, 12u);
  // Samples arrive low byte first: 0x0102 becomes 02 01 and 0xabcd becomes cd ab.
  const std::vector<uint8_t> expected = {0x02, 0x01, 0xfe, 0xff, 0x00, 0x80,
                                         0x00, 0x00, 0x34, 0x12, 0xcd, 0xab};
  EXPECT_EQ(buffer, expected);
  // TWRC_XFERDONE does not end the transfer: the source stays in state 700 until MSG_ENDXFER,
  // though the image no longer counts as pending.
  EXPECT_EQ(harness_.SourceState(), 700);
  EXPECT_EQ(harness_.PendingCount(application_), 0);
}

// Samples are staged interleaved by pixel but come back one plane per call. The image counts as
// pending until its last plane is handed over, and only that call answers TWRC_XFERDONE.
TEST_F(TwainTransfer, MemoryTransferSendsOnePlanePerCall)
{
  const int width = 2, height = 2;
  std::vector<uint16_t> samples;
  for (int i = 0; i < width * height * 3; ++i) {
    // The twelve values 1, 11, ... 111 are distinct and fit in 8 bits, so a wrong plane or pixel
    // order cannot go unnoticed.
    samples.push_back(static_cast<uint16_t>(10 * i + 1));
  }
  // Planes are what the memory transfer announces for colour.
  ASSERT_EQ(SetMechanism(TWSX_MEMORY), TWRC_SUCCESS);
  harness_.StageImage(width, height, 3, 255, samples);
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  EXPECT_EQ(+ImageInfo().Planar, 1);
  // Four bytes hold exactly one 2 x 2 plane, so no call has room for part of the next one.
  std::vector<uint8_t> buffer(width * height);
  const TW_UINT16 results[] = {TWRC_SUCCESS, TWRC_SUCCESS, TWRC_XFERDONE};
  for (int plane = 0; plane < 3; ++plane) {
    TW_IMAGEMEMXFER transfer{};
    ASSERT_EQ(MemoryTransfer(buffer, transfer), results[plane]) << plane;
    std::vector<uint8_t> expected;
    for (int pixel = 0; pixel < width * height; ++pixel) {
      // Every third sample belongs to the same plane: plane 0 is samples 0, 3, 6 and 9, that is 1,
      // 31, 61 and 91.
      expected.push_back(static_cast<uint8_t>(samples[pixel * 3 + plane]));
    }
    EXPECT_EQ(buffer, expected) << plane;
    EXPECT_EQ(harness_.SourceState(), 700);
    // Asking how many remain does not discard them.
    EXPECT_EQ(harness_.PendingCount(application_), plane < 2 ? 1 : 0);
  }
}

// Each refusal must leave no trace: status TWCC_BADVALUE, buffer untouched, state still 600 and
// the image still pending. The good transfer at the end then has to deliver the image from its
// first row.
TEST_F(TwainTransfer, RefusedMemoryBufferKeepsTheImagePending)
{
  harness_.StageImage(3, 2, 1, 255, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  ImageInfo();
  struct Case
  {
    const char* name;
    size_t length;
    TW_UINT32 flags;
    bool nullMemory;
  };
  const Case cases[] = {
      {"shorter than a row", 2, TWMF_APPOWNS | TWMF_POINTER, false},
      {"empty", 0, TWMF_APPOWNS | TWMF_POINTER, false},
      {"neither pointer nor handle", 6, TWMF_APPOWNS, false},
      {"both pointer and handle", 6, TWMF_APPOWNS | TWMF_POINTER | TWMF_HANDLE, false},
      {"no memory", 6, TWMF_APPOWNS | TWMF_POINTER, true},
  };
  for (const Case& c : cases) {
    // The eight extra bytes reveal a write past the claimed length, and they give the empty case a
    // valid pointer, so it is refused for its length and not for a null address.
    std::vector<uint8_t> buffer(c.length + 8, 0xee);
    TW_IMAGEMEMXFER transfer{};
    // The record is filled here because MemoryTransfer() takes length and pointer from the vector
    // and could not express these mismatches.
    transfer.Memory.Flags = c.flags;
    transfer.Memory.Length = static_cast<TW_UINT32>(c.length);
    transfer.Memory.TheMem = c.nullMemory ? nullptr : buffer.data();
    EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer),
              TWRC_FAILURE)
        << c.name;
    EXPECT_EQ(harness_.SourceStatus(application_), TWCC_BADVALUE) << c.name;
    EXPECT_EQ(buffer, std::vector<uint8_t>(c.length + 8, 0xee)) << c.name;
    EXPECT_EQ(harness_.SourceState(), 600) << c.name;
    EXPECT_EQ(harness_.PendingCount(application_), 1) << c.name;
  }
  EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, nullptr),
            TWRC_FAILURE);

  // The application's own handle from the manager's allocator is taken as well.
  TW_ENTRYPOINT entry{};
  entry.Size = sizeof entry;
  ASSERT_EQ(harness_.Manager(application_, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry),
            TWRC_SUCCESS);
  // Six bytes take the whole 3 x 2 image in one call. TheMem carries the handle itself, not an
  // address, as TWMF_HANDLE says, so the bytes are read back only after locking it.
  TW_HANDLE handle = entry.DSM_MemAllocate(6);
  TW_IMAGEMEMXFER transfer{};
  transfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
  transfer.Memory.Length = 6;
  transfer.Memory.TheMem = handle;
  EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer),
            TWRC_XFERDONE);
  const auto* bytes = static_cast<const uint8_t*>(entry.DSM_MemLock(handle));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  entry.DSM_MemFree(handle);
}

// A buffer of fewer rows than the image takes it in strips: the compression, the rows and
// their offset in each answer.
TEST_F(TwainTransfer, SmallBufferTakesTheImageInStripsOfRows)
{
  harness_.StageImage(3, 3, 1, 255, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  // Seven bytes hold two whole rows of three; the seventh byte stays unused, since rows are not
  // split. The strips are therefore 2 rows and then 1, at offsets 0 and 2, with 6 and 3 bytes.
  std::vector<uint8_t> buffer(7, 0xee);
  TW_IMAGEMEMXFER transfer{};
  const TW_UINT16 results[] = {TWRC_SUCCESS, TWRC_XFERDONE};
  const uint32_t rows[] = {2, 1};
  std::vector<uint8_t> image;
  for (int strip = 0; strip < 2; ++strip) {
    transfer.Compression = 0x7777;
    ASSERT_EQ(MemoryTransfer(buffer, transfer), results[strip]) << strip;
    EXPECT_EQ(+transfer.Compression, TWCP_NONE) << strip;
    EXPECT_EQ(+transfer.Rows, rows[strip]) << strip;
    EXPECT_EQ(+transfer.YOffset, 2u * strip) << strip;
    EXPECT_EQ(+transfer.BytesWritten, 3u * rows[strip]) << strip;
    // Only BytesWritten bytes belong to this strip; after the second one the buffer still holds
    // older bytes behind the first three.
    image.insert(image.end(), buffer.begin(), buffer.begin() + transfer.BytesWritten);
    EXPECT_EQ(harness_.SourceState(), 700) << strip;
  }
  EXPECT_EQ(image, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(TwainTransfer, NextImageWaitsForTheEndOfTheLast)
{
  harness_.StageImage(2, 1, 1, 255, {1, 2});
  harness_.StageImage(2, 1, 1, 255, {3, 4});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  ImageInfo();
  std::vector<uint8_t> buffer(2);
  TW_IMAGEMEMXFER transfer{};
  ASSERT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
  // Done: state 700 until MSG_ENDXFER.
  EXPECT_EQ(MemoryTransfer(buffer, transfer), TWRC_FAILURE);
  EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
  // The one still pending is the second image; the refused call neither consumed it nor started
  // it.
  EXPECT_EQ(harness_.PendingCount(application_), 1);
  int count = 0;
  ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  // A memory transfer in state 600 starts the next image, with or without DAT_IMAGEINFO.
  EXPECT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{3, 4}));
}

// MSG_ENDXFER in state 600 skips an image; after the last the source is back in state 500. The
// application asked for the source's interface (ShowUI), so it is asked to close it then.
TEST_F(TwainTransfer, EndTransferCountsDownAndAsksToCloseAfterTheLast)
{
  harness_.StageImage(2, 1, 1, 255, {1, 2});
  harness_.StageImage(2, 1, 1, 255, {3, 4});
  harness_.StageImage(2, 1, 1, 255, {5, 6});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  EXPECT_EQ(harness_.PendingCount(application_), 3);

  int count = -1;
  // No image was transferred yet, so this call drops {1, 2}; the next transfer returning {3, 4}
  // proves it.
  EXPECT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(harness_.SourceState(), 600);

  std::vector<uint8_t> buffer(2);
  TW_IMAGEMEMXFER transfer{};
  ASSERT_EQ(MemoryTransfer(buffer, transfer), TWRC_XFERDONE);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{3, 4}));
  EXPECT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(harness_.SourceState(), 600);
  // A single MSG_XFERREADY announces the whole batch; moving on to the next image sends no other.
  EXPECT_EQ(harness_.MessagesFor(application_), std::vector<TW_UINT16>{MSG_XFERREADY});

  ImageInfo();
  NativeTransfer();
  EXPECT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(harness_.SourceState(), 500);
  EXPECT_EQ(harness_.MessagesFor(application_),
            (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));

  // Once more with nothing left: out of sequence, and nothing more is sent.
  EXPECT_EQ(EndTransfer(count), TWRC_FAILURE);
  // EndTransfer() fills Count with 0xffff beforehand, so a 0 here means the source wrote the count
  // even though it refused the call.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
  EXPECT_EQ(harness_.MessagesFor(application_),
            (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));
  // MSG_CLOSEDSREQ is only a request: the source waits in state 500 until the application disables
  // it and then closes it.
  EXPECT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
  EXPECT_EQ(harness_.CloseSource(application_), TWRC_SUCCESS);
}

// Without the source's interface the application ends the session itself: no close request.
TEST_F(TwainTransfer, WithoutUserInterfaceTheLastTransferAsksNothing)
{
  harness_.StageImage(2, 1, 1, 255, {1, 2});
  // The second argument is ShowUI; false is the only difference that matters from the test above,
  // where the close request is sent.
  ASSERT_EQ(harness_.Enable(application_, false), TWRC_SUCCESS);
  NativeTransfer();
  int count = -1;
  EXPECT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(harness_.SourceState(), 500);
  EXPECT_EQ(harness_.MessagesFor(application_), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
}

TEST_F(TwainTransfer, PendingQueryWhileTransferringKeepsTheRest)
{
  for (uint16_t i = 0; i < 3; ++i) {
    harness_.StageImage(2, 1, 1, 255, {i, i});
  }
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  ImageInfo();
  NativeTransfer();
  // The query is made in state 700, between the transfer and its end. It must report the two
  // images left without ending the current transfer, so the later MSG_ENDXFER still answers 2.
  EXPECT_EQ(harness_.PendingCount(application_), 2);
  EXPECT_EQ(harness_.SourceState(), 700);
  int count = 0;
  ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
  EXPECT_EQ(count, 2);
  for (int remaining = 1; remaining >= 0; --remaining) {
    ImageInfo();
    // A bitmap for each remaining image shows that the images themselves survived the query, not
    // just their number.
    EXPECT_FALSE(NativeTransfer().empty());
    ASSERT_EQ(EndTransfer(count), TWRC_SUCCESS);
    EXPECT_EQ(count, remaining);
  }
}

TEST_F(TwainTransfer, ResetDiscardsEveryPendingImage)
{
  harness_.StageImage(2, 1, 1, 255, {1, 2});
  harness_.StageImage(2, 1, 1, 255, {3, 4});
  ASSERT_EQ(harness_.Enable(application_), TWRC_SUCCESS);
  TW_PENDINGXFERS pending{};
  // The preset 0xffff cannot be mistaken for the expected 0, so the check below sees whether the
  // source filled the field.
  pending.Count = 0xffff;
  ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending),
            TWRC_SUCCESS);
  EXPECT_EQ(+pending.Count, 0);
  // Reset leads from state 600 straight back to 500 without any transfer, so asking for image
  // information is now out of sequence.
  EXPECT_EQ(harness_.SourceState(), 500);
  EXPECT_EQ(harness_.PendingCount(application_), 0);
  TW_IMAGEINFO info{};
  EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
}

// Opens manager and source step by step instead of through the fixture and registers no callback,
// so the message can only be fetched by passing events to the source.
TEST(TwainMessages, WithoutCallbackTheMessageComesWithTheNextEvent)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  TwainHarness::Application& application = harness.AddApplication();
  ASSERT_EQ(harness.OpenManager(application), TWRC_SUCCESS);
  ASSERT_EQ(harness.OpenSource(application), TWRC_SUCCESS);
  harness.StageImage(2, 1, 1, 255, {1, 2});
  ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
  // The acquisition ends after MSG_ENABLEDS; an event polled after it brings the message.
  EXPECT_EQ(harness.PollForMessage(application), MSG_XFERREADY);
  // A second event shows that the message was handed out once: the source disowns the event and
  // reports MSG_NULL.
  TW_EVENT event{};
  EXPECT_EQ(harness.Call(application, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event),
            TWRC_NOTDSEVENT);
  EXPECT_EQ(+event.TWMessage, MSG_NULL);
}

} // namespace
