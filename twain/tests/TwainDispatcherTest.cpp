// The dispatcher inside the test program, without manager or module: the trace lines of the
// operations and what happens when the bitmap block for a native transfer cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundations/core/Outputter.h"
#include "foundations/core/TraceLog.h"
#include "foundations/imaging/VXBitmap.h"
#include "platform/win32/MemoryHandle.h"
#include "platform/win32/MessageBox.h"
#include "twain/CTwainDispatcher.h"

namespace {

class LineOutputter : public TraceLog::Outputter
{
public:
  explicit LineOutputter(std::vector<std::string>& lines) : Outputter("", 0, 0), lines_(lines) {}
  bool Output(const TraceLog::Message& message) override
  {
    lines_.push_back(message.text);
    return true;
  }
  bool Open() override { return true; }
  bool Close() override { return true; }
  bool IsOpen() override { return true; }
  bool WriteLine(const std::string&) override { return true; }

private:
  std::vector<std::string>& lines_;
};

// Collects the text of every trace record while it lives.
class TraceLines
{
public:
  TraceLines()
  {
    TraceLog::Manager::Instance()->RemoveAllOutputters();
    TraceLog::ResetLevelMasks();
    TraceLog::Manager::Instance()->AddOutputter(std::make_unique<LineOutputter>(lines_));
    win32::SetDebugOutputHandler([](const std::string&) {});
  }
  ~TraceLines()
  {
    win32::SetDebugOutputHandler(nullptr);
    TraceLog::Manager::Instance()->RemoveAllOutputters();
    TraceLog::ResetLevelMasks();
  }
  const std::vector<std::string>& Lines() const { return lines_; }

private:
  std::vector<std::string> lines_;
};

// Acquires the images a test hands it; the first packFailures bitmap blocks cannot be made.
class TestDispatcher : public CTwainDispatcher
{
public:
  ~TestDispatcher() override { WaitForAcquisition(); }

  TW_UINT16 Acquire(TW_HANDLE /*parent*/, PendingImageList& images) override
  {
    for (PendingImage& image : staged_) {
      images.push_back(std::move(image));
    }
    staged_.clear();
    return images.empty() ? 1 : 0;
  }

  void Stage(int32_t width, int32_t height, uint8_t value)
  {
    PendingImage entry;
    entry.image = std::make_unique<VXImage>();
    ASSERT_TRUE(entry.image->Allocate(width, height, 1, 8, 0));
    for (int32_t y = 0; y < height; ++y) {
      std::fill_n(entry.image->GetPlanePtr(0) + y * entry.image->GetStride(), width, value);
    }
    staged_.push_back(std::move(entry));
  }

  int packFailures = 0;

protected:
  bool PackDib(VXBitmap& bitmap, TW_HANDLE& dib) override
  {
    if (packFailures > 0) {
      --packFailures;
      return false;
    }
    return CTwainDispatcher::PackDib(bitmap, dib);
  }

private:
  std::vector<PendingImage> staged_;
};

// An application that opened the dispatcher as a manager would have it do.
class TwainDispatcherTest : public ::testing::Test
{
protected:
  TwainDispatcherTest()
  {
    application_.Id = 7;
    std::strcpy(application_.Manufacturer, "Maker");
    std::strcpy(application_.ProductFamily, "Family");
    std::strcpy(application_.ProductName, "Viewer");
  }

  TW_UINT16 Send(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data)
  {
    return dispatcher_.Dispatch(&application_, dataGroup, dataArgumentType, message, data);
  }

  void Open()
  {
    TW_IDENTITY source = dispatcher_.GetSourceIdentity();
    source.Id = 9;
    ASSERT_EQ(Send(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  }

  TW_UINT16 Enable()
  {
    TW_USERINTERFACE userInterface{};
    userInterface.ShowUI = 1;
    const TW_UINT16 result = Send(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface);
    // The acquisition runs on its own thread; the tests look at what it left.
    dispatcher_.WaitForAcquisition();
    return result;
  }

  TW_UINT16 Capability(TW_UINT16 message, TW_UINT16 cap, TW_HANDLE container = nullptr)
  {
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
    const TW_UINT16 result = Send(DG_CONTROL, DAT_CAPABILITY, message, &capability);
    if (result == TWRC_SUCCESS && message != MSG_SET) {
      win32::FreeMemory(capability.hContainer);
    }
    return result;
  }

  TW_UINT16 NativeTransfer()
  {
    TW_HANDLE dib = nullptr;
    const TW_UINT16 result = Send(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    win32::FreeMemory(dib);
    return result;
  }

  int PendingCount()
  {
    TW_PENDINGXFERS pending{};
    pending.Count = 0xffff;
    return Send(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending) == TWRC_SUCCESS ? pending.Count
                                                                                 : -1;
  }

  TW_IDENTITY application_{};
  TestDispatcher dispatcher_;
};

// True when the expected lines occur in this order among the traced ones; an expected line
// ending in '*' matches any line that starts with the rest.
::testing::AssertionResult InOrder(const std::vector<std::string>& traced,
                                   const std::vector<std::string>& expected)
{
  size_t next = 0;
  for (const std::string& line : traced) {
    if (next == expected.size()) {
      break;
    }
    const std::string& want = expected[next];
    const bool prefix = !want.empty() && want.back() == '*';
    if (prefix ? line.compare(0, want.size() - 1, want, 0, want.size() - 1) == 0 : line == want) {
      ++next;
    }
  }
  if (next == expected.size()) {
    return ::testing::AssertionSuccess();
  }
  std::string all;
  for (const std::string& line : traced) {
    all += "\n  " + line;
  }
  return ::testing::AssertionFailure() << "missing \"" << expected[next] << "\" after line " << next
                                       << " of the expected ones; traced:" << all;
}

TEST_F(TwainDispatcherTest, EveryOperationTracesItsEntryAndItsEnd)
{
  TraceLines trace;
  dispatcher_.Stage(3, 2, 40);
  dispatcher_.Stage(3, 2, 80);
  EXPECT_EQ(NativeTransfer(), TWRC_FAILURE);
  Open();
  TW_IDENTITY identity{};
  Send(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
  TW_STATUS status{};
  Send(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  Capability(MSG_GET, ICAP_XFERMECH);
  Capability(MSG_GETCURRENT, ICAP_UNITS);
  Capability(MSG_GETDEFAULT, ICAP_PIXELTYPE);
  Capability(MSG_SET, ICAP_UNITS);
  Capability(MSG_RESET, CAP_SUPPORTEDCAPS);
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  TW_IMAGEINFO info{};
  Send(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  TW_IMAGELAYOUT layout{};
  Send(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
  EXPECT_EQ(PendingCount(), 2);
  EXPECT_EQ(NativeTransfer(), TWRC_XFERDONE);
  TW_PENDINGXFERS pending{};
  Send(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  Send(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  TW_SETUPMEMXFER setup{};
  Send(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  std::vector<uint8_t> plane(setup.Preferred);
  TW_IMAGEMEMXFER memory{};
  memory.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, setup.Preferred, plane.data()};
  EXPECT_EQ(Send(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &memory), TWRC_XFERDONE);
  Send(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  TW_USERINTERFACE userInterface{};
  Send(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
  ASSERT_EQ(Send(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity), TWRC_SUCCESS);
  Send(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);

  // The acquisition ends, and its message goes out, after MSG_ENABLEDS has returned.
  EXPECT_TRUE(
      InOrder(trace.Lines(),
              {"CTwainDispatcher Dispatch DAT 260 MSG 1",
               "GetImageNativeXfer Entry",
               "GetImageNativeXfer Ended status 1",
               "CTwainDispatcher Dispatch DAT 3 MSG 1025",
               "OpenDataSource Entry appIdentity.Id 0",
               "OpenDataSource identify APP SM Id 7 Manufacturer Maker ProductFamily Family "
               "ProductName Viewer",
               "OpenDataSource identify DS SM Id 9 Manufacturer Solvex ProductFamily Velor TWAIN "
               "Acquisition ProductName Velor Twain Driver",
               "OpenDataSource Ended status 0",
               "GetIdentity Entry",
               "GetIdentity ended",
               "GetStatus Entry",
               "GetStatus Ended status 0",
               "GetCapability Entry",
               "GetCapability Ended status 0",
               "GetCurrentCapability Entry",
               "GetCurrentCapability Ended status 0",
               "GetDefaultCapability Entry",
               "GetDefaultCapability Ended status 0",
               "SetCapability Entry",
               "SetCapability Ended status 1",
               "ResetCapability Entry",
               "ResetCapability Ended status 1",
               "EnableDataSource Entry",
               "EnableDataSource hAppWnd 0 ShowUI 1",
               "EnableDataSource Ended status 0",
               "NotifyXferReady Entry",
               "NotifyXferReady Ended",
               "GetImageInfo Entry",
               "GetImageLayout Entry",
               "GetPendingXfer Entry",
               "GetImageNativeXfer Entry",
               "GetImageNativeXfer send hDib image",
               "ScanToDIB entry",
               "ScanToDIB return *",
               "GetImageNativeXfer Ended status 6",
               "EndPendingXfer Entry",
               "GetImageInfo Entry",
               "SetupMemXferMsg Entry",
               "GetImageMemXfer Entry",
               "GetImageMemXfer Ended status 6",
               "ResetPendingXfer Entry",
               "DisableDataSource Entry",
               "DisableDataSource Ended status 0",
               "CloseDataSource Entry appIdentity.Id 7",
               "CloseDataSource Ended status 0",
               "DisableDataSource Entry",
               "DisableDataSource Ended status 1"}));
}

TEST_F(TwainDispatcherTest, NothingAcquiredAsksToBeClosed)
{
  TraceLines trace;
  Open();
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_EQ(dispatcher_.GetState(), 500);
  EXPECT_TRUE(InOrder(trace.Lines(), {"EnableDataSource Entry", "EnableDataSource Ended status 0",
                                      "NotifyCloseDSReq Entry", "NotifyCloseDSReq Ended"}));
}

TEST_F(TwainDispatcherTest, ImageStaysPendingWhenItsBitmapBlockCannotBeMade)
{
  dispatcher_.Stage(5, 3, 200);
  Open();
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Send(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  TW_STATUS status{};
  ASSERT_EQ(Send(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);

  dispatcher_.packFailures = 1;
  TW_HANDLE dib = nullptr;
  EXPECT_EQ(Send(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
  EXPECT_EQ(dib, nullptr);
  EXPECT_EQ(dispatcher_.GetState(), 600);
  EXPECT_EQ(dispatcher_.GetConditionCode(), TWCC_LOWMEMORY);
  EXPECT_EQ(PendingCount(), 1);

  // The application may try again and receives the same image.
  ASSERT_EQ(Send(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
  ASSERT_NE(dib, nullptr);
  const auto* block = static_cast<const uint8_t*>(win32::LockMemory(dib));
  int32_t width = 0;
  std::memcpy(&width, block + 4, sizeof width);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(block[40 + 1024], 200);
  win32::FreeMemory(dib);
  EXPECT_EQ(dispatcher_.GetState(), 700);
  EXPECT_EQ(PendingCount(), 0);
}

// The manager entry a TWAIN 2 manager hands over: records what the source sends through it.
struct SentMessage
{
  TW_UINT32 origin;
  TW_UINT32 destination;
  TW_UINT16 dataArgumentType;
  TW_UINT16 message;
};
std::vector<SentMessage> theSent;
TW_UINT16 theSendResult = TWRC_SUCCESS;

TW_UINT16 RecordingManager(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 /*dataGroup*/,
                           TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF /*data*/)
{
  theSent.push_back({origin != nullptr ? origin->Id : 0,
                     destination != nullptr ? destination->Id : 0, dataArgumentType, message});
  return theSendResult;
}

TEST_F(TwainDispatcherTest, MessagesGoThroughTheGivenManagerEntryAndRefusalsAreErrors)
{
  theSent.clear();
  theSendResult = TWRC_FAILURE;
  TraceLines trace;
  TW_ENTRYPOINT entryPoint{};
  entryPoint.Size = sizeof entryPoint;
  entryPoint.DSM_Entry = &RecordingManager;
  ASSERT_EQ(Send(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entryPoint), TWRC_SUCCESS);
  dispatcher_.Stage(2, 2, 10);
  Open();
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  ASSERT_EQ(theSent.size(), 1u);
  EXPECT_EQ(theSent[0].origin, 9u);
  EXPECT_EQ(theSent[0].destination, 7u);
  EXPECT_EQ(theSent[0].dataArgumentType, DAT_NULL);
  EXPECT_EQ(theSent[0].message, MSG_XFERREADY);
  // The application never hears of the image: the refusal is an error in the log.
  const std::vector<TraceLog::Message> errors = TraceLog::Manager::Instance()->ErrorHistory();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().level, TraceLog::ERROR);
  EXPECT_NE(errors.front().text.find("the manager refused message 257"), std::string::npos)
      << errors.front().text;

  // Closing forgets the entry: the manager may be gone before the next opening.
  ASSERT_EQ(Send(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  theSent.clear();
  theSendResult = TWRC_SUCCESS;
  Open();
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_TRUE(theSent.empty());
  // An entry without a function is refused.
  entryPoint.DSM_Entry = nullptr;
  EXPECT_EQ(Send(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entryPoint), TWRC_FAILURE);
  EXPECT_EQ(Send(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, nullptr), TWRC_FAILURE);
}

// What a manager sends the source as it begins a session and opens the source: 'L' asks the
// source's identity directly (no application), as a manager lists the sources and loads one to
// open it; 'E' hands over its entry; 'O' opens the source for the application.
struct OpeningRow
{
  const char* name;
  const char* steps;   // sent with the first session open; the last step opens the source
  TW_UINT16 result;    // of that opening
  TW_UINT16 condition; // DAT_STATUS after it
};

const OpeningRow kOpenings[] = {
    // The public manager loads the source again and hands over its entry for every opening.
    {"a second opening by the same manager", "LEO", TWRC_FAILURE, TWCC_SEQERROR},
    // Ours does not hand its entry over to a source it holds open.
    {"a second opening without a new entry", "O", TWRC_FAILURE, TWCC_SEQERROR},
    // An older manager hands over no entry: the source cannot tell its sessions apart.
    {"a new session of a manager that gives no entry", "LLO", TWRC_FAILURE, TWCC_SEQERROR},
    // A new session (the application closed or unloaded the manager with the source open)
    // lists the sources before it opens one.
    // It starts as the first session of the process does.
    {"a new manager session", "LLEO", TWRC_SUCCESS, TWCC_BADPROTOCOL},
    {"a new manager session after a refused second opening", "LEOLLEO", TWRC_SUCCESS,
     TWCC_BADPROTOCOL},
};

TEST_F(TwainDispatcherTest, OnlyAManagerThatBeganASessionOfItsOwnEndsTheOpenOne)
{
  TW_ENTRYPOINT entryPoint{};
  entryPoint.Size = sizeof entryPoint;
  entryPoint.DSM_Entry = &RecordingManager;
  for (const OpeningRow& row : kOpenings) {
    SCOPED_TRACE(row.name);
    TestDispatcher dispatcher;
    const auto send = [&](char step) {
      TW_IDENTITY identity = dispatcher.GetSourceIdentity();
      switch (step) {
      case 'L':
        // The manager may read the identity of a source that another session holds.
        return dispatcher.Dispatch(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
      case 'E':
        return dispatcher.Dispatch(&application_, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entryPoint);
      default:
        identity.Id = 9;
        return dispatcher.Dispatch(&application_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
      }
    };
    for (char step : std::string("LEO")) {
      ASSERT_EQ(send(step), TWRC_SUCCESS);
    }
    TW_STATUS status{};
    ASSERT_EQ(dispatcher.Dispatch(&application_, DG_CONTROL, DAT_STATUS, MSG_GET, &status),
              TWRC_SUCCESS);
    // Every opening but the last is a second opening within the first manager session.
    const std::string steps = row.steps;
    for (size_t i = 0; i < steps.size(); ++i) {
      const TW_UINT16 result = send(steps[i]);
      if (i + 1 == steps.size()) {
        EXPECT_EQ(result, row.result);
      } else if (steps[i] == 'O') {
        EXPECT_EQ(result, TWRC_FAILURE);
      }
    }
    ASSERT_EQ(dispatcher.Dispatch(&application_, DG_CONTROL, DAT_STATUS, MSG_GET, &status),
              TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, row.condition);
    EXPECT_EQ(dispatcher.GetState(), 400);
  }
}

} // namespace
