// Code sequence items, teeth and anatomic regions.
#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace VemraDental::DataModule {
namespace {

// FDI numbers map to table values 1 to 52: 18 to 48 are the permanent teeth at 1 to 32, 55 to 85
// the deciduous ones at 33 to 52. Numbers that name no tooth, such as 19 or -1, give 0.
TEST(ToothNumber, FdiLookups)
{
  const std::pair<int32_t, uint32_t> cases[] = {{18, 1},  {11, 8}, {21, 9}, {48, 32}, {55, 33},
                                                {85, 52}, {19, 0}, {0, 0},  {-1, 0},  {99, 0}};
  for (const auto& [fdi, value] : cases)
    EXPECT_EQ(ToothNumber::FromFdiNumber(fdi), value) << fdi;
  // Every tooth finds itself back by its FDI number and has its text forms.
  std::set<std::string> universal;
  // Starts at 1 because entry 0 stands for an unknown tooth and has no FDI number to find it by.
  for (uint32_t value = 1; value < ToothNumber::Count; ++value) {
    const ToothEntry& entry = ToothNumber::GetEntry(value);
    EXPECT_EQ(ToothNumber::FromFdiNumber(entry.fdiNumber), value);
    EXPECT_EQ(std::string(entry.fdiText), std::to_string(entry.fdiNumber));
    EXPECT_EQ(std::string(entry.name), "T_" + std::to_string(entry.fdiNumber));
    EXPECT_EQ(std::string(entry.codingScheme), "SRT");
    universal.insert(entry.universal);
  }
  // A set of 52 means that no two teeth share a universal designation.
  EXPECT_EQ(universal.size(), 52u);
  EXPECT_EQ(ToothNumber::GetCodeMeaning(23), "Mandibular left lateral tooth");
  EXPECT_EQ(ToothNumber::GetEntry(33).universal, std::string("A"));
  // The 20 deciduous teeth carry the letters A to T, from value 33 to 52.
  EXPECT_EQ(ToothNumber::GetEntry(52).universal, std::string("T"));
}

TEST(ToothNumber, OutsideTheTableReadsEntryZero)
{
  // Zero, the first value past the table and one far beyond it must behave alike.
  for (uint32_t value : {0u, 53u, 1000u}) {
    EXPECT_FALSE(ToothNumber::IsKnown(value));
    EXPECT_FALSE(ToothNumber::IsValid(value));
    EXPECT_EQ(ToothNumber::GetCodeValueOr(value, "fb"), "fb");
    EXPECT_EQ(ToothNumber::GetCodeMeaning(value), "Unknown");
    EXPECT_EQ(ToothNumber::GetCodingScheme(value), "");
    EXPECT_EQ(std::string(ToothNumber::GetEntry(value).fdiText), "");
  }
  EXPECT_EQ(std::string(ToothNumber::GetEntry(0).codeValue), "??");
  EXPECT_TRUE(ToothNumber::IsKnown(52));
}

TEST(AnatomicRegion, TableTexts)
{
  EXPECT_EQ(AnatomicRegionCodeValue(0, "raw"), "raw");
  EXPECT_EQ(AnatomicRegionCodeMeaning(0), "Unknown");
  EXPECT_EQ(AnatomicRegionCodingScheme(0), "");
  EXPECT_EQ(AnatomicRegionCodeValue(1, "raw"), "T-D4000");
  EXPECT_EQ(AnatomicRegionCodeMeaning(66), "Pelvis and lower extremeties");
  EXPECT_EQ(AnatomicRegionCodeValue(121, ""), "T-D1217");
  EXPECT_EQ(AnatomicRegionCodingScheme(121), "SRT");
  // The fallback applies to value 0 alone. Past the last region, 121, the texts are empty, unlike
  // the teeth, where such values read entry zero.
  EXPECT_EQ(AnatomicRegionCodeValue(122, "raw"), "");
  EXPECT_EQ(AnatomicRegionCodeMeaning(122), "");
  EXPECT_EQ(AnatomicRegionCodingScheme(122), "");
}

TEST(CodeSequence, SetFromValueFillsTheItem)
{
  struct Case
  {
    // Chooses the vocabulary: true for anatomic regions, false for teeth.
    bool region;
    unsigned value;
    const char* code;
    const char* scheme;
    const char* meaning;
  };
  const Case cases[] = {
      {false, 1, "T-54210", "SRT", "Maxillary right third molar tooth"},
      {false, 0, "", "", "Unknown"},
      {true, 0, "", "", "Unknown"},
      {true, 33, "T-D8700", "SRT", "Hand"},
      {true, 42, "T-D1213", "SRT", "Jaw region"},
      {true, 122, "", "", ""},
  };
  for (const Case& c : cases) {
    CodeSequenceDataType item;
    if (c.region) {
      CodeSequenceEnumeratedDataType<AnatomicRegion> region(c.value);
      // Assigning to the plain item type keeps the code, scheme and meaning but not the vocabulary
      // they came from.
      item = region;
    } else {
      CodeSequenceEnumeratedDataType<ToothNumber> tooth;
      // A leftover version from an earlier code must be gone after SetFromValue, or it would
      // describe the wrong code.
      tooth.CodingSchemeVersion.SetText("old");
      tooth.SetFromValue(c.value);
      item = tooth;
    }
    EXPECT_EQ(item.CodeValue.ToString(), c.code) << c.region << c.value;
    EXPECT_EQ(item.CodingSchemeDesignator.ToString(), c.scheme);
    EXPECT_EQ(item.CodeMeaning.ToString(), c.meaning);
    EXPECT_TRUE(item.CodingSchemeVersion.IsNull());
    // Holds even for region 122, whose texts are empty: they have been set, and a set empty text
    // is not null.
    EXPECT_FALSE(item.IsNull());
  }
}

TEST(CodeSequence, DescriptionAndPresence)
{
  AnatomicElementDataType<AnatomicRegion> jaw(AnatomicRegion::JawRegion);
  EXPECT_EQ(jaw.ToDescription(), "'T-D1213' (Jaw region [SRT])");
  EXPECT_EQ(jaw.ToMeaningString(), "Jaw region [SRT]");
  EXPECT_FALSE(jaw.IsPresent());
  jaw.SetPresent(true);
  EXPECT_TRUE(jaw.IsPresent());
  // The presence flag is passed down from the item to its fields.
  EXPECT_TRUE(jaw.CodeMeaning.IsPresent());
}

TEST(CodeSequence, ClearFalseKeepsTheItemResetEmptiesBoth)
{
  AnatomicElementDataType<ToothNumber> tooth;
  tooth.SetFromValue(8);
  tooth.Modifiers[0].CodeValue.SetText("G-A101");
  tooth.Modifiers[1].CodeValue.SetText("G-A102");
  // The copy has its own modifiers, so clearing the original below leaves both of them in place
  // here.
  AnatomicElementDataType<ToothNumber> copy(tooth);
  EXPECT_EQ(copy.Modifiers.GetCount(), 2u);
  EXPECT_EQ(copy.Modifiers.GetValueAt(1).CodeValue.ToString(), "G-A102");

  // With false, the modifiers go but the tooth's own code stays: value 8 still reads T-54280.
  tooth.Clear(false);
  EXPECT_EQ(tooth.Modifiers.GetCount(), 0u);
  EXPECT_EQ(tooth.CodeValue.ToString(), "T-54280");
  // Reset removes the code as well as the modifiers, so the item becomes null.
  copy.Reset();
  EXPECT_EQ(copy.Modifiers.GetCount(), 0u);
  EXPECT_TRUE(copy.IsNull());

  // A list of teeth writes and clears its items.
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber>, unsigned> teeth;
  teeth[0].SetFromValue(1);
  teeth[2].SetFromValue(52);
  // Index 1 was not filled and gives an empty text, so two separators stand next to each other.
  EXPECT_EQ(teeth.ToString("\\"), "T-54210\\\\T-54750");
  teeth.Clear();
  EXPECT_TRUE(teeth.IsNull());
}

} // namespace
} // namespace VemraDental::DataModule
