// Byte buffers, shared blocks and the custom data map.
#include "foundations/datamodule/blocks/CustomDataMap.h"
#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/blocks/SmartBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VemraDental::DataModule {
namespace {

// Owns a file in the system's temporary directory for the length of one scope. The destructor
// removes it, so a test leaves nothing behind when an assertion returns early.
class TemporaryFile
{
public:
  explicit TemporaryFile(const std::string& content)
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "velor-block-XXXXXX").string();
    // mkstemp creates the file and overwrites the six X characters in place, which is why it gets
    // the string's own writable buffer.
    const int fd = mkstemp(pattern.data());
    if (fd >= 0)
      close(fd);
    path_ = pattern;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it. Binary mode keeps the bytes unchanged.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

TEST(SmartBuffer, ResizeKeepsOrReplacesTheBlockAndRewritesTheTerminator)
{
  SmartBuffer buffer(10);
  uint8_t* block = buffer.GetData();
  ASSERT_NE(block, nullptr);
  // The block has four bytes more than the size, for a zero terminator: 10 + 4 = 14.
  EXPECT_EQ(buffer.GetCapacity(), 14u);
  // A size of 0 leaves the buffer alone: same block, size still 10.
  EXPECT_EQ(buffer.Resize(0), block);
  EXPECT_EQ(buffer.GetSize(), 10u);

  SmartBuffer wide(16);
  uint8_t* wideBlock = wide.Resize(16);
  // Fills the whole capacity, 16 + 4 bytes, terminator included, so that any byte rewritten later
  // stands out.
  for (size_t i = 0; i < 20; ++i)
    wideBlock[i] = 0xAA;
  // Shrinking keeps the block and writes four new zero bytes at 8 to 11. Byte 12 keeps its old
  // content, so the rest is not wiped.
  EXPECT_EQ(wide.Resize(8), wideBlock);
  EXPECT_EQ(wide.GetSize(), 8u);
  for (size_t i = 8; i < 12; ++i)
    EXPECT_EQ(wideBlock[i], 0) << i;
  EXPECT_EQ(wideBlock[12], 0xAA);

  uint8_t* grown = wide.Resize(100);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(wide.GetCapacity(), 104u);
  EXPECT_EQ(grown[100], 0);
  // Reset sets the size to 0 but keeps the block allocated for reuse.
  wide.Reset();
  EXPECT_EQ(wide.GetSize(), 0u);
  EXPECT_EQ(wide.GetData(), grown);
}

// SIZE_MAX - 3 plus 4 wraps to 0 and would pass for a tiny request; SIZE_MAX - 4 plus 4 just fits
// in size_t and has to be refused by the limit.
TEST(SmartBuffer, SizesThatWouldWrapOrCannotBeAllocatedAreRefused)
{
  // Sizes where "size + 4" wraps, past any array, and past the machine's memory.
  const size_t sizes[] = {SIZE_MAX,
                          SIZE_MAX - 3,
                          SIZE_MAX - 4,
                          SmartBuffer::MaxSize + 1,
                          static_cast<size_t>(1) << 62,
                          SmartBuffer::GetSizeLimit() + 1};
  for (size_t size : sizes) {
    // Starts with a block in hand, so the checks also show that a refused Resize gives up the old
    // block and zeroes size and capacity.
    SmartBuffer buffer(16);
    EXPECT_EQ(buffer.Resize(size), nullptr) << size;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    // The constructor does not throw for such a size; it yields an empty buffer, so callers must
    // test GetData.
    SmartBuffer constructed(size);
    EXPECT_EQ(constructed.GetData(), nullptr) << size;
    EXPECT_EQ(constructed.GetSize(), 0u);
  }
}

TEST(SmartBuffer, LoadFileReadsTheWholeFileAndFailsCleanly)
{
  // The length is given because the text contains a zero byte; without it the string would end
  // after the second "line".
  const std::string content("line one\nline\0two", 17);
  TemporaryFile file(content);
  SmartBuffer buffer;
  ASSERT_TRUE(buffer.LoadFile(file.Path()));
  ASSERT_EQ(buffer.GetSize(), content.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()),
            content);
  // A loaded file gets the four-byte zero terminator too, beyond the reported size.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(buffer.GetData()[content.size() + i], 0);

  TemporaryFile empty("");
  const std::string missing = file.Path() + ".missing";
  // An empty file counts as a failure, like a missing one and a directory. The buffer comes from a
  // successful load, so each failure must also drop what it held.
  for (const std::string& path :
       {empty.Path(), missing, std::filesystem::temp_directory_path().string()}) {
    EXPECT_FALSE(buffer.LoadFile(path)) << path;
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
  }
}

TEST(SmartBuffer, DetachHandsTheBlockToTheCaller)
{
  SmartBuffer buffer(4);
  // The new owner frees with delete[]. Detach has to follow before the buffer goes out of scope,
  // or the block would be freed twice.
  std::unique_ptr<uint8_t[]> owned(buffer.GetData());
  buffer.Detach();
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(PointerDataType, CopiesShareOneBlockThatTheLastReferenceFrees)
{
  PointerDataType first;
  // The value takes over the array, which must come from new[] unless ownership is given up.
  first.SetData(new uint8_t[3]{1, 2, 3}, 3);
  first.SetPresent(true);
  EXPECT_TRUE(first.IsAttached());
  PointerDataType copy(first);
  EXPECT_EQ(copy.GetData(), first.GetData());
  EXPECT_EQ(copy.GetShareCount(), 2);
  EXPECT_TRUE(copy.IsPresent());
  // Reset drops this value's share alone; the block lives on in the copy, whose count falls from 2
  // to 1.
  first.Reset();
  EXPECT_TRUE(first.IsNull());
  EXPECT_FALSE(first.IsAttached());
  EXPECT_EQ(copy.GetShareCount(), 1);
  EXPECT_EQ(copy.GetBytes(), std::string("\x01\x02\x03", 3));
}

TEST(PointerDataType, DataWhoseOwnershipWasGivenUpOutlivesTheLastValue)
{
  std::vector<uint8_t> plane(64, 7);
  {
    PointerDataType value;
    value.SetData(plane.data(), static_cast<uint32_t>(plane.size()));
    // The vector owns these bytes, so this call must come before the values die. The copy has to
    // honour it as well, since either may be the last to go.
    value.SetOwnsData(false);
    PointerDataType copy;
    copy = value;
  }
  EXPECT_EQ(plane[63], 7);
}

TEST(PointerDataType, AssignBytesCopiesAndTheEmptyTextIsNull)
{
  std::string text = "abc";
  PointerDataType value;
  value.AssignBytes(text);
  // Changes the source after the call, to show that AssignBytes made its own copy.
  text[0] = 'x';
  EXPECT_EQ(value.GetBytes(), "abc");
  EXPECT_EQ(value.GetSize(), 3u);
  value.AssignBytes(std::string());
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(value.GetSize(), 0u);
  EXPECT_EQ(value.GetBytes(), "");
}

TEST(PointerDataType, DumpShowsSizeAddressAndHexLines)
{
  PointerDataType value;
  value.AssignBytes(std::string("\x01\x02\x03", 3));
  char address[32];
  // The address differs from run to run, so the expected text is built from the real pointer.
  std::snprintf(address, sizeof(address), "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value.GetData())));
  EXPECT_EQ(value.Dump(1, ""), std::string("3 bytes @ 0x") + address + " : 00000000  01 02 03 ");

  value.AssignBytes(std::string(20, '\x10'));
  const std::string two = value.Dump(3, "  ");
  // Cuts off the size and the changing address. The 20 bytes give one line of 16, split after the
  // eighth, and one of 4; the third line has its offset but no bytes.
  const std::string tail = two.substr(two.find(" :\n"));
  EXPECT_EQ(tail, " :\n  00000000  10 10 10 10 10 10 10 10  10 10 10 10 10 10 10 10 \n"
                  "  00000010  10 10 10 10 \n  00000020  ");
  PointerDataType empty;
  EXPECT_EQ(empty.Dump(1, ""), "0 bytes @ 0x0");
}

// Four threads each make and drop two copies 20000 times. If the count were not updated
// atomically, updates would get lost and it would not return to 1.
TEST(PointerDataType, ConcurrentCopiesKeepTheCountExact)
{
  PointerDataType shared;
  shared.AssignBytes("pixels");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        PointerDataType copy(shared);
        PointerDataType other;
        other = copy;
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(shared.GetShareCount(), 1);
  EXPECT_EQ(shared.GetBytes(), "pixels");
}

TEST(CustomDataMap, EnumeratesDescribesAndSharesEntries)
{
  CustomDataMap map;
  // Starts with stale content to show that a failed GetFirst clears both the key and the value.
  std::string key = "stale";
  PointerDataType value;
  value.AssignBytes("x");
  EXPECT_FALSE(map.GetFirst(key, value));
  EXPECT_EQ(key, "");
  EXPECT_TRUE(value.IsNull());

  map["b"].AssignBytes(std::string("\x01", 1));
  // Indexing an absent key creates an entry with a null value. Though added second, it is listed
  // first, as entries come in key order.
  map["a"];
  EXPECT_EQ(map.ToDescription("; ").substr(0, 11), "[a] []; [b]");

  ASSERT_TRUE(map.GetFirst(key, value));
  EXPECT_EQ(key, "a");
  // The key is input and output: GetNext looks for the entry after the key it is given, so the
  // caller must not change it between calls.
  ASSERT_TRUE(map.GetNext(key, value));
  EXPECT_EQ(key, "b");
  EXPECT_EQ(value.GetData(), map["b"].GetData());
  EXPECT_FALSE(map.GetNext(key, value));

  CustomDataMap copy;
  copy = map;
  EXPECT_EQ(copy["b"].GetData(), map["b"].GetData());
  // Copied maps share the data blocks but not the entries, so clearing one map leaves the other's
  // data readable.
  map.Clear();
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_EQ(copy["b"].GetBytes(), "\x01");
}

} // namespace
} // namespace VemraDental::DataModule
