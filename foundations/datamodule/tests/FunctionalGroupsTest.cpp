// Functional groups, windows, rescale and look-up tables.
#include "foundations/datamodule/blocks/LUTDataType.h"
#include "foundations/datamodule/blocks/WindowDataType.h"
#include "foundations/datamodule/blocks/XRay3DCraniofacialFunctionalGroupsDataType.h"

#include <gtest/gtest.h>

#include <string>

namespace VemraDental::DataModule {
namespace {

// Shows which members decide whether a group is null. The others can be filled in without making
// the group count as having content.
TEST(FunctionalGroups, NullRulesOfTheGroups)
{
  WindowDataType window;
  // A window needs both numbers: a Center of 40 without a Width is still null.
  window.Center.SetValue(40.0);
  EXPECT_TRUE(window.IsNull());
  window.Width.SetValue(400.0);
  EXPECT_FALSE(window.IsNull());

  XRay3DFrameTypeDataType frameType;
  // The index alone does not count. The pixel presentation is what makes the frame type non-null.
  frameType.ReconstructionIndex.SetValue(2);
  EXPECT_TRUE(frameType.IsNull());
  frameType.PixelPresentation.FromString("MONOCHROME");
  EXPECT_FALSE(frameType.IsNull());

  RescaleDataType rescale;
  rescale.Slope.SetValue(1.0);
  EXPECT_TRUE(rescale.IsNull());

  FrameAnatomyDataType anatomy;
  // A primary structure without an anatomic region leaves the group null, so the region is the
  // member that decides.
  anatomy.PrimaryAnatomicStructureSequence[0].SetFromValue(1);
  EXPECT_TRUE(anatomy.IsNull());
  anatomy.AnatomicRegionSequence.SetFromValue(AnatomicRegion::JawRegion);
  EXPECT_FALSE(anatomy.IsNull());

  FrameVOILUTDataType voi;
  voi.VOILUTFunction.FromString("LINEAR");
  EXPECT_TRUE(voi.IsNull());
  // The function name alone leaves the group null. Storing the non-null window from the top of the
  // test gives it content.
  voi.Windows[0] = window;
  EXPECT_FALSE(voi.IsNull());
}

// The same comment text makes a per-frame set non-null and leaves a shared set null. A shared set
// needs content from another group, here the plane position.
TEST(FunctionalGroups, FrameCommentsCountOnlyForAPerFrameSet)
{
  XRay3DCraniofacialFunctionalGroupsDataType perFrame;
  EXPECT_TRUE(perFrame.IsNull());
  perFrame.FrameContent.GetItem().FrameComments.SetText("frame 1");
  EXPECT_FALSE(perFrame.IsNull());
  XRay3DCraniofacialFunctionalGroupsDataType shared;
  shared.SetShared(true);
  shared.FrameContent.GetItem().FrameComments.SetText("frame 1");
  EXPECT_TRUE(shared.IsNull());
  shared.PlanePosition.GetItem().ImagePositionPatient.FromString("1\\2\\3");
  EXPECT_FALSE(shared.IsNull());

  shared.PlanePosition.SetPresent(true);
  shared.SetPresent(true);
  // Clear empties the values but keeps the shared flag and the presence flags, both of the set and
  // of the sequence inside it. Code that reuses a set must reset those flags itself.
  shared.Clear();
  EXPECT_TRUE(shared.IsShared());
  EXPECT_TRUE(shared.IsPresent());
  EXPECT_TRUE(shared.IsNull());
  EXPECT_TRUE(shared.PlanePosition.IsPresent());
}

TEST(FunctionalGroups, AssignmentCopiesItemsAndSequenceFlagsButNotGroupFlags)
{
  PlanePositionDataType position;
  position.ImagePositionPatient.FromString("1\\2\\3");
  position.SetGroupPresent(true);
  PlanePositionDataType copy;
  // This is an assignment to an existing object, so the target keeps its own group flag, which is
  // still false, while the position values are taken over.
  copy = position;
  EXPECT_FALSE(copy.IsGroupPresent());
  EXPECT_EQ(copy.ImagePositionPatient.ToString("\\"), position.ImagePositionPatient.ToString("\\"));

  XRay3DCraniofacialFunctionalGroupsDataType set;
  set.SetShared(true);
  set.PlanePosition.GetItem() = position;
  set.PlanePosition.SetPresent(true);
  set.PixelValueTransformation.GetItem().Intercept.SetValue(-1024.0);
  // Copying the whole set takes the shared flag and the presence flag of each sequence. Only
  // PlanePosition was marked, so PixelMeasures stays unmarked in the copy.
  XRay3DCraniofacialFunctionalGroupsDataType other(set);
  EXPECT_TRUE(other.IsShared());
  EXPECT_TRUE(other.PlanePosition.IsPresent());
  EXPECT_FALSE(other.PixelMeasures.IsPresent());
  EXPECT_EQ(other.PixelValueTransformation.GetItem().Intercept.GetValue(), -1024.0);
}

TEST(FunctionalGroups, RescaleTextAndPresence)
{
  RescaleDataType rescale;
  rescale.Intercept.SetValue(0.0);
  rescale.Slope.SetValue(1.0);
  rescale.RescaleType.FromString("HU");
  // The text is intercept, slope and type, joined by single backslashes. The two separator
  // positions cut it into three pieces, and the numbers are compared after parsing so the check
  // does not depend on their exact digits.
  const std::string text = rescale.ToString("\\");
  const size_t first = text.find('\\');
  const size_t second = text.find('\\', first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.substr(second + 1), "HU");
  EXPECT_EQ(std::stod(text.substr(0, first)), 0.0);
  EXPECT_EQ(std::stod(text.substr(first + 1, second - first - 1)), 1.0);
  EXPECT_NE(text.substr(first + 1, second - first - 1).find('E'), std::string::npos);

  EXPECT_FALSE(rescale.IsPresent());
  // Marking the group present does not mark its members, so RescaleType still reports absent.
  rescale.SetPresent(true);
  EXPECT_TRUE(rescale.IsPresent());
  EXPECT_FALSE(rescale.RescaleType.IsPresent());
}

TEST(LUT, DescriptorEntryCountsAndBits)
{
  struct Case
  {
    uint16_t entries;
    int32_t bits;
    int32_t count;
    int32_t allocated;
  };
  // The entry count is 16 bits wide and cannot hold 65536, so 0 stands for it. Up to 8 stored bits
  // are allocated 8 and more are allocated 16: 12 gives 16, and so does 9.
  const Case cases[] = {{0, 16, 65536, 16},
                        {256, 8, 256, 8},
                        {4096, 12, 4096, 16},
                        {1, 9, 1, 16},
                        {65535, 1, 65535, 8}};
  for (const Case& c : cases) {
    LUTDataType lut;
    lut.SetDescriptor(c.entries, -100, c.bits);
    EXPECT_TRUE(lut.IsGroupPresent());
    EXPECT_EQ(lut.NumberOfEntries.GetValue(), c.count);
    EXPECT_EQ(lut.FirstMappedValue.GetValue(), -100);
    EXPECT_EQ(lut.BitsAllocated.GetValue(), c.allocated);
    EXPECT_EQ(lut.BitsStored.GetValue(), c.bits);
    EXPECT_EQ(lut.HighBit.GetValue(), c.bits - 1);
    // The starting values of first and bits match no case, so the checks below prove that
    // GetDescriptor wrote them.
    uint16_t entries = 1;
    int32_t first = 0;
    int32_t bits = 0;
    ASSERT_TRUE(lut.GetDescriptor(entries, first, bits));
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(first, -100);
    EXPECT_EQ(bits, c.bits);
  }
  uint16_t entries = 9;
  // Valid counts run from 1 to 65536. On failure the output becomes 0, which in a descriptor means
  // 65536, so callers must test the return value and not the number.
  for (int32_t bad : {0, -1, 65537}) {
    EXPECT_FALSE(LUTDataType::EntryCountToDescriptor(bad, entries)) << bad;
    EXPECT_EQ(entries, 0);
  }
  LUTDataType fresh;
  // -1 means not known, so that 0 and 1 remain usable as real representations.
  EXPECT_EQ(fresh.PixelRepresentation.GetValue(), -1);
  EXPECT_EQ(fresh.PixelRepresentation.GetDefaultValue(), -1);
}

// Each 16-bit word holds its low byte first, so narrowing keeps bytes 0, 2, 4 and 6. It needs the
// word flag, 8-bit entries and at least two bytes per entry.
TEST(LUT, WordDataOfByteTablesKeepsTheLowByteOfEachWord)
{
  const std::string words("\x10\xA0\x11\xA1\x12\xA2\x13\xA3", 8);
  struct Case
  {
    bool wordFlag;
    int32_t bits;
    uint16_t entries;
    bool narrowed;
    std::string expected;
  };
  // The 8 bytes serve 4 entries exactly. For 3 entries 6 bytes are used and the last word is
  // dropped, while 5 entries would need 10, so the data stays as it is.
  const Case cases[] = {
      {true, 8, 4, true, std::string("\x10\x11\x12\x13", 4)},
      {true, 8, 3, true, std::string("\x10\x11\x12", 3)},
      {true, 8, 5, false, words},  // fewer than two bytes per entry
      {true, 16, 4, false, words}, // 16-bit entries stay words
      {false, 8, 4, false, words},
  };
  for (const Case& c : cases) {
    LUTDataType lut;
    lut.SetDescriptor(c.entries, 0, c.bits);
    lut.LUTData.AssignBytes(words);
    lut.LUTData.SetWordData(c.wordFlag);
    lut.LUTData.SetPresent(true);
    // This copy shares the block with the table, so NarrowWordData must build a new block and not
    // rewrite the shared bytes in place.
    PointerDataType before = lut.LUTData;
    EXPECT_EQ(lut.NarrowWordData(), c.narrowed) << c.entries << " " << c.bits;
    EXPECT_EQ(lut.LUTData.GetBytes(), c.expected);
    // Narrowing drops the word flag. That guards against narrowing twice, because data without the
    // flag is left alone, as the last row shows.
    EXPECT_EQ(lut.LUTData.IsWordData(), c.wordFlag && !c.narrowed);
    EXPECT_TRUE(lut.LUTData.IsPresent());
    // A value that shared the words keeps them.
    EXPECT_EQ(before.GetBytes(), words);
  }
}

// Unlike the plane position group, a copied look-up table takes the group flag along. The data
// pointer is the same in both, yet clearing the copy only gives up its share and leaves the bytes
// of the source.
TEST(LUT, AssignmentCopiesTheGroupFlagAndSharesTheData)
{
  LUTDataType lut;
  lut.SetDescriptor(2, 0, 8);
  lut.LUTData.AssignBytes("ab");
  lut.SetPresent(true);
  EXPECT_TRUE(lut.IsPresent());
  LUTDataType copy(lut);
  EXPECT_TRUE(copy.IsGroupPresent());
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_EQ(copy.LUTData.GetData(), lut.LUTData.GetData());
  copy.Clear();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_TRUE(copy.IsGroupPresent());
  EXPECT_EQ(lut.LUTData.GetBytes(), "ab");
}

} // namespace
} // namespace VemraDental::DataModule
