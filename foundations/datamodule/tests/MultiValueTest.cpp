/*
 * Checks the multi-value containers, which keep elements under a key and turn them into separated
 * text and back. The key is the position, so a missing element is a gap that must survive reading
 * and writing. ToString serves storage and drops empty positions at the end, while ToDescription
 * also shows null elements there. Later tests cover walking, presence flags, enumeration and text
 * keys, matrices and single items.
 */
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/FixedSizeMultiDataType.h"
#include "foundations/datamodule/values/MatrixDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"

#include <gtest/gtest.h>

#include <string>

using namespace VemraDental::DataModule;

namespace {

using IntList = MultiCodedStringDataType<NumberDataType<int>, unsigned int>;
using DoubleList = MultiCodedStringDataType<NumberDataType<double>, unsigned int>;
using BoolList = MultiCodedStringDataType<BooleanDataType, unsigned int>;

const std::string bs = "\\";

struct PositionCase
{
  const char* text;
  // Counts the separators plus one, gaps included. A 7 followed by two separators is 3 pieces,
  // although only one element is stored.
  int32_t pieces;
  const char* written;   // ToString of the parsed value
  const char* described; // ToDescription(",")
};

// Positions survive a parse and a write: empty pieces are gaps, gaps before a value are empty
// positions, trailing gaps vanish.
TEST(MultiValue, PositionsOfIntegerLists)
{
  // Each doubled backslash is one separator. An empty text still counts as one piece, and an
  // unreadable piece such as x becomes 0 and keeps its position.
  const PositionCase cases[] = {
      {"", 1, "", ""},
      {"1", 1, "1", "1"},
      {"1\\2", 2, "1\\2", "1,2"},
      {"\\5", 2, "\\5", ",5"},
      {"\\\\", 3, "", ""},
      {"7\\\\", 3, "7", "7"},
      {"\\\\3", 3, "\\\\3", ",,3"},
      {"x\\-4", 2, "0\\-4", "0,-4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    IntList list;
    EXPECT_EQ(list.FromString(c.text), c.pieces);
    EXPECT_EQ(list.ToString(bs), c.written);
    EXPECT_EQ(list.ToDescription(","), c.described);
    // Reading the written text again must give as many stored elements, so dropping trailing gaps
    // loses none.
    IntList again;
    again.FromString(list.ToString(bs));
    EXPECT_EQ(again.GetElements().size(), list.GetElements().size());
  }
}

TEST(MultiValue, NullElementsAndGaps)
{
  IntList list;
  // Indexing alone creates a null element. Position 0 is missing and 1 is null, and both write as
  // empty, so the 5 at position 2 follows two separators.
  list[1];
  list[2].SetValue(5);
  EXPECT_EQ(list.ToString(bs), "\\\\5");
  EXPECT_EQ(list.ToDescription(bs), "\\\\5");

  IntList tail;
  tail[0].SetValue(1);
  tail[1];
  EXPECT_EQ(tail.ToString(bs), "1");
  // The null element at position 1 shows as a trailing separator here, while ToString above leaves
  // it out.
  EXPECT_EQ(tail.ToDescription(bs), "1\\");

  IntList empty;
  EXPECT_TRUE(empty.GetValueAt(3).IsNull());
  EXPECT_EQ(empty.GetCount(), 0u);
  // The highest key is 3, so three separators are written although the list has a single null
  // element and is null as a whole.
  empty[3];
  EXPECT_TRUE(empty.IsNull());
  EXPECT_EQ(empty.ToDescription(","), ",,,");
}

TEST(MultiValue, CodedElementsKeepTheirPositions)
{
  BoolList list;
  // Words that are not known booleans read as FALSE and are not null. Only the empty piece between
  // them leaves a gap.
  list.FromString("A\\\\B");
  ASSERT_EQ(list.GetElements().size(), 2u);
  EXPECT_TRUE(list.Contains(0));
  EXPECT_TRUE(list.Contains(2));
  EXPECT_EQ(list.ToString(bs), "FALSE\\\\FALSE");
  EXPECT_EQ(list.ToDescription(bs), "'FALSE' (False)\\\\'FALSE' (False)");
}

TEST(MultiValue, DoublesUseScientificTextAndReadCommas)
{
  DoubleList list;
  // A comma is read as the decimal sign, so this is two pieces, 1.5 and 2, and not three.
  EXPECT_EQ(list.FromString("1,5\\2"), 2);
  EXPECT_DOUBLE_EQ(list[0].GetValue(), 1.5);
  EXPECT_DOUBLE_EQ(list[1].GetValue(), 2.0);
  EXPECT_EQ(list.ToString(bs), "1.50000000E+00\\2.00000000E+00");
  list.FromString("1.5E+002");
  EXPECT_DOUBLE_EQ(list[0].GetValue(), 150.0);
}

TEST(MultiValue, FirstAndNextWalkTheElements)
{
  IntList list;
  // Starts with a value so that the failing GetFirst is seen to clear it.
  NumberDataType<int> out(9);
  EXPECT_FALSE(list.GetFirst(out));
  EXPECT_TRUE(out.IsNull());
  list.FromString("3\\\\4");
  ASSERT_TRUE(list.GetFirst(out));
  EXPECT_EQ(out.GetValue(), 3);
  // The list remembers where the walk stands, so GetFirst must come before GetNext. The gap at
  // position 1 is skipped.
  ASSERT_TRUE(list.GetNext(out));
  EXPECT_EQ(out.GetValue(), 4);
  EXPECT_FALSE(list.GetNext(out));
  EXPECT_TRUE(out.IsNull());
}

TEST(MultiValue, AssignmentKeepsThePresentFlag)
{
  IntList source;
  source.FromString("1\\2");
  source.SetPresent(true);
  IntList target;
  target.FromString("9\\9\\9");
  // Assignment replaces the three old elements but not the target's presence flag. The copy
  // constructor below does take that flag over.
  target = source;
  EXPECT_FALSE(target.IsPresent());
  EXPECT_EQ(target.ToString(bs), "1\\2");
  IntList copy(source);
  EXPECT_TRUE(copy.IsPresent());
  source.Clear();
  EXPECT_TRUE(source.IsNull());
  EXPECT_TRUE(source.IsPresent());
}

TEST(MultiValue, IndexEnumerationsAreDicomPositions)
{
  enum class Axis : unsigned
  {
    Row = 0,
    Column = 1
  };
  MultiCodedStringDataType<NumberDataType<double>, Axis> spacing;
  spacing.FromString("0.1\\0.2");
  EXPECT_DOUBLE_EQ(spacing[Axis::Column].GetValue(), 0.2);
  spacing.Clear();
  // Column is 1, so the text starts with one separator for the missing Row.
  spacing[Axis::Column].SetValue(3);
  EXPECT_EQ(spacing.ToString(bs), "\\3.00000000E+00");
}

// Maps keyed by text list their items in key order, one position each.
TEST(MultiValue, TextKeyedMaps)
{
  CoreMultiDataType<StringDataType, std::string> custom;
  custom["b"].SetValue("2");
  custom["a"].SetValue("1");
  // The null element still takes a place, which is why the text ends with a separator.
  custom["c"];
  EXPECT_EQ(custom.ToDescription(","), "'1','2',");
}

TEST(MultiValue, MatricesCarryTheirShape)
{
  MatrixDataType<double, 3, 3> a;
  a.FromString("1\\0\\0\\0\\1\\0\\0\\0\\1");
  MatrixDataType<double, 3, 3> b;
  b = a;
  EXPECT_EQ(b.GetRows(), 3u);
  EXPECT_EQ(b.GetCount(), 9u);
  MatrixDataType<double, 4, 4> c;
  // The shape belongs to the target's type and the elements come from the source: 4 rows, yet only
  // 9 elements. GetCount therefore does not tell the shape.
  c.Assign(a);
  EXPECT_EQ(c.GetRows(), 4u);
  EXPECT_EQ(c.GetCount(), 9u);
}

TEST(MultiValue, SingleItemSequences)
{
  SingleSequenceItemDataType<NumberDataType<int>> item;
  EXPECT_TRUE(item.IsNull());
  item.GetItem().SetValue(2);
  EXPECT_FALSE(item.IsNull());
  item.Clear();
  EXPECT_TRUE(item.IsNull());
}

} // namespace
