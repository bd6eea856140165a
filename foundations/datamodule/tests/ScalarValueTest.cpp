/*
 * Checks the value classes that keep a null flag and a present flag next to their value, for
 * texts, numbers, coded strings and booleans. The two flags are separate: clearing a value makes
 * it null but leaves present as it was. Texts go in through constructors, SetFromText or
 * FromString, and the tests compare what ToString and ToDescription write back. Each test builds
 * its own values, so no state passes from one to the next.
 */
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"

#include <gtest/gtest.h>

#include <ios>
#include <string>

using namespace VemraDental::DataModule;

namespace {

// Counts OnClear calls, to show Clear runs the hook once per non-null to null step.
class CountingString : public StringDataType
{
public:
  using StringDataType::StringDataType;
  int clears = 0;

protected:
  // Calls the base hook after counting, so that the override adds to the clearing of a
  // StringDataType and does not replace it.
  void OnClear() override
  {
    ++clears;
    StringDataType::OnClear();
  }
};

TEST(ScalarValue, ClearRunsTheHookOnceAndKeepsPresent)
{
  CountingString text("abc");
  text.SetPresent(true);
  text.Clear();
  EXPECT_EQ(text.clears, 1);
  EXPECT_TRUE(text.IsNull());
  EXPECT_TRUE(text.IsPresent());
  EXPECT_EQ(text.ToString(), "");
  // The text is already null here, so the hook must not run again and the count stays at 1.
  text.Clear();
  EXPECT_EQ(text.clears, 1);
}

TEST(ScalarValue, FourStatesByNullAndPresent)
{
  NumberDataType<int> number;
  EXPECT_TRUE(number.IsNull());
  EXPECT_FALSE(number.IsPresent());
  number.SetPresent(true);
  EXPECT_TRUE(number.IsNull());
  EXPECT_TRUE(number.IsPresent());
  number.SetValue(4);
  EXPECT_FALSE(number.IsNull());
  EXPECT_TRUE(number.IsPresent());
  number.Clear();
  // A null number reads as 0, so GetValue alone cannot tell null from a stored zero.
  EXPECT_EQ(number.GetValue(), 0);
  EXPECT_TRUE(number.IsPresent());
}

TEST(ScalarValue, DiffersIsTrueForNullValues)
{
  NumberDataType<int> number;
  // Null differs even from 0, the value it reads as; once 0 is stored, the same comparison is
  // false.
  EXPECT_TRUE(number != 0);
  number.SetValue(0);
  EXPECT_FALSE(number != 0);
  EXPECT_TRUE(number.Differs(1));
}

TEST(ScalarValue, AssignmentCopiesFlagsButNotTheDefault)
{
  CodedStringDataType<bool> source(true);
  source.SetPresent(true);
  CodedStringDataType<bool> target;
  target = source;
  EXPECT_TRUE(target.GetValue());
  EXPECT_FALSE(target.IsNull());
  EXPECT_TRUE(target.IsPresent());
  // After Clear the target reads false although the source was built with true: the default did
  // not come along.
  target.Clear();
  EXPECT_FALSE(target.GetValue());
  EXPECT_TRUE(target.IsPresent());
}

TEST(ScalarValue, UseDefaultMakesAnExplicitEmptyText)
{
  StringDataType text;
  text.UseDefault();
  EXPECT_FALSE(text.IsNull());
  EXPECT_TRUE(text.IsEmpty());
}

TEST(ScalarValue, StringOperations)
{
  StringDataType text;
  EXPECT_EQ(text.ToDescription(), "''");
  EXPECT_FALSE(text.Equals(""));
  StringDataType other("x");
  other.SetPresent(true);
  // Merging from a null text changes nothing, while merging from other brings both its value and
  // its present flag.
  text.MergeFrom(StringDataType());
  EXPECT_TRUE(text.IsNull());
  text.MergeFrom(other);
  EXPECT_TRUE(text.Equals("x"));
  EXPECT_TRUE(text.IsPresent());
  EXPECT_TRUE(text == other);
  // Two null texts are not equal to each other, so == cannot serve as a test for null.
  EXPECT_FALSE(StringDataType() == StringDataType());
  StringDataType copy(other);
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_FALSE(copy.IsNull());
  EXPECT_EQ(copy.ToDescription(), "'x'");
  EXPECT_EQ(copy.GetLength(), 1u);
  EXPECT_STREQ(copy.GetCString(), "x");
}

TEST(ScalarValue, NumberTexts)
{
  const auto sci = std::ios_base::scientific;
  EXPECT_EQ(NumberDataType<int>(-5).ToString(sci), "-5");
  // An unsigned char is written as a number, not as the character with that code.
  EXPECT_EQ(NumberDataType<unsigned char>(200).ToString(sci), "200");
  EXPECT_EQ(NumberDataType<unsigned int>(4294967295u).ToString(sci), "4294967295");
  EXPECT_EQ(NumberDataType<double>(150).ToString(sci), "1.50000000E+02");
  EXPECT_EQ(NumberDataType<double>(-0.00125).ToDescription(sci), "-1.25000000E-03");
  EXPECT_EQ(NumberDataType<double>(1e100).ToString(sci), "1.00000000E+100");
  EXPECT_EQ(NumberDataType<double>(0.1).ToString(std::ios_base::fmtflags{}), "0.1");
  // The virtual forms stay empty.
  const CoreDataType<double>& base = NumberDataType<double>(2.0);
  // Binding the temporary to a const reference keeps it alive until the test ends, so this call is
  // valid.
  EXPECT_EQ(base.ToString(), "");
}

struct NumericTextCase
{
  const char* text;
  int32_t asInt;
  // A negative text wraps modulo 2^32: "-1" gives 4294967295.
  uint32_t asUnsigned;
  double asDouble;
};

// Integers take the longest decimal prefix; doubles read ',' as '.' and take two- or
// three-digit exponents alike.
TEST(ScalarValue, NumericTextsRead)
{
  const NumericTextCase cases[] = {
      {"0001", 1, 1u, 1.0},
      {"ffffffff", 0, 0u, 0.0},
      {"-1", -1, 4294967295u, -1.0},
      {"1.50000000E+02", 1, 1u, 150.0},
      {"1.50000000E+002", 1, 1u, 150.0},
      {"1,5", 1, 1u, 1.5},
      {"  42abc", 42, 42u, 42.0},
      {"", 0, 0u, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NumberDataType<int> i;
    i.SetFromText(c.text);
    EXPECT_EQ(i.GetValue(), c.asInt);
    // Text without a leading number, such as "ffffffff" or "", still gives a non-null 0.
    EXPECT_FALSE(i.IsNull());
    NumberDataType<unsigned int> u;
    u.SetFromText(c.text);
    EXPECT_EQ(u.GetValue(), c.asUnsigned);
    NumberDataType<double> d;
    d.SetFromText(c.text);
    EXPECT_DOUBLE_EQ(d.GetValue(), c.asDouble);
  }
}

TEST(BooleanValue, StylesFromText)
{
  struct Case
  {
    const char* text;
    int32_t style;
    bool value;
    const char* written;
  } cases[] = {
      {"yes", 0, true, "YES"},  {"NO", 0, false, "NO"},    {"01", 1, true, "01"},
      {"00", 1, false, "00"},   {"true", 2, true, "TRUE"}, {"", 2, false, "FALSE"},
      {"Y", 2, false, "FALSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The text picks the style as well as the value; "Y" matches no pair and ends as false in
    // style 2.
    BooleanDataType value(c.text);
    EXPECT_EQ(value.GetStyle(), c.style);
    EXPECT_EQ(value.GetValue(), c.value);
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.ToString(), c.written);
  }
}

TEST(BooleanValue, FromStringUsesTheStyle)
{
  BooleanDataType value(0);
  EXPECT_TRUE(value.IsNull());
  // "TRUE" is no word of style 0, so the value becomes false, yet no longer null.
  value.FromString("TRUE");
  EXPECT_FALSE(value.GetValue());
  EXPECT_FALSE(value.IsNull());
  value.FromString("yes");
  EXPECT_EQ(value.ToDescription(), "'YES' (True)");
  BooleanDataType copy(1);
  copy = value;
  EXPECT_EQ(copy.GetStyle(), 0);
  EXPECT_EQ(BooleanDataType(false, 1).ToDescription(), "'00' (False)");
}

} // namespace
