// The adapters' message catalogue, word for word as the back ends and their callers report it.
#include "foundations/adapterbase/framework/DataAdapterError.h"

#include <gtest/gtest.h>

#include <string>

using namespace VemraDental::DataModule::DataAdapterModule;

namespace {
// One expected pair of error code and message. The rows of kMessages run without a gap from 2 to
// 82, which the count in the first test relies on.
struct Message
{
  // Printed when a comparison fails, so that the broken entry can be found among rows that share
  // most of their wording.
  int32_t code;
  // Compared in full, so a change of punctuation or case in the catalogue fails the test as much
  // as a wrong sentence does.
  const char* text;
};

// Typed from the catalogue the back ends document, independently of the table the code builds.
const Message kMessages[] = {
    {2, "Can't perform Update operation: adapter parameters not initialized"},
    {3, "Can't perform Update operation: adapter connection not initialized"},
    {4, "Can't perform Update operation: no affected rows found for this operation"},
    {5, "Can't perform Update operation: wrong data row state encountered for this operation"},
    {6, "Can't perform Update operation: data row not initialized or data row attribute missing"},
    {7, "Can't perform Update operation: data file does not exist or is not accessible"},
    {8, "Can't perform Fill operation: adapter connection not initialized"},
    {9, "Can't allocated memory (NULL pointer returned)"},
    {10, "Can't create database: connection data not initialized"},
    {11, "Can't create database: Data4::create() call failed"},
    {12, "Can't open database: connection data not initialized"},
    {13, "Can't open database: Data4::open() call failed"},
    {14, "Can't open database: Data4::open() call failed after database creation"},
    {15, "Can't close database: connection data not initialized"},
    {16, "Can't close database: Data4::close() call failed"},
    {17, "Can't set field value: Field4::init() call failed"},
    {18, "Can't set field value: Field4::assign() call failed"},
    {19, "Can't get field value: Field4::init() call failed"},
    {20, "Can't get field value: Field4::str() call failed"},
    {21, "Can't verify patient name: Data4::seek() call failed"},
    {22, "Can't verify external id: Data4::seek() call failed"},
    {23, "Can't find internal id: Data4::seek() call failed"},
    {24, "Can't process current record: invalid filename"},
    {25, "Can't check patient existence: can't retrieve matching record"},
    {26, "Can't check patient existence: Data4::seek() call failed"},
    {27, "Can't insert record: bad or missing required lastname parameter"},
    {28, "Can't insert record: bad or missing required firstname parameter"},
    {29, "Can't insert record: bad or missing required birthdate parameter"},
    {30, "Can't insert record: bad optional Kanji lastname parameter"},
    {31, "Can't insert record: bad optional Kanji firstname parameter"},
    {32, "Can't insert record: bad optional social security number parameter"},
    {33, "Can't insert record: bad optional street parameter"},
    {34, "Can't insert record: bad optional zipcode parameter"},
    {35, "Can't insert record: bad optional city parameter"},
    {36, "Can't insert record: bad optional phone #1 parameter"},
    {37, "Can't insert record: bad optional phone #2 parameter"},
    {38, "Can't insert record: bad optional information parameter"},
    {39, "Can't insert record: bad optional picture parameter"},
    {40, "Can't insert record: bad optional external id parameter"},
    {41, "Can't insert record: invalid filename"},
    {42, "Can't insert record: patient already exists"},
    {43, "Can't insert record: external id already exists"},
    {44, "Can't insert record: internal id not found"},
    {45, "Can't insert record: external id not found"},
    {46, "Can't insert record: internal id limit reached"},
    {47, "Can't insert record: Data4::appendStart() call failed"},
    {48, "Can't insert record: Data4::append() call failed"},
    {49, "Can't delete record: invalid filename"},
    {50, "Can't delete record: bad or missing internal id required condition"},
    {51, "Can't delete record: given internal id not found"},
    {52, "Can't update record: bad or missing internal id required condition"},
    {53, "Can't update record: bad optional lastname parameter"},
    {54, "Can't update record: bad optional firstname parameter"},
    {55, "Can't update record: bad optional birthdate parameter"},
    {56, "Can't update record: bad optional Kanji lastname parameter"},
    {57, "Can't update record: bad optional Kanji firstname parameter"},
    {58, "Can't update record: bad optional social security number parameter"},
    {59, "Can't update record: bad optional street parameter"},
    {60, "Can't update record: bad optional zipcode parameter"},
    {61, "Can't update record: bad optional city parameter"},
    {62, "Can't update record: bad optional phone #1 parameter"},
    {63, "Can't update record: bad optional phone #2 parameter"},
    {64, "Can't update record: bad optional information parameter"},
    {65, "Can't update record: bad optional picture parameter"},
    {66, "Can't update record: no parameter provided"},
    {67, "Can't update record: invalid filename"},
    {68, "Can't update record: given internal id not found"},
    {69,
     "Can't update record: another patient with same lastname+firstname+birthdate already exists"},
    {70, "Can't select record(s): missing required callback handler"},
    {71, "Can't open DICOM connection: server data not initialized"},
    {72, "Can't test DICOM connection: server data not initialized"},
    {73, "Can't test connection: C-ECHO failed"},
    {74, "Can't perform Insert command: command not initialized"},
    {75, "Can't perform Insert command: operation failed"},
    {76, "Can't initialize Store operation: connection data not initialized"},
    {77, "Can't initialize Store operation: request repository not accessible"},
    {78, "Can't initialize Store operation: request repository not writable"},
    {79, "Can't open connection: connection information not initialized"},
    {80, "Can't open connection: database directory not accessible"},
    {81, "Can't open connection: database directory not writable"},
    {82, "Can't open connection: database file not accessible"},
};

// Walks the typed table and asks the catalogue for each code. The two lists are kept apart on
// purpose of the check: a message changed in one place has to be changed in the other as well
// before this passes.
TEST(DataAdapterErrorTextTest, EveryCodeHasItsMessage)
{
  // Codes 2 to 82 inclusive make 82 - 2 + 1 = 81 rows. The loop below can check only rows that are
  // in the table, so a row dropped from it would go unnoticed without this count. A new code needs
  // a new row and a higher number here.
  ASSERT_EQ(std::size(kMessages), 81u);
  // EXPECT_EQ compares two plain char pointers by address, not by content. The check therefore
  // depends on DataAdapterErrorText returning a string type that compares its characters.
  for (const Message& m : kMessages)
    EXPECT_EQ(DataAdapterErrorText(m.code), m.text) << m.code;
}

// Pins down the answer for a code without a message: an empty text, not an error or a neighbouring
// entry.
TEST(DataAdapterErrorTextTest, CodesOutsideTheCatalogueHaveNoText)
{
  // 0 and 1 lie just below the first code, 2, and 83 just above the last, 82, so an index that is
  // off by one shows up here. The negative and extreme values catch a lookup that computes an
  // index before it checks the range. 1 is also the code an error holds after Clear, so an error
  // in that state has no message.
  for (int32_t code : {0, 1, 83, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(DataAdapterErrorText(code), "") << code;
  // Spelled as the callers have always shown it.
  EXPECT_EQ(DataAdapterErrorText(9), "Can't allocated memory (NULL pointer returned)");
}

// An error remembers two native codes: the current one, which Set replaces, and the default given
// at construction, which Clear brings back. The test follows both through a copy.
TEST(DataAdapterErrorTest, ClearRestoresTheDefaultNativeCode)
{
  // The constructor argument is the native code, not the error code: the error code still starts
  // at 1.
  DataAdapterError error(-7);
  EXPECT_EQ(error.GetCode(), 1);
  EXPECT_EQ(error.GetNativeCode(), -7);
  // Replaces all three values, so that what the copy shows below can't be left over from
  // construction.
  error.Set(13, 42, "engine");
  // Built without an argument, so the -7 it shows after Clear can have come only from CopyFrom.
  DataAdapterError copy;
  copy.CopyFrom(error);
  EXPECT_EQ(copy.GetCode(), 13);
  EXPECT_EQ(copy.GetNativeCode(), 42);
  EXPECT_EQ(copy.GetText(), "engine");
  // The copy goes back to -7, neither to the 42 it was showing nor to a default of its own.
  // CopyFrom thus carries the remembered default along with the visible values; copying just code,
  // native code and text would fail here.
  copy.Clear();
  EXPECT_EQ(copy.GetCode(), 1);
  EXPECT_EQ(copy.GetNativeCode(), -7);
  EXPECT_EQ(copy.GetText(), "");
}
} // namespace
