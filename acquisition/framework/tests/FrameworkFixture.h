// A synthetic device on a temporary system root, with the fake DICOM store, recorded host
// events and messages, and captured traces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "acquisition/framework/RunnableWriter.h"
#include "acquisition/framework/tests/modules/FakeDicomStore.h"
#include "acquisition/framework/tests/modules/SyntheticDevice.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "platform/win32/Volume.h"
#include "platform/win32/VolumeTestHooks.h"
#include "testing/TempSystemRoot.h"
#include "testing/TraceCapture.h"

namespace velor::acquisition::testing {

// Stands in for the host around a device under test. The device reports through two plain
// functions, RecordEvent and RecordMessage, which append to process-wide lists that tests read
// directly or through EventsOf. The fixture's constructor empties both lists and installs the
// store and the message handler; OpenDevice then runs Init before RegisterChannels. The destructor
// shuts the file writer down before it closes the device and takes the store away.
struct HostEvent
{
  int32_t objectId;
  int32_t event;
  std::thread::id thread;
};

struct HostMessage
{
  int32_t objectId;
  int32_t code;
  std::u16string caption;
  std::u16string text;
};

// What the plain-function callbacks saw; one test at a time.
inline std::vector<HostEvent>& RecordedEvents()
{
  static std::vector<HostEvent> events;
  return events;
}

inline std::vector<HostMessage>& RecordedMessages()
{
  static std::vector<HostMessage> messages;
  return messages;
}

inline void RecordEvent(int32_t objectId, int32_t event)
{
  RecordedEvents().push_back({objectId, event, std::this_thread::get_id()});
}

// Copies both texts by their given lengths, so neither needs a closing zero and the record
// outlives the caller's buffers. Each message is answered with 1.
inline int32_t RecordMessage(int32_t objectId, int32_t code, const char16_t* caption,
                             int32_t captionLength, const char16_t* text, int32_t textLength)
{
  RecordedMessages().push_back(
      {objectId, code, std::u16string(caption, captionLength), std::u16string(text, textLength)});
  return 1;
}

// Volume queries of a chosen free space and drive kind.
class FakeVolume : public win32::VolumeQueries
{
public:
  bool GetDiskFreeSpaceEx(std::string_view, uint64_t* available, uint64_t* total,
                          uint64_t* totalFree) override
  {
    // Each output is optional; a null pointer is skipped.
    if (available) {
      *available = freeBytes;
    }
    if (total) {
      *total = freeBytes;
    }
    if (totalFree) {
      *totalFree = freeBytes;
    }
    return true;
  }
  uint32_t GetDriveType(std::string_view) override { return driveType; }

  uint64_t freeBytes = 1ull << 40;
  uint32_t driveType = win32::DRIVE_FIXED;
};

class FrameworkTest : public ::testing::Test
{
protected:
  FrameworkTest()
  {
    // The lists are static and outlive a test, so what the previous one left must go.
    RecordedEvents().clear();
    RecordedMessages().clear();
    SetDicomFileStoreForTesting(&store_);
    device_.SetMessageHandler(RecordMessage);
  }
  ~FrameworkTest() override
  {
    TheFileWriter().Shutdown();
    device_.Uninit();
    SetDicomFileStoreForTesting(nullptr);
    // The constructor installs no volume queries; this drops those a test may have set.
    win32::SetVolumeQueriesForTesting(nullptr);
  }

  // Init and channel registration, as Open does them.
  void OpenDevice()
  {
    // A failed ASSERT leaves only this function. Called from SetUp, it still keeps the test body
    // from running.
    ASSERT_TRUE(device_.Init(RecordEvent));
    ASSERT_EQ(device_.RegisterChannels(), 1);
    // Opening raises events of its own; dropping them lets a test count only what it causes.
    RecordedEvents().clear();
  }

  std::vector<int32_t> EventsOf(int32_t event) const
  {
    std::vector<int32_t> ids;
    for (const HostEvent& recorded : RecordedEvents()) {
      if (recorded.event == event) {
        ids.push_back(recorded.objectId);
      }
    }
    return ids;
  }

  std::string StudyUid()
  {
    return device_.GetPatient().GetStudy().GetStudyRow()->StudyInstanceUID.GetValue();
  }

  bool HasTrace(const std::string& text) const
  {
    for (const std::string& line : traces_.Texts()) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // Members are destroyed in reverse order, so the device goes before the store, the traces and
  // the root it was built on.
  velor::testing::TempSystemRoot root_;
  velor::testing::TraceCapture traces_;
  FakeDicomStore store_;
  SyntheticDevice device_;
  SyntheticChannel& channel_ = device_.channel;
};

} // namespace velor::acquisition::testing
