/*
 * Expands nine row lists into constant arrays, proves at compile time that their ids run on from
 * table to table, and copies the rows into a dictionary at run time. Each table function hands its
 * array to AddRows, and InitDicomDictionary chains the functions so that the first refusal ends
 * the fill. The arrays themselves are never changed, so several dictionaries can be filled from
 * them.
 */
#include "foundations/dicomwire/dictionary/DicomDictionaryTables.h"

#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <cstddef>
#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace {

// A literal type, so that the tables can be constexpr and checked by static_assert; DicomAttribute
// cannot serve here because it owns a std::string. The fields are filled by position and must keep
// the order of the braces in DICOM_ATTRIBUTE.
struct Row
{
  int32_t id;
  uint16_t group;
  uint16_t element;
  const char* name;
  ValueRepresentation::Enum vr;
  ValueMultiplicity::Enum vm;
  uint8_t retired;
};

// Rows name vr and vm as bare enumerators, which are qualified here; the keyword is dropped, as
// Row has no field for it.
#define DICOM_ATTRIBUTE(id, group, element, name, vr, vm, retired, keyword)                        \
  {id, group, element, name, ValueRepresentation::vr, ValueMultiplicity::vm, retired},

constexpr Row table1[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable1.inc"
};
constexpr Row table2[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable2.inc"
};
constexpr Row table3[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable3.inc"
};
constexpr Row table4[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable4.inc"
};
constexpr Row table5[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable5.inc"
};
constexpr Row table6[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable6.inc"
};
constexpr Row table7[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable7.inc"
};
constexpr Row table8[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable8.inc"
};
constexpr Row table9[] = {
#include "foundations/dicomwire/dictionary/DicomDictionaryTable9.inc"
};

#undef DICOM_ATTRIBUTE

// Each table starts where the previous one stopped; returns the id after the table's last row,
// or -1 when the ids of the table do not follow each other.
template <std::size_t N>
constexpr int32_t NextIdAfter(const Row (&rows)[N], int32_t first)
{
  // With first = 244, ids 244 and 245 return 246, while 244 and 246 return -1 at i = 1, where 245
  // is expected.
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].id != first + static_cast<int32_t>(i)) {
      return -1;
    }
  }
  return first + static_cast<int32_t>(N);
}

// Evaluated from the inside out: table1 must start at 0 and its result is the id that table2 must
// start at. A -1 from one table makes the next one fail too, since its first id is not -1, so a
// gap reaches the final comparison.
static_assert(
    NextIdAfter(
        table9,
        NextIdAfter(
            table8,
            NextIdAfter(
                table7,
                NextIdAfter(
                    table6,
                    NextIdAfter(table5,
                                NextIdAfter(table4,
                                            NextIdAfter(table3,
                                                        NextIdAfter(table2,
                                                                    NextIdAfter(table1,
                                                                                0))))))))) ==
        DictionaryEntryCount,
    "dictionary ids must run from 0 without gaps, in table order");

template <std::size_t N>
bool AddRows(DicomDictionary& dictionary, const Row (&rows)[N])
{
  for (const Row& row : rows) {
    const DicomAttribute attribute(row.id, MakeDicomTag(row.group, row.element), row.name, row.vr,
                                   row.vm, row.retired);
    // Rows added before the refused one stay in the dictionary; nothing is rolled back.
    if (!dictionary.AddAttribute(attribute)) {
      return false;
    }
  }
  return true;
}

} // namespace

bool InitDicomDictionaryTable1(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table1);
}
bool InitDicomDictionaryTable2(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table2);
}
bool InitDicomDictionaryTable3(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table3);
}
bool InitDicomDictionaryTable4(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table4);
}
bool InitDicomDictionaryTable5(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table5);
}
bool InitDicomDictionaryTable6(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table6);
}
bool InitDicomDictionaryTable7(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table7);
}
bool InitDicomDictionaryTable8(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table8);
}
bool InitDicomDictionaryTable9(DicomDictionary& dictionary)
{
  return AddRows(dictionary, table9);
}

bool InitDicomDictionary(DicomDictionary& dictionary)
{
  // The && chain fixes the order, so when two rows share an id or a tag, the earlier table's row
  // keeps it.
  return InitDicomDictionaryTable1(dictionary) && InitDicomDictionaryTable2(dictionary) &&
         InitDicomDictionaryTable3(dictionary) && InitDicomDictionaryTable4(dictionary) &&
         InitDicomDictionaryTable5(dictionary) && InitDicomDictionaryTable6(dictionary) &&
         InitDicomDictionaryTable7(dictionary) && InitDicomDictionaryTable8(dictionary) &&
         InitDicomDictionaryTable9(dictionary);
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
