// The row-streaming drivers: hook order, progress arithmetic, aborts and the encoder's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXDecoder.h"
#include "foundations/vxcodec/VXEncoder.h"

namespace {

// Keeps every percentage reported and can play a user who cancels after a set number of calls.
class RecordingProgress : public VXCodecProgress
{
public:
  bool OnProgress(int percent) override
  {
    percents.push_back(percent);
    // The call is already recorded when the count is compared: with abortAt 1 the first call gives
    // 1 <= 1 and goes on, the second gives 2 and aborts. A negative abortAt never aborts.
    return abortAt < 0 || static_cast<int>(percents.size()) <= abortAt;
  }
  std::vector<int> percents;
  int abortAt = -1; // number of calls that succeed
};

// A decoder whose hooks log their calls; ReadHeader describes a grey 8-bit image.
class LoggingDecoder : public VXDecoder
{
public:
  explicit LoggingDecoder(VXCodecProgress* progress, int height = 3)
      : VXDecoder(progress), rows_(height)
  {
  }
  bool DecodeMemory(const uint8_t*, size_t, bool headerOnly) override { return Decode(headerOnly); }
  bool DecodeFile(const std::string&, bool headerOnly) override { return Decode(headerOnly); }
  bool ReadHeader() override
  {
    // The base version runs first, so nothing it does can overwrite the description set below.
    VXDecoder::ReadHeader();
    log += "H";
    width_ = 4;
    height_ = rows_;
    channels_ = 1;
    bits_ = containerBits_ = 8;
    return headerOk;
  }
  bool StartDecode() override
  {
    log += "S";
    return startOk;
  }
  bool BeginOutput() override
  {
    log += "B";
    return beginOk;
  }
  bool ReadRow(int row, uint8_t* buffer, int bytes) override
  {
    // Each row is filled with its own number, which lets OnRow check that it gets the row just
    // read. A failing row is still logged, but no "O" follows it.
    log.append("R").append(std::to_string(row));
    for (int i = 0; i < bytes; ++i)
      buffer[i] = static_cast<uint8_t>(row);
    return row != failRow;
  }
  bool OnRow(int row, const uint8_t* data, int bytes) override
  {
    log += "O";
    // Four grey pixels of one byte each.
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(data[0], row);
    return true;
  }
  bool EndOutput() override
  {
    log += "E";
    return true;
  }
  bool FinishDecode() override
  {
    log += "F";
    return true;
  }
  bool AbortOutput() override
  {
    log += "A";
    return true;
  }

  std::string log;
  bool headerOk = true;
  bool startOk = true;
  bool beginOk = true;
  int failRow = -1;
  int rows_;
};

TEST(DecoderDriver, RunsHooksInOrderAndReportsRoundedPercentages)
{
  RecordingProgress progress;
  LoggingDecoder decoder(&progress);
  // The decoder never looks at its input, so a null block of size 0 will do.
  ASSERT_TRUE(decoder.DecodeMemory(nullptr, 0, false));
  EXPECT_EQ(decoder.log, "HSBR0OR1OR2OEF");
  // Driver start, before rows 0, 1, 2 (1/3, 101/3, 201/3) and driver end.
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 0, 33, 67, 100}));
}

TEST(DecoderDriver, FailuresRunTheCleanUpHooksTheContractPromises)
{
  struct Case
  {
    const char* name;
    void (*arrange)(LoggingDecoder&, RecordingProgress&);
    bool headerOnly;
    bool result;
    const char* log;
    std::vector<int> percents;
  };
  // The logs show which hooks a failure still reaches. Up to StartDecode nothing is cleaned up; a
  // failed BeginOutput runs FinishDecode and AbortOutput but not EndOutput; from the row loop on,
  // all three run in that order. The final 100 is reported on failure too, so it does not mean
  // success.
  const Case cases[] = {
      {"header only", [](LoggingDecoder&, RecordingProgress&) {}, true, true, "H", {0, 100}},
      {"bad header",
       [](LoggingDecoder& d, RecordingProgress&) { d.headerOk = false; },
       false,
       false,
       "H",
       {0, 100}},
      {"start fails",
       [](LoggingDecoder& d, RecordingProgress&) { d.startOk = false; },
       false,
       false,
       "HS",
       {0, 100}},
      {"begin fails",
       [](LoggingDecoder& d, RecordingProgress&) { d.beginOk = false; },
       false,
       false,
       "HSBFA",
       {0, 100}},
      {"row fails",
       [](LoggingDecoder& d, RecordingProgress&) { d.failRow = 1; },
       false,
       false,
       "HSBR0OR1EFA",
       {0, 0, 33, 100}},
      {"user aborts at first row",
       [](LoggingDecoder&, RecordingProgress& p) { p.abortAt = 1; },
       false,
       false,
       "HSBEFA",
       {0, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProgress progress;
    LoggingDecoder decoder(&progress);
    c.arrange(decoder, progress);
    EXPECT_EQ(decoder.DecodeFile("x", c.headerOnly), c.result);
    EXPECT_EQ(decoder.log, c.log);
    // In the abort case the driver's opening report succeeds and the one before row 0 is refused,
    // so no row is read, yet the closing 100 is still sent.
    EXPECT_EQ(progress.percents, c.percents);
  }
}

TEST(DecoderDriver, ZeroHeightFailsTheRowLoop)
{
  // A loop over no rows counts as a failure, not as an empty success, and as BeginOutput has
  // already run, the full clean-up follows.
  LoggingDecoder decoder(nullptr, 0);
  EXPECT_FALSE(decoder.DecodeFile("x", false));
  EXPECT_EQ(decoder.log, "HSBEFA");
}

TEST(DecoderDriver, CopyHeaderFromTakesDescriptionAndComment)
{
  LoggingDecoder source(nullptr, 7);
  ASSERT_TRUE(source.DecodeFile("x", true));
  source.SetText("note", 0);
  LoggingDecoder copy(nullptr);
  copy.CopyHeaderFrom(source);
  EXPECT_EQ(copy.GetWidth(), 4);
  // The copy was built with height 3 and never decodes, so 7 can only come from the source.
  EXPECT_EQ(copy.GetHeight(), 7);
  EXPECT_EQ(copy.GetComment(0), "note");
}

class LoggingEncoder : public VXEncoder
{
public:
  using VXEncoder::VXEncoder;
  bool EncodeMemory(uint8_t*& data, size_t& size) override
  {
    // No block is produced, as these tests look only at the hooks and the progress.
    data = nullptr;
    size = 0;
    return Encode();
  }
  bool EncodeFile(const std::string&) override { return Encode(); }
  bool Setup() override
  {
    log += "U";
    return true;
  }
  bool StartEncode() override
  {
    log += "S";
    return true;
  }
  bool BeginInput() override
  {
    log += "B";
    return true;
  }
  bool GetRow(int row, uint8_t* buffer, int bytes) override
  {
    log.append("G").append(std::to_string(row));
    // The base class supplies the row, and WriteRow then checks what it delivered.
    return VXEncoder::GetRow(row, buffer, bytes);
  }
  bool WriteRow(int row, uint8_t* data, int bytes) override
  {
    log += "W";
    // With 6 significant bits the mask is 0x3F, so a byte of 0x40 or more fails. Checking single
    // bytes works because samples of up to 8 bits take one byte each.
    const unsigned mask = (1u << bits_) - 1u;
    for (int i = 0; i < bytes; ++i)
      EXPECT_EQ(data[i] & ~mask, 0u) << "test pattern exceeds the significant bits";
    return row != failRow;
  }
  bool EndInput() override
  {
    log += "E";
    return true;
  }
  bool FinishEncode() override
  {
    log += "F";
    return true;
  }
  bool AbortEncode() override
  {
    log += "A";
    return true;
  }
  std::string log;
  int failRow = -1;
};

TEST(EncoderDriver, RunsHooksInOrderAndAbortsOnFailure)
{
  RecordingProgress progress;
  LoggingEncoder encoder(5, 2, 1, 6, 0, &progress);
  uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(encoder.EncodeMemory(data, size));
  EXPECT_EQ(encoder.log, "USBG0WG1WEF");
  // The driver's start, then 0 of 2 and 1 of 2 rows done, then its end.
  EXPECT_EQ(progress.percents, (std::vector<int>{0, 0, 50, 100}));

  LoggingEncoder failing(5, 2, 1, 6, 0, nullptr);
  failing.failRow = 0;
  EXPECT_FALSE(failing.EncodeFile("x"));
  // After the failed write of row 0 the input is still ended and the encode finished before
  // AbortEncode runs, and row 1 is never fetched.
  EXPECT_EQ(failing.log, "USBG0WEFA");
}

TEST(EncoderDriver, CanEncodeAndContainerBits)
{
  struct Case
  {
    int width, height, channels, bits, container;
    bool can;
    unsigned containerBits;
  };
  // A container of 0 lets the encoder choose, so 8 bits go into 8 and 12 into 16. Refused are 2 or
  // 4 channels, an empty width or height, 0 bits, more than 16 bits, and 12 bits forced into a
  // container of 8.
  const Case cases[] = {
      {10, 10, 1, 8, 0, true, 8},    {10, 10, 3, 12, 0, true, 16}, {10, 10, 1, 16, 16, true, 16},
      {10, 10, 1, 17, 0, false, 32}, {10, 10, 1, 20, 0, false, 0}, {10, 10, 2, 8, 0, false, 8},
      {10, 10, 4, 8, 0, false, 8},   {10, 10, 1, 12, 8, false, 8}, {0, 10, 1, 8, 0, false, 8},
      {10, 0, 1, 8, 0, false, 8},    {10, 10, 1, 0, 0, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.channels << " channels, " << c.bits << " bits in " << c.container);
    LoggingEncoder encoder(c.width, c.height, c.channels, c.bits, c.container, nullptr);
    EXPECT_EQ(encoder.CanEncode(), c.can);
    if (c.bits != 17) {
      EXPECT_EQ(encoder.GetContainerBits(), c.containerBits);
    }
  }
}

} // namespace
