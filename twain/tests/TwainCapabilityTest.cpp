// Capability negotiation through the manager: the bytes of every container the source builds,
// the values it accepts and the ones it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/twainabi/TwainFix32.h"
#include "platform/win32/Registry.h"
#include "testing/TwainHarness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends low byte first, the order in which the containers lie in memory on Windows: 0x1234
// becomes 34 12. The expected blocks below are built from this and Put32 alone, field by field, so
// they do not depend on how the compiler pads a struct.
void Put16(Bytes& bytes, uint16_t value)
{
  bytes.push_back(static_cast<uint8_t>(value & 0xff));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, then the high half: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& bytes, uint32_t value)
{
  Put16(bytes, static_cast<uint16_t>(value & 0xffff));
  Put16(bytes, static_cast<uint16_t>(value >> 16));
}

// A one-value container of a 2-byte item: the block is item size + 6 bytes, Item's high half 0.
Bytes OneValue(uint16_t itemType, uint16_t value)
{
  Bytes bytes;
  Put16(bytes, itemType);
  // Writing the 16-bit value as 32 bits supplies the zero high half of Item. With the type before
  // it and two zero bytes after it the block is 2 + 4 + 2 = 8 bytes.
  Put32(bytes, value);
  Put16(bytes, 0);
  return bytes;
}

// The same layout for a 4-byte item: type, whole part, fraction and four zero bytes, 10 in all. A
// negative whole part is stored as its two's complement bits.
Bytes OneFix32(int16_t whole, uint16_t frac)
{
  Bytes bytes;
  Put16(bytes, TWTY_FIX32);
  Put16(bytes, static_cast<uint16_t>(whole));
  Put16(bytes, frac);
  Put32(bytes, 0);
  return bytes;
}

// The header is 14 bytes: item type, number of items, current index and default index. The last
// two are positions in the list, not values. Each item adds 2 bytes and one zero byte closes the
// block, so {0, 2} gives 14 + 4 + 1 = 19 bytes.
Bytes Enumeration(std::initializer_list<uint16_t> items, uint32_t current, uint32_t defaultIndex)
{
  Bytes bytes;
  Put16(bytes, TWTY_UINT16);
  Put32(bytes, static_cast<uint32_t>(items.size()));
  Put32(bytes, current);
  Put32(bytes, defaultIndex);
  for (uint16_t item : items) {
    Put16(bytes, item);
  }
  bytes.push_back(0);
  return bytes;
}

// The table's own order, then what the standard requires of every image source.
const std::initializer_list<uint16_t> kSupportedCaps = {
    0x1005, 0x111F, 0x0103, 0x0100, 0x1111, 0x1112, 0x0102, 0x9001, 0x0101, 0x111A,
    0x1122, 0x0001, 0x111C, 0x1120, 0x9002, 0x112B, 0x1118, 0x1119, 0x100E};

// Like an enumeration but without the two indexes: a 6-byte header, 2 bytes an item and a closing
// zero byte. The 19 entries of kSupportedCaps make 6 + 38 + 1 = 45 bytes.
Bytes Array(std::initializer_list<uint16_t> items)
{
  Bytes bytes;
  Put16(bytes, TWTY_UINT16);
  Put32(bytes, static_cast<uint32_t>(items.size()));
  for (uint16_t item : items) {
    Put16(bytes, item);
  }
  bytes.push_back(0);
  return bytes;
}

// One capability with the exact bytes expected for each of the four reading messages. An empty
// optional means that the call must fail, so a read-only capability has no reset and an unknown
// one has nothing at all.
struct CapabilityCase
{
  const char* name;
  TW_UINT16 cap;
  std::optional<Bytes> get;
  std::optional<Bytes> current;
  std::optional<Bytes> defaultValue;
  std::optional<Bytes> reset;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const CapabilityCase& row, std::ostream* out)
{
  *out << row.name;
}

const CapabilityCase kCapabilityCases[] = {
    {"SupportedCaps", CAP_SUPPORTEDCAPS, Array(kSupportedCaps), Array(kSupportedCaps),
     Array(kSupportedCaps), std::nullopt},
    // Every enumeration lists its current value, so that ItemList[CurrentIndex] exists.
    {"PixelFlavor", ICAP_PIXELFLAVOR, Enumeration({0}, 0, 0), OneValue(TWTY_UINT16, 0),
     OneValue(TWTY_UINT16, 0), OneValue(TWTY_UINT16, 0)},
    {"XferMech", ICAP_XFERMECH, Enumeration({0, 2}, 0, 0), OneValue(TWTY_UINT16, 0),
     OneValue(TWTY_UINT16, 0), OneValue(TWTY_UINT16, 0)},
    {"Compression", ICAP_COMPRESSION, Enumeration({0}, 0, 0), OneValue(TWTY_UINT16, 0),
     OneValue(TWTY_UINT16, 0), OneValue(TWTY_UINT16, 0)},
    // The largest plate until an image is known: 30 x 24 cm, 11.8110 x 9.4488 in.
    {"PhysicalWidth", ICAP_PHYSICALWIDTH, OneFix32(11, 53151), OneFix32(11, 53151),
     OneFix32(11, 53151), std::nullopt},
    {"PhysicalHeight", ICAP_PHYSICALHEIGHT, OneFix32(9, 29414), OneFix32(9, 29414),
     OneFix32(9, 29414), std::nullopt},
    {"Units", ICAP_UNITS, Enumeration({0, 5}, 0, 0), OneValue(TWTY_UINT16, 0),
     OneValue(TWTY_UINT16, 0), OneValue(TWTY_UINT16, 0)},
    // The configured depth only (8 without a setting): images of another depth are not made.
    {"BitDepth", 0x9001, Enumeration({8}, 0, 0), OneValue(TWTY_UINT16, 8), OneValue(TWTY_UINT16, 8),
     OneValue(TWTY_UINT16, 8)},
    {"PixelType", ICAP_PIXELTYPE, Enumeration({1}, 0, 0), OneValue(TWTY_UINT16, 1),
     OneValue(TWTY_UINT16, 1), OneValue(TWTY_UINT16, 1)},
    {"MaxFrames", ICAP_MAXFRAMES, OneValue(TWTY_UINT16, 1), OneValue(TWTY_UINT16, 1),
     OneValue(TWTY_UINT16, 1), std::nullopt},
    // Plates are no paper size (TWSS_NONE): the frame gives the extent.
    {"SupportedSizes", ICAP_SUPPORTEDSIZES, Enumeration({0}, 0, 0), OneValue(TWTY_UINT16, 0),
     OneValue(TWTY_UINT16, 0), OneValue(TWTY_UINT16, 0)},
    {"XferCount", CAP_XFERCOUNT, OneValue(TWTY_INT16, 0xffff), OneValue(TWTY_INT16, 0xffff),
     OneValue(TWTY_INT16, 0xffff), OneValue(TWTY_INT16, 0xffff)},
    {"BitOrder", ICAP_BITORDER, Enumeration({1}, 0, 0), OneValue(TWTY_UINT16, 1),
     OneValue(TWTY_UINT16, 1), std::nullopt},
    {"PlanarChunky", ICAP_PLANARCHUNKY, Enumeration({0}, 0, 0), OneValue(TWTY_UINT16, 0),
     OneValue(TWTY_UINT16, 0), std::nullopt},
    {"ColourDepth", 0x9002, Enumeration({24}, 0, 0), OneValue(TWTY_UINT16, 24),
     OneValue(TWTY_UINT16, 24), OneValue(TWTY_UINT16, 24)},
    {"IcapBitDepth", ICAP_BITDEPTH, Enumeration({8}, 0, 0), OneValue(TWTY_UINT16, 8),
     OneValue(TWTY_UINT16, 8), OneValue(TWTY_UINT16, 8)},
    // 0.25 mm per pixel until an image says otherwise: 101.6 dpi.
    {"XResolution", ICAP_XRESOLUTION, OneFix32(101, 39322), OneFix32(101, 39322),
     OneFix32(101, 39322), std::nullopt},
    {"YResolution", ICAP_YRESOLUTION, OneFix32(101, 39322), OneFix32(101, 39322),
     OneFix32(101, 39322), std::nullopt},
    {"UiControllable", CAP_UICONTROLLABLE, OneValue(TWTY_BOOL, 1), OneValue(TWTY_BOOL, 1),
     OneValue(TWTY_BOOL, 1), std::nullopt},
    {"Unknown", 0x1234, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
};

// Not derived from a GoogleTest class, so that it can be combined with either Test or
// TestWithParam. A fixture object is made for each test, which gives each one its own harness and
// opened application.
class CapabilityFixture
{
protected:
  CapabilityFixture() : harness_(VELOR_TWAIN_SOURCE), application_(harness_.OpenedApplication()) {}

  // Sends one capability triplet; on success returns the container's bytes (as many as the
  // expected container has) and frees it as an application does.
  std::optional<Bytes> Ask(TW_UINT16 message, TW_UINT16 cap, size_t size,
                           TW_UINT16* conType = nullptr)
  {
    // The null handle matters for the failure path below, which checks that it is still null.
    // TWON_DONTCARE16 leaves the choice of container type to the source, and the caller can read
    // that choice back through conType.
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    if (harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, message, &capability) !=
        TWRC_SUCCESS) {
      // A refused call must not leave a container behind: the caller would not expect one, and
      // nobody would free it.
      const TW_HANDLE container = capability.hContainer;
      EXPECT_EQ(container, nullptr);
      return std::nullopt;
    }
    const auto* bytes = static_cast<const uint8_t*>(harness_.LockHandle(capability.hContainer));
    // Exactly size bytes are read, so a caller must not ask for more than the container holds. The
    // copy has to be made before the block is freed.
    Bytes result(bytes, bytes + size);
    if (conType != nullptr) {
      *conType = capability.ConType;
    }
    harness_.FreeHandle(capability.hContainer);
    return result;
  }

  // Builds a one-value block whatever conType says, so a row can present the same bytes under a
  // container type that has to be refused. Only the return code comes back; the reason has to be
  // fetched with SourceStatus.
  TW_UINT16 Set(TW_UINT16 cap, TW_UINT16 conType, TW_UINT16 itemType, uint32_t item)
  {
    Bytes container;
    Put16(container, itemType);
    Put32(container, item);
    // The block has only 6 bytes so far, while an enumeration header alone takes 14. The zero
    // padding covers such a reading: with item 5 taken as the number of items, an enumeration
    // would span 14 + 10 = 24 bytes, still within the 32.
    container.resize(32);
    TW_CAPABILITY capability{cap, conType, container.data()};
    return harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  }

  uint16_t Current(TW_UINT16 cap)
  {
    const std::optional<Bytes> bytes = Ask(MSG_GETCURRENT, cap, 6);
    // Bytes 2 and 3 are the low half of Item. For a 2-byte type that is the value; for a
    // TWTY_FIX32 it is the whole part, so 101.6 dpi reads as 101. A refused call gives 0xdead,
    // which no test expects as a value.
    return bytes ? static_cast<uint16_t>((*bytes)[2] | ((*bytes)[3] << 8)) : 0xdead;
  }

  // Must stay declared before application_: members are initialised in declaration order, and that
  // reference is obtained from the harness.
  TwainHarness harness_;
  TwainHarness::Application& application_;
};

class TwainCapabilityTable : public CapabilityFixture,
                             public ::testing::TestWithParam<CapabilityCase>
{
};

TEST_P(TwainCapabilityTable, ContainersOfEveryMessage)
{
  const CapabilityCase& row = GetParam();
  struct Query
  {
    TW_UINT16 message;
    // Refers into the parameter row, which outlives the test body, so the expected bytes are not
    // copied.
    const std::optional<Bytes>& expected;
  };
  // The reset comes last, after the three reads. As nothing has been set, it must answer the same
  // value as the default.
  const Query queries[] = {{MSG_GET, row.get},
                           {MSG_GETCURRENT, row.current},
                           {MSG_GETDEFAULT, row.defaultValue},
                           {MSG_RESET, row.reset}};
  for (const Query& query : queries) {
    TW_UINT16 conType = 0;
    // Where a failure is expected there is no size to go by. With 0 an unexpected success copies
    // nothing, and the assertion below reports it.
    const size_t size = query.expected ? query.expected->size() : 0;
    const std::optional<Bytes> answer = Ask(query.message, row.cap, size, &conType);
    // An assertion and not an expectation, because the comparison below dereferences the expected
    // bytes whenever an answer came.
    ASSERT_EQ(answer.has_value(), query.expected.has_value()) << "message " << query.message;
    if (answer) {
      EXPECT_EQ(*answer, *query.expected) << "message " << query.message;
      const uint16_t type = (*answer)[0] | ((*answer)[1] << 8);
      // Tells a one-value block by its size: 8 bytes for a 2-byte item, 10 for a TWTY_FIX32. The
      // shortest enumeration has 14 + 2 + 1 = 17 bytes and the array 45, so neither can be
      // mistaken for one. The 6 serves below only as a sign that the block is a one-value
      // container.
      const size_t header = size == 8 || (type == TWTY_FIX32 && size == 10) ? 6 : 0;
      const TW_UINT16 expectedType = header != 0                    ? TWON_ONEVALUE
                                     : row.cap == CAP_SUPPORTEDCAPS ? TWON_ARRAY
                                                                    : TWON_ENUMERATION;
      EXPECT_EQ(conType, expectedType) << "message " << query.message;
    }
  }
}

// The row's name becomes part of the test's name, so names must be unique within the table and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllCapabilities, TwainCapabilityTable,
                         ::testing::ValuesIn(kCapabilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Negative, so that it cannot coincide with a condition code, which is an unsigned 16-bit number.
constexpr int kKept = -1;

struct SetCase
{
  const char* name;
  TW_UINT16 cap;
  TW_UINT16 conType;
  TW_UINT16 itemType;
  uint32_t item;
  TW_UINT16 result;
  // As Current reads it, so only the whole part of a TWTY_FIX32: 101 for the resolution and 11 for
  // the width.
  uint16_t currentAfter;
  int conditionCode; // kKept: a success leaves the code from before
};

void PrintTo(const SetCase& row, std::ostream* out)
{
  *out << row.name;
}

// Each row starts from a new source, so after a refusal the expected value is the default and does
// not depend on the rows above. The TWTY_FIX32 item 0x00000001 has 1 in its low half, the whole
// part, and so means 1.0; those rows fail for being read-only, with TWCC_CAPBADOPERATION and not
// TWCC_BADVALUE.
const SetCase kSetCases[] = {
    {"MemoryTransfer", ICAP_XFERMECH, TWON_ONEVALUE, TWTY_UINT16, TWSX_MEMORY, TWRC_SUCCESS, 2,
     kKept},
    {"FileTransferRefused", ICAP_XFERMECH, TWON_ONEVALUE, TWTY_UINT16, TWSX_FILE, TWRC_FAILURE, 0,
     TWCC_BADVALUE},
    {"WrongItemType", ICAP_XFERMECH, TWON_ONEVALUE, TWTY_INT16, TWSX_MEMORY, TWRC_FAILURE, 0,
     TWCC_BADVALUE},
    {"EnumerationRefused", ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, TWUN_PIXELS, TWRC_FAILURE, 0,
     TWCC_BADVALUE},
    {"ArrayRefused", ICAP_UNITS, TWON_ARRAY, TWTY_UINT16, TWUN_PIXELS, TWRC_FAILURE, 0,
     TWCC_BADVALUE},
    {"UnknownContainer", ICAP_UNITS, 77, TWTY_UINT16, TWUN_PIXELS, TWRC_FAILURE, 0, TWCC_BADVALUE},
    {"Pixels", ICAP_UNITS, TWON_ONEVALUE, TWTY_UINT16, TWUN_PIXELS, TWRC_SUCCESS, 5, kKept},
    {"BlackAndWhiteRefused", ICAP_PIXELTYPE, TWON_ONEVALUE, TWTY_UINT16, TWPT_BW, TWRC_FAILURE, 1,
     TWCC_BADVALUE},
    // The images are grey and of the configured depth: other values are refused, not echoed.
    {"RgbRefused", ICAP_PIXELTYPE, TWON_ONEVALUE, TWTY_UINT16, TWPT_RGB, TWRC_FAILURE, 1,
     TWCC_BADVALUE},
    {"Grey", ICAP_PIXELTYPE, TWON_ONEVALUE, TWTY_UINT16, TWPT_GRAY, TWRC_SUCCESS, 1, kKept},
    {"SixteenBitsRefused", 0x9001, TWON_ONEVALUE, TWTY_UINT16, 16, TWRC_FAILURE, 8, TWCC_BADVALUE},
    {"IcapSixteenBitsRefused", ICAP_BITDEPTH, TWON_ONEVALUE, TWTY_UINT16, 16, TWRC_FAILURE, 8,
     TWCC_BADVALUE},
    {"IcapEightBits", ICAP_BITDEPTH, TWON_ONEVALUE, TWTY_UINT16, 8, TWRC_SUCCESS, 8, kKept},
    {"ReadOnlyResolution", ICAP_XRESOLUTION, TWON_ONEVALUE, TWTY_FIX32, 0x00000001, TWRC_FAILURE,
     101, TWCC_CAPBADOPERATION},
    {"TwelveBitsRefused", 0x9001, TWON_ONEVALUE, TWTY_UINT16, 12, TWRC_FAILURE, 8, TWCC_BADVALUE},
    {"ColourDepth", 0x9002, TWON_ONEVALUE, TWTY_UINT16, 24, TWRC_SUCCESS, 24, kKept},
    // Any positive count of images, or -1 for all of them.
    {"XferCountOne", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, 1, TWRC_SUCCESS, 1, kKept},
    {"XferCountMinusOne", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, 0xffff, TWRC_SUCCESS, 0xffff,
     kKept},
    {"XferCountLargest", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, 0x7fff, TWRC_SUCCESS, 0x7fff,
     kKept},
    {"XferCountZeroRefused", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, 0, TWRC_FAILURE, 0xffff,
     TWCC_BADVALUE},
    {"XferCountMinusTwoRefused", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, 0xfffe, TWRC_FAILURE,
     0xffff, TWCC_BADVALUE},
    {"XferCountUnsignedRefused", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_UINT16, 1, TWRC_FAILURE, 0xffff,
     TWCC_BADVALUE},
    {"Flavor", ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, 0, TWRC_SUCCESS, 0, kKept},
    {"FlavorVanillaRefused", ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, 1, TWRC_FAILURE, 0,
     TWCC_BADVALUE},
    {"ReadOnlyWidth", ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, 0x00000001, TWRC_FAILURE, 11,
     TWCC_CAPBADOPERATION},
    {"ReadOnlyBitOrder", ICAP_BITORDER, TWON_ONEVALUE, TWTY_UINT16, 1, TWRC_FAILURE, 1,
     TWCC_CAPBADOPERATION},
    {"ReadOnlyMaxFrames", ICAP_MAXFRAMES, TWON_ONEVALUE, TWTY_UINT16, 1, TWRC_FAILURE, 1,
     TWCC_CAPBADOPERATION},
};

class TwainCapabilitySet : public CapabilityFixture, public ::testing::TestWithParam<SetCase>
{
};

TEST_P(TwainCapabilitySet, AcceptsOnlyAllowedOneValues)
{
  const SetCase& row = GetParam();
  // A freshly opened source holds TWCC_BADPROTOCOL. The first status call takes it away and the
  // second finds TWCC_SUCCESS, which shows that the code seen later was put there by the calls
  // below.
  ASSERT_EQ(harness_.SourceStatus(application_), TWCC_BADPROTOCOL);
  ASSERT_EQ(harness_.SourceStatus(application_), TWCC_SUCCESS);
  // A known code beforehand: a success leaves it, a failure gives its own reason.
  ASSERT_EQ(harness_.Call(application_, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, nullptr),
            TWRC_FAILURE);
  EXPECT_EQ(Set(row.cap, row.conType, row.itemType, row.item), row.result);
  // The status is read before the current value, since Current sends the source another capability
  // call. For kKept the expected code is the one left by the failed file transfer query above.
  EXPECT_EQ(harness_.SourceStatus(application_),
            row.conditionCode == kKept ? TWCC_BADPROTOCOL : row.conditionCode);
  EXPECT_EQ(Current(row.cap), row.currentAfter);
}

INSTANTIATE_TEST_SUITE_P(SetValues, TwainCapabilitySet, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TwainCapabilities : public CapabilityFixture, public ::testing::Test
{
};

TEST_F(TwainCapabilities, EnumerationFollowsTheCurrentValueAndResetRestoresTheDefault)
{
  ASSERT_EQ(Set(ICAP_XFERMECH, TWON_ONEVALUE, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
  // 19 bytes are 14 for the header, two items of 2 bytes and the closing byte. The list stays the
  // same and only the current index moves to 1, where memory transfer (2) stands; the default
  // index remains 0.
  EXPECT_EQ(Ask(MSG_GET, ICAP_XFERMECH, 19), Enumeration({0, 2}, 1, 0));
  ASSERT_EQ(Set(ICAP_UNITS, TWON_ONEVALUE, TWTY_UINT16, TWUN_PIXELS), TWRC_SUCCESS);
  // The default is still inches although pixels are current. The reset then answers with that
  // default, and the read after it shows that the current value really changed.
  EXPECT_EQ(Ask(MSG_GETDEFAULT, ICAP_UNITS, 8), OneValue(TWTY_UINT16, 0));
  EXPECT_EQ(Ask(MSG_RESET, ICAP_UNITS, 8), OneValue(TWTY_UINT16, 0));
  EXPECT_EQ(Current(ICAP_UNITS), TWUN_INCHES);
  // The other capability keeps its value.
  EXPECT_EQ(Current(ICAP_XFERMECH), TWSX_MEMORY);
}

TEST_F(TwainCapabilities, ClosedSourceAnswersNoCapabilityAndReopenRestoresDefaults)
{
  // A value other than the default is needed here, or the check after reopening could not tell a
  // restored default from a kept setting.
  ASSERT_EQ(Set(ICAP_XFERMECH, TWON_ONEVALUE, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
  ASSERT_EQ(harness_.CloseSource(application_), TWRC_SUCCESS);
  for (TW_UINT16 message : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET}) {
    // A new zeroed block for each message, large enough for the container headers used in these
    // tests, so nothing carries over from one message to the next.
    Bytes container(32);
    TW_CAPABILITY capability{ICAP_XFERMECH, TWON_ONEVALUE, container.data()};
    EXPECT_EQ(
        harness_.Direct(&application_.identity, DG_CONTROL, DAT_CAPABILITY, message, &capability),
        TWRC_FAILURE)
        << message;
  }
  ASSERT_EQ(harness_.OpenSource(application_), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_XFERMECH), TWSX_NATIVE);
}

TEST_F(TwainCapabilities, BadCapabilityRecordsFailWithoutCrashing)
{
  // No record, no container, a handle to nothing: refused, and nothing is written.
  for (TW_UINT16 message : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET}) {
    EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, message, nullptr),
              TWRC_FAILURE);
  }
  // Here the record exists but its container handle is null, which only matters for MSG_SET: the
  // reading messages start with a null handle and receive one.
  TW_CAPABILITY capability{ICAP_UNITS, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability),
            TWRC_FAILURE);
  // Inches are the default, so this shows that none of the refused calls changed the setting.
  EXPECT_EQ(Current(ICAP_UNITS), TWUN_INCHES);
}

TEST_F(TwainCapabilities, EachFailedReadLeavesItsConditionCode)
{
  // What an application's DAT_STATUS reads after a refused capability call.
  struct Case
  {
    const char* name;
    TW_UINT16 message;
    TW_UINT16 cap;
    // False sends a null pointer in place of the record; cap is then not seen by the source.
    bool record;
    int conditionCode;
  };
  const Case cases[] = {
      {"not in the table", MSG_GET, 0x1234, true, TWCC_CAPUNSUPPORTED},
      {"support of a capability not in the table", MSG_QUERYSUPPORT, 0x1234, true,
       TWCC_CAPUNSUPPORTED},
      {"reset of a read-only resolution", MSG_RESET, ICAP_YRESOLUTION, true, TWCC_CAPBADOPERATION},
      {"reset of a read-only capability", MSG_RESET, ICAP_PHYSICALWIDTH, true,
       TWCC_CAPBADOPERATION},
      {"reset of the list of capabilities", MSG_RESET, CAP_SUPPORTEDCAPS, true,
       TWCC_CAPBADOPERATION},
      {"no record", MSG_GETDEFAULT, ICAP_UNITS, false, TWCC_BADVALUE},
  };
  // The cases share one source. Reading the status twice at the end of each case leaves
  // TWCC_SUCCESS behind, so a code cannot leak into the next one.
  for (const Case& c : cases) {
    TW_CAPABILITY capability{c.cap, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, c.message,
                            c.record ? &capability : nullptr),
              TWRC_FAILURE)
        << c.name;
    EXPECT_EQ(harness_.SourceStatus(application_), c.conditionCode) << c.name;
    // The status call hands the code over once.
    EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SUCCESS) << c.name;
  }
}

// MSG_QUERYSUPPORT: a one-value TWTY_INT32 container with the messages each capability takes.
TEST_F(TwainCapabilities, QuerySupportAnswersTheMessagesOfEachCapability)
{
  // The flags are single bits: the three reading messages make 1 + 8 + 4 = 13, and set (2) and
  // reset (16) bring the full set to 31.
  constexpr uint32_t kRead = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
  constexpr uint32_t kAll = kRead | TWQC_SET | TWQC_RESET;
  // The entries with kRead are the same capabilities that have no reset value in kCapabilityCases.
  // A capability that becomes settable has to change in both tables.
  const std::pair<TW_UINT16, uint32_t> expected[] = {
      {CAP_SUPPORTEDCAPS, kRead},
      {ICAP_PIXELFLAVOR, kAll},
      {ICAP_XFERMECH, kAll},
      {ICAP_COMPRESSION, kAll},
      {ICAP_PHYSICALWIDTH, kRead},
      {ICAP_PHYSICALHEIGHT, kRead},
      {ICAP_UNITS, kAll},
      {0x9001, kAll},
      {ICAP_PIXELTYPE, kAll},
      {ICAP_MAXFRAMES, kRead},
      {ICAP_SUPPORTEDSIZES, kAll},
      {CAP_XFERCOUNT, kAll},
      {ICAP_BITORDER, kRead},
      {ICAP_PLANARCHUNKY, kRead},
      {0x9002, kAll},
      {ICAP_BITDEPTH, kAll},
      {ICAP_XRESOLUTION, kRead},
      {ICAP_YRESOLUTION, kRead},
      {CAP_UICONTROLLABLE, kRead},
  };
  // Compares only the numbers of entries. It catches a capability added to kSupportedCaps without
  // its flags here, but not one exchanged for another.
  ASSERT_EQ(std::size(expected), kSupportedCaps.size());
  for (const auto& [cap, flags] : expected) {
    TW_UINT16 conType = 0;
    Bytes answer;
    Put16(answer, TWTY_INT32);
    Put32(answer, flags);
    // Only the first 6 bytes are fetched and compared, the item type and the 32 flag bits;
    // whatever follows them in the block is left out.
    EXPECT_EQ(Ask(MSG_QUERYSUPPORT, cap, answer.size(), &conType), answer) << cap;
    EXPECT_EQ(conType, TWON_ONEVALUE) << cap;
  }
}

// With the user's setting at 16 bits the source offers 16 bits by memory transfer, and the images
// come with it.
TEST(TwainCapabilityDepth, ConfiguredSixteenBitsAreOfferedAndAccepted)
{
  TwainHarness harness(VELOR_TWAIN_STAGED_SOURCE);
  // Written before the application opens the source, so that the setting is in place whenever the
  // source reads it.
  ASSERT_EQ(win32::RegistrySetDword(win32::RegistryRoot::CurrentUser, "Software\\Solvex",
                                    "TwainBitsPerPixel", 16),
            win32::RegistryStatus::Ok);
  TwainHarness::Application& application = harness.OpenedApplication();
  Bytes memory = OneValue(TWTY_UINT16, TWSX_MEMORY);
  TW_CAPABILITY mechanism{ICAP_XFERMECH, TWON_ONEVALUE, memory.data()};
  ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &mechanism),
            TWRC_SUCCESS);
  // Both capabilities report the depth and must agree. The explicit type on the second gives the
  // list a single element type, without which the loop could not deduce it.
  for (TW_UINT16 cap : {ICAP_BITDEPTH, TW_UINT16{0x9001}}) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(harness.Call(application, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability),
              TWRC_SUCCESS);
    const auto* value = static_cast<const uint8_t*>(harness.LockHandle(capability.hContainer));
    // A one-value block of a 2-byte item has 8 bytes, so the whole container is compared. It is
    // freed afterwards, as the application owns what a successful read returns.
    EXPECT_EQ(Bytes(value, value + 8), OneValue(TWTY_UINT16, 16)) << cap;
    harness.FreeHandle(capability.hContainer);
  }
  // The staged image stands for what the acquisition reduced to 16 bits.
  harness.StageImage(2, 1, 1, 65535, {1000, 65535});
  // The image is staged before this call, since enabling starts the acquisition, and its
  // information is asked for only afterwards. The staged value 1000 would not fit into 8 bits.
  ASSERT_EQ(harness.Enable(application), TWRC_SUCCESS);
  TW_IMAGEINFO info{};
  ASSERT_EQ(harness.Call(application, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.BitsPerPixel, 16);
}

// The number meant is whole + frac / 65536. The fraction is unsigned and so always adds upwards,
// also for negative numbers.
struct Fix32Case
{
  float value;
  int16_t whole;
  uint16_t frac;
};

TEST(TwainFix32, ConversionRoundsHalfAwayFromZeroAndSaturates)
{
  // 0.25 mm per pixel is 40 pixels per cm, times 2.54 is 101.6 dpi, the default that the
  // capability table expects as 101 and 39322.
  const float resolution = static_cast<float>((10.0 / 0.25f) * 2.54);
  // -1.25 is -2 + 0.75, and 0.75 * 65536 = 0xc000; -0.5 is -1 + 0.5, with 0x8000. Numbers beyond
  // the range end at its limits, 32767 with a full fraction or -32768 with none, and NaN becomes
  // 0.
  const Fix32Case cases[] = {
      {resolution, 101, 39322},
      {254.0f, 254, 0},
      {1.0f, 1, 0},
      {100.0f, 100, 0},
      {0.5f, 0, 32768},
      {-1.25f, -2, 0xc000},
      {-0.5f, -1, 0x8000},
      {1.0e9f, 32767, 0xffff},
      {-1.0e9f, -32768, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0},
  };
  for (const Fix32Case& c : cases) {
    const TW_FIX32 fix = FloatToFix32(c.value);
    // The unary plus makes a temporary int of the field. EXPECT_EQ takes its arguments by
    // reference, which a field of a packed struct may not allow.
    EXPECT_EQ(+fix.Whole, c.whole) << c.value;
    EXPECT_EQ(+fix.Frac, c.frac) << c.value;
  }
  // 39322 / 65536 is about 0.600006, so the way back does not give exactly 101.6. The difference
  // is below one float step at this size, and EXPECT_FLOAT_EQ tolerates four.
  EXPECT_FLOAT_EQ(Fix32ToFloat(TW_FIX32{101, 39322}), 101.6f);
  EXPECT_FLOAT_EQ(Fix32ToFloat(TW_FIX32{-2, 0xc000}), -1.25f);
}

} // namespace
