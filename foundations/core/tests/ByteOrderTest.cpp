/*
 * Checks the byte-order loads and stores against byte sequences written out by hand, first at
 * compile time and then at run time. A table of numbers drives LoadAs and StoreAs, which pick the
 * type from a case's size and flags, so one loop covers integers and floating point in both
 * orders. Appending is checked against literal bytes, and the row loader against the single loads
 * that the table covers.
 */
#include "foundations/core/ByteOrder.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using velor::core::Endian;
namespace core = velor::core;

// Usable where the compiler needs the value: in constant expressions.
constexpr uint8_t kWord[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
static_assert(core::LoadLittle<uint16_t>(kWord) == 0x3412);
static_assert(core::LoadBig<uint16_t>(kWord) == 0x1234);
static_assert(core::LoadLittle<uint32_t>(kWord) == 0x78563412u);
static_assert(core::LoadBig<uint32_t>(kWord) == 0x12345678u);
static_assert(core::LoadLittle<uint64_t>(kWord) == 0xF0DEBC9A78563412ull);
// Starts at the fifth byte, 9A BC, whose top bit is set: 39612 read as a signed number is 39612 -
// 65536 = -25924.
static_assert(core::LoadBig<int16_t>(kWord + 4) == static_cast<int16_t>(0x9ABC));

// StoreBig writes through a pointer, so this wraps it into a value that a static_assert can
// compare.
constexpr std::array<uint8_t, 4> StoredBig(uint32_t value)
{
  std::array<uint8_t, 4> bytes{};
  core::StoreBig(bytes.data(), value);
  return bytes;
}
static_assert(StoredBig(0x01020304u) == std::array<uint8_t, 4>{1, 2, 3, 4});

struct NumberCase
{
  const char* name;
  std::vector<uint8_t> little; // the IEEE 754 or two's complement bytes, least significant first
  // A double holds each value of the table exactly, so the comparisons need no tolerance.
  double value;
  // In bytes. Integers of a size other than 2 or 4 are handled as 8, and floating cases other than
  // 4 as double.
  int size;
  bool floating;
  // Not looked at when floating is set.
  bool isSigned;
};

double LoadAs(const NumberCase& c, const uint8_t* bytes, Endian order)
{
  if (c.floating)
    return c.size == 4 ? core::Load<float>(bytes, order) : core::Load<double>(bytes, order);
  switch (c.size) {
  case 2:
    return c.isSigned ? core::Load<int16_t>(bytes, order) : core::Load<uint16_t>(bytes, order);
  case 4:
    // Without the casts both branches would take the type uint32_t, and -2147483648 would come
    // back as 2147483648. The 16-bit types above promote to int and need none.
    return c.isSigned ? static_cast<double>(core::Load<int32_t>(bytes, order))
                      : static_cast<double>(core::Load<uint32_t>(bytes, order));
  default:
    return c.isSigned ? static_cast<double>(core::Load<int64_t>(bytes, order))
                      : static_cast<double>(core::Load<uint64_t>(bytes, order));
  }
}

// The type of the value passed to Store decides how many bytes are written, hence a cast for each
// size and sign.
void StoreAs(const NumberCase& c, uint8_t* bytes, Endian order)
{
  if (c.floating) {
    if (c.size == 4)
      core::Store(bytes, static_cast<float>(c.value), order);
    else
      core::Store(bytes, c.value, order);
    return;
  }
  switch (c.size) {
  case 2:
    if (c.isSigned)
      core::Store(bytes, static_cast<int16_t>(c.value), order);
    else
      core::Store(bytes, static_cast<uint16_t>(c.value), order);
    break;
  case 4:
    if (c.isSigned)
      core::Store(bytes, static_cast<int32_t>(c.value), order);
    else
      core::Store(bytes, static_cast<uint32_t>(c.value), order);
    break;
  default:
    if (c.isSigned)
      core::Store(bytes, static_cast<int64_t>(c.value), order);
    else
      core::Store(bytes, static_cast<uint64_t>(c.value), order);
  }
}

TEST(ByteOrderTest, NumbersReadAndWriteInBothOrders)
{
  const NumberCase cases[] = {
      {"uint16", {0x00, 0x80}, 32768.0, 2, false, false},
      {"int16 negative", {0xFE, 0xFF}, -2.0, 2, false, true},
      {"uint32 high bit", {0x01, 0x00, 0x00, 0x80}, 2147483649.0, 4, false, false},
      {"int32 negative", {0x00, 0x00, 0x00, 0x80}, -2147483648.0, 4, false, true},
      {"int64 negative", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1.0, 8, false, true},
      {"uint64", {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, 4294967296.0, 8, false, false},
      {"float 1.0", {0x00, 0x00, 0x80, 0x3F}, 1.0, 4, true, false},
      {"float -0.5", {0x00, 0x00, 0x00, 0xBF}, -0.5, 4, true, false},
      {"double 1.0", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1.0, 8, true, false},
      {"double -2.5", {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, -2.5, 8, true, false},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> big(c.little.rbegin(), c.little.rend());
    EXPECT_EQ(LoadAs(c, c.little.data(), Endian::Little), c.value);
    EXPECT_EQ(LoadAs(c, big.data(), Endian::Big), c.value);
    // 0xAA occurs in none of the expected sequences, so a byte that Store leaves unwritten shows
    // up.
    std::vector<uint8_t> stored(c.little.size(), 0xAA);
    StoreAs(c, stored.data(), Endian::Little);
    EXPECT_EQ(stored, c.little);
    StoreAs(c, stored.data(), Endian::Big);
    EXPECT_EQ(stored, big);
  }
}

TEST(ByteOrderTest, AppendsToTextAndByteBuffers)
{
  std::string text = "x";
  // Little endian puts 0x4241 down as 41 42, "AB"; the big-endian append then adds 43 44 45 46,
  // "CDEF". The leading x shows that existing content stays.
  core::AppendLittle<uint16_t>(text, 0x4241);
  core::AppendBig<uint32_t>(text, 0x43444546u);
  EXPECT_EQ(text, "xABCDEF");
  std::vector<uint8_t> bytes;
  core::AppendLittle<uint32_t>(bytes, 0x01020304u);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(core::LoadBig<uint32_t>(text.data() + 3), 0x43444546u);
}

// Rows of every length around the vector width, from odd addresses, against the byte-wise read.
TEST(ByteOrderTest, RowsMatchSingleReadsAtAnyLengthAndAlignment)
{
  // Room for 40 samples of two bytes, and one byte more for the runs that start at offset 1.
  std::vector<uint8_t> source(2 * 40 + 1);
  // The factor 37 is odd, so all 81 bytes differ and a swapped or shifted byte cannot go
  // unnoticed.
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<uint8_t>(i * 37 + 11);
  for (Endian order : {Endian::Little, Endian::Big})
    for (size_t offset : {0u, 1u})
      for (size_t count = 0; count <= 40; ++count) {
        // The extra element is a sentinel behind the row; with count 0 it is row[0], which must
        // stay untouched too.
        std::vector<uint16_t> row(count + 1, 0xEEEE);
        core::LoadRow16(source.data() + offset, row.data(), count, order);
        for (size_t i = 0; i < count; ++i)
          ASSERT_EQ(row[i], core::Load<uint16_t>(source.data() + offset + 2 * i, order))
              << "count " << count << " offset " << offset << " sample " << i;
        EXPECT_EQ(row[count], 0xEEEE) << "written past the row";
      }
}

} // namespace
