/*
 * Plays the bridge's part against a real HostWindow: it builds a record, an image and a pixel
 * buffer, sends them as messages and compares the saved files and the message list. The three
 * blocks belong to the window once sent, so the test neither reads nor frees them afterwards.
 */
#include "platform/host/HostWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "bridge/records/HostRecords.h"
#include "platform/win32/MemoryHandle.h"
#include "testing/TempSystemRoot.h"

namespace {

using velor::host::HostWindow;

std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns a zeroed block that is already locked, the state in which the window expects to unlock
// and free it.
void* Block(size_t size)
{
  return win32::LockMemory(
      win32::AllocateMemory(win32::kMemoryMoveable | win32::kMemoryZeroInit, size));
}

// What the bridge sends: the host saves it and frees the three blocks it now owns (the leak
// check of the test run would show one left).
TEST(HostWindowTest, SavesEachResultAndRecordsEveryMessage)
{
  velor::testing::TempSystemRoot root;
  HostWindow window(root.Path() / "out");
  auto* record = static_cast<uint8_t*>(Block(416));
  // Marks one early byte and the last one, so a record cut short or shifted would show.
  record[4] = 15;
  record[415] = 0x5A;
  auto* image = static_cast<SImage*>(Block(sizeof(SImage)));
  image->width = 3;
  image->height = 2;
  image->samplesPerPixel = 1;
  image->bitsPerSample = 12;
  // Twelve bits are stored in two bytes, so 3 x 2 samples fill exactly 12 bytes.
  image->pixels = Block(12);
  std::memcpy(image->pixels, "abcdefghijkl", 12);

  // SendMessage returns only after the window has handled the message, so the files can be checked
  // without waiting.
  win32::SendMessage(window.Handle(), 0x721, reinterpret_cast<uintptr_t>(record),
                     reinterpret_cast<intptr_t>(image));
  win32::SendMessage(window.Handle(), 0x722, 0, 3);
  win32::SendMessage(window.Handle(), 0x721, 0, 0);

  EXPECT_EQ(window.Messages(),
            (std::vector<std::string>{"0x721 result 1", "0x722 3", "0x721 end"}));
  const std::string saved = ReadAll(root.Path() / "out/result_1.record");
  // Stops the test on a wrong size, since the next lines index up to byte 415.
  ASSERT_EQ(saved.size(), 416u);
  EXPECT_EQ(saved[4], 15);
  EXPECT_EQ(saved[415], 0x5A);
  EXPECT_EQ(ReadAll(root.Path() / "out/result_1.image"), "3 2 1 12\n");
  EXPECT_EQ(ReadAll(root.Path() / "out/result_1.raw"), "abcdefghijkl");
  EXPECT_EQ(ReadAll(root.Path() / "out/messages.txt"), "0x721 result 1\n0x722 3\n0x721 end\n");
}

} // namespace
