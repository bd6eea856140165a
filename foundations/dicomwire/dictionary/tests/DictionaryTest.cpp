// Runs in both forms: dicomdict_tests links the full form, dicomdict_plugin_tests the plug-in form.
#include "foundations/core/TraceLog.h"
#include "foundations/dicomwire/dictionary/AttributeKeyword.h"
#include "foundations/dicomwire/dictionary/DicomAttribute.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryTables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <latch>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

// Suites carry the form in their names, so the two programs' tests stay apart in ctest.
#if defined(VELOR_DICOM_PLUGIN_FORM)
constexpr bool pluginForm = true;
// TEST receives the suite name already expanded, so FORM_SUITE(DicomAttributeValue) registers as
// PluginDicomAttributeValue here and as FullDicomAttributeValue in the other form.
#define FORM_SUITE(name) Plugin##name
#else
constexpr bool pluginForm = false;
#define FORM_SUITE(name) Full##name
#endif

constexpr uint32_t Tag(uint16_t group, uint16_t element)
{
  return MakeDicomTag(group, element);
}

void ExpectUnknownEntry(const DicomAttribute& entry)
{
  EXPECT_EQ(entry.id, 0);
  EXPECT_EQ(entry.group, 0xFFFF);
  EXPECT_EQ(entry.element, 0xFFFF);
  EXPECT_EQ(entry.name, "Unknown");
  EXPECT_EQ(entry.vr, ValueRepresentation::UN);
  EXPECT_STREQ(ValueMultiplicityText(entry.vm), "1");
  EXPECT_EQ(entry.retired, 1);
}

// The naming rule for keywords that are not listed with their entry, written independently of
// the table generator: (s) -> s, & -> And, drop apostrophes, split at anything but letters and
// digits, capitalise each piece's first character.
std::string BasicKeyword(const std::string& name)
{
  // The first pass rewrites characters and the second splits and capitalises: "Patient's Name"
  // becomes "Patients Name", then "PatientsName".
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // compare shortens the length near the end of the string, so this reads nothing past it.
    // Adding 2 to i, on top of the loop's own step, skips all three characters of "(s)".
    if (name.compare(i, 3, "(s)") == 0) {
      text += 's';
      i += 2;
    } else if (name[i] == '&') {
      // Joined without spaces, so "R&D" stays one piece and gives "RAndD".
      text += "And";
    } else if (name[i] != '\'') {
      text += name[i];
    }
  }
  std::string keyword;
  bool startPiece = true;
  for (char c : text) {
    // The cast matters because isalnum and toupper are undefined for negative char values other
    // than EOF.
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      startPiece = true;
      continue;
    }
    // Letters after the first keep their case. "Digital Image Forma tAcquired" therefore gives
    // "DigitalImageFormaTAcquired", which differs from its keyword, DigitalImageFormatAcquired, so
    // that entry does not count as following the rule.
    keyword += startPiece ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    startPiece = false;
  }
  return keyword;
}

// Walks every id once and collects tags and keywords in sets. A repeated value would leave a set
// smaller than the entry count, which the size checks after the loop would show.
TEST(FORM_SUITE(DicomDictionaryInvariants), EveryIdTagAndKeywordOnceAndRoundTrips)
{
  const DicomDictionary& dictionary = DicomDictionary::Instance();
  EXPECT_EQ(dictionary.AttributeCount(), static_cast<std::size_t>(DictionaryEntryCount));
  // Equal sizes of the two maps mean that no two ids share a tag.
  EXPECT_EQ(dictionary.TagCount(), static_cast<std::size_t>(DictionaryEntryCount));
  EXPECT_EQ(DictionaryEntryCount, pluginForm ? 2143 : 2146);

  std::set<uint32_t> tags;
  std::set<std::string> keywords;
  int retired = 0;
  int basicRuleKeywords = 0;
  const std::regex identifier("[A-Za-z][A-Za-z0-9_]*");
  for (int32_t id = 0; id < DictionaryEntryCount; ++id) {
    const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
    // A missing id would be answered with entry 0, whose id differs from the one asked for, so
    // this also detects gaps. It is an ASSERT because the checks below would then describe the
    // wrong entry.
    ASSERT_EQ(entry.id, id) << "ids must run without gaps";
    tags.insert(entry.Tag());
    EXPECT_EQ(DicomDictionary::GetAttributeByTag(entry.Tag()).id, id) << entry.name;
    // Compares addresses: lookups by tag and by id must reach the same stored object, not merely
    // equal copies.
    EXPECT_EQ(&DicomDictionary::GetAttributeByTag(entry.Tag()), &entry);
    EXPECT_FALSE(entry.name.empty()) << id;
    // Unknown is code 0 and is not the same as UN, which is code 25 and a valid representation for
    // an entry.
    EXPECT_NE(entry.vr, ValueRepresentation::Unknown) << id;
    EXPECT_STRNE(ValueRepresentationLetters(entry.vr), "??") << id;
    // Summing the flags counts the retired entries, as the flag is 1 for those and 0 for the
    // others.
    retired += entry.retired;
    const std::string keyword = AttributeKeyword(id);
    EXPECT_TRUE(std::regex_match(keyword, identifier)) << id << " " << keyword;
    keywords.insert(keyword);
    // A keyword that says retired belongs to a retired entry.
    if (keyword.size() > 4 && keyword.compare(keyword.size() - 4, 4, "_RET") == 0) {
      EXPECT_EQ(entry.retired, 1) << keyword;
    }
    basicRuleKeywords += keyword == BasicKeyword(entry.name);
  }
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(DictionaryEntryCount));
  EXPECT_EQ(keywords.size(), static_cast<std::size_t>(DictionaryEntryCount));
  // Stands outside the form check below, so both forms must hold the same number of retired
  // entries.
  EXPECT_EQ(retired, 90);
  if (!pluginForm) {
    // 118 keywords are listed with their entries (group suffixes, _RET pairs, private names).
    EXPECT_EQ(basicRuleKeywords, 2028);
  }
}

TEST(FORM_SUITE(DicomDictionaryLookup), IdsOutsideTheDictionaryGiveEntryZero)
{
  const DicomAttribute& unknown = DicomDictionary::GetAttribute(0);
  ExpectUnknownEntry(unknown);
  // DictionaryEntryCount is the first id past the end. In the full form it equals 2146; in the
  // plug-in form it is 2143, so 2146 tests an id that only the full form's size would suggest.
  for (int32_t id : {DictionaryEntryCount, 2146, -1, 99999, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(id);
    // The same address is expected, since a lookup that misses returns the stored entry 0 rather
    // than a new object.
    EXPECT_EQ(&DicomDictionary::GetAttribute(id), &unknown);
    EXPECT_STREQ(AttributeKeyword(id), "Unknown");
  }
  EXPECT_EQ(&DicomDictionary::GetAttribute(199), &DicomDictionary::GetAttribute(199));
  EXPECT_EQ(&DicomDictionary::Instance(), &DicomDictionary::Instance());
}

// One row per tag: what each form finds there (id 0 = not held).
struct TagCase
{
  uint32_t tag;
  int32_t fullId;
  int32_t pluginId;
  const char* fullName;
  const char* pluginName;
  // Where a form does not hold the tag, the expected letters are those of entry 0, "UN".
  const char* fullVr;
  const char* pluginVr;
  // Null skips the multiplicity check. One column cannot hold two expectations: (0009,111B) has
  // "2" in the full form and "1" in the plug-in form.
  const char* vm;
};

// Each row serves both programs, which read only their own columns. For (0009,11A4) the full form
// expects entry 0, while the plug-in form expects id 2139, "Algorithm Identifier".
const TagCase tagCases[] = {
    {Tag(0xFFFF, 0xFFFF), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x0000, 0x0000), 1, 1, "Group Length", "Group Length", "UL", "UL", "1"},
    {Tag(0x0000, 0x0901), 11, 11, "Offending Element", "Offending Element", "AT", "AT", "1-n"},
    {Tag(0x0010, 0x0010), 199, 199, "Patient's Name", "Patient's Name", "PN", "PN", "1"},
    {Tag(0x0011, 0x0010), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x0018, 0x1023), 309, 309, "Digital Image Forma tAcquired",
     "Digital Image Forma tAcquired", "LO", "LO", "1"},
    {Tag(0x0018, 0x6038), 520, 520, "Doppler Sample Volume X Position",
     "Doppler Sample Volume X Position", "UL", "UL", "1"},
    // The pixel spacing calibration attributes sit at their standard tags; the tags of the
    // retired attributes of other VRs are not held.
    {Tag(0x0028, 0x0A02), 932, 932, "Pixel Spacing Calibration Type",
     "Pixel Spacing Calibration Type", "CS", "CS", "1"},
    {Tag(0x0028, 0x0A04), 933, 933, "Pixel Spacing Calibration Description",
     "Pixel Spacing Calibration Description", "LO", "LO", "1"},
    {Tag(0x0028, 0x0402), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x0028, 0x0404), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    // Repeating groups are held in their base form only and matched exactly.
    {Tag(0x5000, 0x3000), 2066, 2066, "Curve Data", "Curve Data", "OX", "OX", "1"},
    {Tag(0x5002, 0x3000), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x6000, 0x3000), 2110, 2110, "Overlay Data", "Overlay Data", "OX", "OX", "1"},
    {Tag(0x6002, 0x3000), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x6002, 0x0000), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x7FE0, 0x0010), 2113, 2113, "Pixel Data", "Pixel Data", "OX", "OX", "1"},
    {Tag(0xFFFA, 0xFFFA), 2114, 2114, "Digital Signatures Sequence", "Digital Signatures Sequence",
     "SQ", "SQ", "1"},
    {Tag(0xFFFC, 0xFFFC), 2115, 2115, "Data Set Trailing Padding", "Data Set Trailing Padding",
     "OB", "OB", "1"},
    {Tag(0xFFFE, 0xE000), 2116, 2116, "Item", "Item", "UN", "UN", "1"},
    {Tag(0xFFFE, 0xE00D), 2117, 2117, "Item Delimitation Item", "Item Delimitation Item", "UN",
     "UN", "1"},
    {Tag(0xFFFE, 0xE0DD), 2118, 2118, "Sequence Delimitation Item", "Sequence Delimitation Item",
     "UN", "UN", "1"},
    // The private group 0009: shared up to the creator, then each form's own block.
    {Tag(0x0009, 0x0000), 2119, 2119, "Group Length", "Group Length", "UL", "UL", "1"},
    {Tag(0x0009, 0x0011), 2120, 2120, "Private Creator Identifier", "Private Creator Identifier",
     "LO", "LO", "1"},
    {Tag(0x0009, 0x0010), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x0009, 0x1021), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x0009, 0x1137), 0, 0, "Unknown", "Unknown", "UN", "UN", "1"},
    {Tag(0x0009, 0x111B), 2121, 0, "Private Patient Pixel Spacing", "Unknown", "DS", "UN", nullptr},
    {Tag(0x0009, 0x1121), 2122, 2121, "Acquisition Program Number", "Acquisition Program Number",
     "US", "US", "1"},
    {Tag(0x0009, 0x1194), 2135, 2132, "DentalArchShape", "DentalArchShape", "CS", "CS", "1"},
    {Tag(0x0009, 0x111E), 2138, 0, "Isocenter Projection Position in Decimal", "Unknown", "DS",
     "UN", nullptr},
    {Tag(0x0009, 0x111F), 2139, 0, "Source/Detector Tilt Matrix", "Unknown", "DS", "UN", nullptr},
    {Tag(0x0009, 0x11A0), 2140, 2135, "Solvex Custom Data", "Solvex Processings", "SQ", "SQ", "1"},
    {Tag(0x0009, 0x11A2), 2142, 2137, "Solvex Custom Data Length", "Processing Step Identifier",
     "UL", "CS", "1"},
    {Tag(0x0009, 0x11A3), 2143, 2138, "Solvex Custom Data Value", "Processing Step Algorithms",
     "UN", "SQ", "1"},
    {Tag(0x0009, 0x11A4), 0, 2139, "Unknown", "Algorithm Identifier", "UN", "CS", "1"},
    {Tag(0x0009, 0x11A5), 0, 2140, "Unknown", "Algorithm Parameters", "UN", "IS", nullptr},
    {Tag(0x0009, 0x117C), 2145, 2142, "Holder Position", "Holder Position", "US", "US", "1"},
};

TEST(FORM_SUITE(DicomDictionaryLookup), TagsOfEachForm)
{
  for (const TagCase& c : tagCases) {
    // Adds the tag in hexadecimal to any failure message, so (0009,11A0) shows as 911a0.
    SCOPED_TRACE(testing::Message() << std::hex << c.tag);
    const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(c.tag);
    const int32_t id = pluginForm ? c.pluginId : c.fullId;
    EXPECT_EQ(entry.id, id);
    // LookupId is checked apart from the entry, because it reports a tag that is not held as 0
    // without going through the id map.
    EXPECT_EQ(DicomDictionary::Instance().LookupId(c.tag), id);
    EXPECT_EQ(entry.name, pluginForm ? c.pluginName : c.fullName);
    EXPECT_STREQ(ValueRepresentationLetters(entry.vr), pluginForm ? c.pluginVr : c.fullVr);
    if (c.vm) {
      EXPECT_STREQ(ValueMultiplicityText(entry.vm), c.vm);
    }
    // Entry 0 carries (FFFF,FFFF) whatever tag was asked for, so the tag can be compared only when
    // one was found.
    if (id != 0) {
      EXPECT_EQ(entry.Tag(), c.tag);
    }
  }
}

// A tag that a form lacks takes the multiplicity of entry 0, "1". That is why (0009,111B) expects
// "1" in the plug-in form and (0009,11A5) expects "1" in the full form.
TEST(FORM_SUITE(DicomDictionaryLookup), MultiplicitiesOfThePrivateBlock)
{
  struct Case
  {
    uint32_t tag;
    const char* fullVm;
    const char* pluginVm;
  };
  const Case cases[] = {
      {Tag(0x0009, 0x111B), "2", "1"},     {Tag(0x0009, 0x1136), "6", "1"},
      {Tag(0x0009, 0x111F), "9", "1"},     {Tag(0x0009, 0x1124), "1-n", "1-n"},
      {Tag(0x0009, 0x1159), "2", "2"},     {Tag(0x0009, 0x11A5), "1", "1-n"},
      {Tag(0x6000, 0x1200), "1-n", "1-n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag);
    EXPECT_STREQ(ValueMultiplicityText(DicomDictionary::GetAttributeByTag(c.tag).vm),
                 pluginForm ? c.pluginVm : c.fullVm);
  }
  // Goes through the enumerator rather than a number, so the text must be "16" in both forms
  // although the code behind it differs.
  const ValueMultiplicityInfo& sixteen = ValueMultiplicityRow(ValueMultiplicity::_16);
  EXPECT_STREQ(sixteen.text, "16");
  EXPECT_EQ(static_cast<int32_t>(ValueMultiplicity::_16), pluginForm ? 15 : 16);
  EXPECT_EQ(ValueMultiplicityRow(ValueMultiplicity::_2_2n).maximum, -2);
  // Codes below and above the table both give row 0, whose text is "1".
  EXPECT_STREQ(ValueMultiplicityText(-1), "1");
  EXPECT_STREQ(ValueMultiplicityText(99), "1");
}

TEST(FORM_SUITE(DicomDictionaryLookup), ValueRepresentationCodes)
{
  // The numbers fix positions in the list: a line inserted before one of these representations
  // would raise its code and fail here.
  EXPECT_EQ(ValueRepresentation::FL, 8);
  EXPECT_EQ(ValueRepresentation::FD, 9);
  EXPECT_EQ(ValueRepresentation::UN, 25);
  EXPECT_EQ(ValueRepresentation::SW, 30);
  EXPECT_STREQ(ValueRepresentationRow(ValueRepresentation::OX).description, "OB o OW");
  EXPECT_STREQ(ValueRepresentationRow(0).enumerator, "Unknown");
  EXPECT_STREQ(ValueRepresentationLetters(0), "??");
  // 31 directly follows SW, so a new representation appended after SW would take this code and
  // need the check moved.
  EXPECT_STREQ(ValueRepresentationLetters(31), "??");
  EXPECT_STREQ(ValueRepresentationLetters(-5), "??");
}

TEST(FORM_SUITE(DicomDictionaryKeywords), KeywordsAndIdConstantsOfEachForm)
{
  // One id can name different attributes in the two forms. Id 2142 is Solvex_CustomDataLength in
  // the full form but the last entry, Ilmo_HolderPosition, in the plug-in form, where 2145 is
  // already out of range and gives "Unknown".
  struct Case
  {
    int32_t id;
    const char* fullKeyword;
    const char* pluginKeyword;
  };
  const Case cases[] = {
      {0, "Unknown", "Unknown"},
      {1, "GroupLength_0000", "GroupLength_0000"},
      {124, "PhysiciansOfRecord", "PhysiciansOfRecord"},
      {309, "DigitalImageFormatAcquired", "DigitalImageFormatAcquired"},
      {520, "DopplerSampleVolumeXPosition_RET", "DopplerSampleVolumeXPosition_RET"},
      {521, "DopplerSampleVolumeXPosition", "DopplerSampleVolumeXPosition"},
      {1413, "StorageMediaFilesetID", "StorageMediaFilesetID"},
      {2092, "CompressionCode_6000", "CompressionCode_6000"},
      {2120, "Solvex_PrivateCreatorID", "Solvex_PrivateCreatorID"},
      {2121, "Solvex_PixelSpacing", "Solvex_ProgramNumber"},
      {2135, "Solvex_DentalArchShape", "Solvex_Processings"},
      {2142, "Solvex_CustomDataLength", "Ilmo_HolderPosition"},
      {2145, "Ilmo_HolderPosition", "Unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(AttributeKeyword(c.id), pluginForm ? c.pluginKeyword : c.fullKeyword) << c.id;
  }

  // Checked while compiling, so a shifted id constant stops the build of that form. pluginForm is
  // constexpr, which lets one assertion cover both values.
  static_assert(AttributeId::PatientsName == 199);
  static_assert(AttributeId::PixelData == 2113);
  static_assert(AttributeId::PixelSpacingCalibrationType == 932);
  static_assert(AttributeId::Solvex_ProgramNumber == (pluginForm ? 2121 : 2122));
  static_assert(AttributeId::Ilmo_HolderType == (pluginForm ? 2141 : 2144));
  // The constant is 2141 or 2144 depending on the form, yet it must lead to the same name in each.
  EXPECT_EQ(DicomDictionary::GetAttribute(AttributeId::Ilmo_HolderType).name, "Holder Type");
}

TEST(FORM_SUITE(DicomAttributeValue), ConstructorsCopyDictionaryEntries)
{
  const DicomAttribute unknown;
  ExpectUnknownEntry(unknown);
  // Different addresses show that the attribute owns its name, so emptying it by Reset leaves the
  // dictionary's entry alone.
  EXPECT_NE(&unknown.name, &DicomDictionary::GetAttribute(0).name);

  const DicomAttribute offending(11);
  EXPECT_EQ(offending.Tag(), Tag(0x0000, 0x0901));
  EXPECT_EQ(offending.vr, ValueRepresentation::AT);
  EXPECT_EQ(offending.vm, ValueMultiplicity::_1_n);
  EXPECT_EQ(offending.name, "Offending Element");
  EXPECT_EQ(offending.retired, 0);

  // The count is one past the last id, so the constructor must fall back to a copy of entry 0.
  ExpectUnknownEntry(DicomAttribute(DictionaryEntryCount));
}

TEST(FORM_SUITE(DicomAttributeValue), ResetEmptiesOnlyTheName)
{
  DicomAttribute attribute(199);
  // Passing false, where assignment passes true, shows that the name is emptied for either flag.
  attribute.Reset(false);
  EXPECT_TRUE(attribute.name.empty());
  EXPECT_EQ(attribute.id, 199);
  EXPECT_EQ(attribute.Tag(), Tag(0x0010, 0x0010));
  EXPECT_EQ(attribute.vr, ValueRepresentation::PN);
  EXPECT_EQ(attribute.vm, ValueMultiplicity::_1);
  EXPECT_EQ(attribute.retired, 0);
}

// A derived attribute that records its Reset calls, as the classes of the DICOM code do.
class RecordingAttribute : public DicomAttribute
{
public:
  void Reset(bool flag) override
  {
    resets.push_back(flag);
    // Taken before the base Reset clears the name, so it holds what the object contained when
    // Reset was entered.
    nameAtReset = name;
    DicomAttribute::Reset(flag);
  }
  std::vector<bool> resets;
  std::string nameAtReset;
};

TEST(FORM_SUITE(DicomAttributeValue), AssignmentResetsThroughTheDerivedClassFirst)
{
  RecordingAttribute target;
  DicomAttribute& base = target;
  // Assigning through the base reference selects DicomAttribute::operator=, while the Reset inside
  // it still dispatches to the recording override.
  base = DicomDictionary::GetAttribute(199);
  ASSERT_EQ(target.resets, std::vector<bool>{true});
  // The target was default-constructed from entry 0. Had the fields been copied before Reset, this
  // would read "Patient's Name".
  EXPECT_EQ(target.nameAtReset, "Unknown");
  EXPECT_EQ(target.id, 199);
  EXPECT_EQ(target.name, "Patient's Name");
  EXPECT_EQ(target.vr, ValueRepresentation::PN);
}

TEST(FORM_SUITE(DicomAttributeValue), SelfAssignmentKeepsTheName)
{
  DicomAttribute plain(199);
  DicomAttribute& plainAlias = plain;
  // Both sides are one object, so the early return must be taken. Without it, Reset would empty
  // the name and the copy would then read that same empty string.
  plain = plainAlias;
  EXPECT_EQ(plain.name, "Patient's Name");

  RecordingAttribute derived;
  DicomAttribute& derivedAlias = derived;
  const DicomAttribute& derivedSource = derived;
  derivedAlias = derivedSource;
  EXPECT_EQ(derived.name, "Unknown");
}

// A dictionary of its own, filled by the test rather than by the module's tables.
class ScratchDictionary : public DicomDictionary
{
public:
  // Makes the protected constructor reachable. The static lookups still answer from the module's
  // singleton, so tests of a scratch dictionary have to use LookupId and LookupAttribute.
  explicit ScratchDictionary(TableFunction fill) : DicomDictionary(fill) {}
};

TEST(FORM_SUITE(DicomDictionaryBuild), AddAttributeRefusesRepeatedIdsAndTags)
{
  ScratchDictionary dictionary(&InitDicomDictionaryTable1);
  // Table 1 holds ids 0 to 243.
  ASSERT_EQ(dictionary.AttributeCount(), 244u);

  // A repeated id changes nothing.
  const DicomAttribute sameId(199, Tag(0x0011, 0x0011), "Other", ValueRepresentation::LO,
                              ValueMultiplicity::_1, 0);
  EXPECT_FALSE(dictionary.AddAttribute(sameId));
  EXPECT_EQ(dictionary.AttributeCount(), 244u);
  EXPECT_EQ(dictionary.TagCount(), 244u);
  EXPECT_EQ(dictionary.LookupAttribute(199).name, "Patient's Name");
  // The id is tried first and its refusal returns at once, so the new tag never reaches the tag
  // map.
  EXPECT_EQ(dictionary.LookupId(Tag(0x0011, 0x0011)), 0);

  // A new id with a held tag keeps the entry, while the tag stays with the earlier id.
  const DicomAttribute sameTag(5000, Tag(0x0010, 0x0010), "Other", ValueRepresentation::LO,
                               ValueMultiplicity::_1, 0);
  EXPECT_FALSE(dictionary.AddAttribute(sameTag));
  // The maps now differ in size, 245 ids to 244 tags, because the id was inserted before the tag
  // was refused.
  EXPECT_EQ(dictionary.AttributeCount(), 245u);
  EXPECT_EQ(dictionary.TagCount(), 244u);
  EXPECT_EQ(dictionary.LookupAttribute(5000).name, "Other");
  EXPECT_EQ(dictionary.LookupId(Tag(0x0010, 0x0010)), 199);
}

TEST(FORM_SUITE(DicomDictionaryBuild), TableStopsAtTheFirstRefusedRow)
{
  // The function adds nothing but reports success, so the constructor neither traces an error nor
  // asserts.
  ScratchDictionary dictionary([](DicomDictionary&) { return true; });
  // Id 5 is taken already, so table 1 adds ids 0 to 4 and stops at its sixth row.
  ASSERT_TRUE(dictionary.AddAttribute(DicomAttribute(
      5, Tag(0x0011, 0x0011), "Taken", ValueRepresentation::LO, ValueMultiplicity::_1, 0)));
  EXPECT_FALSE(InitDicomDictionaryTable1(dictionary));
  // Ids 0 to 4 from the table plus the entry added by hand make six.
  EXPECT_EQ(dictionary.AttributeCount(), 6u);
  EXPECT_EQ(dictionary.LookupAttribute(4).name, "Command Field");
  EXPECT_EQ(dictionary.LookupAttribute(6).id, 0);
  // Neither the refused row nor those after it get a tag mapping, so the tag resolves to 0.
  EXPECT_EQ(dictionary.LookupId(Tag(0x0000, 0x0110)), 0);
}

TEST(FORM_SUITE(DicomDictionaryBuild), EmptyDictionaryStillAnswersEntryZero)
{
  const ScratchDictionary dictionary([](DicomDictionary&) { return true; });
  ExpectUnknownEntry(dictionary.LookupAttribute(0));
  ExpectUnknownEntry(dictionary.LookupAttribute(199));
  EXPECT_EQ(dictionary.LookupId(Tag(0x0010, 0x0010)), 0);
}

// A refused table would leave a partial dictionary that silently turns attributes into entry 0:
// it is traced as an error, and debug builds stop.
bool FillTwice(DicomDictionary& dictionary)
{
  // The second run is refused at its first row, as id 0 is already held, so the function returns
  // false with table 1 complete.
  return InitDicomDictionaryTable1(dictionary) && InitDicomDictionaryTable1(dictionary);
}

#if defined(NDEBUG)
TEST(FORM_SUITE(DicomDictionaryBuild), RefusedTableIsTracedAsError)
{
  const ScratchDictionary dictionary(&FillTwice);
  // With NDEBUG the assert is compiled out and the constructor returns normally, leaving the 244
  // entries of the first run usable.
  EXPECT_EQ(dictionary.AttributeCount(), 244u);
  const std::vector<TraceLog::Message> errors = TraceLog::Manager::Instance()->ErrorHistory();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().text.find("DICOM dictionary incomplete"), std::string::npos);
}
#else
TEST(FORM_SUITE(DicomDictionaryBuildDeathTest), RefusedTableStopsDebugBuilds)
{
  // The threadsafe style starts the test program anew for the child instead of continuing from a
  // plain fork, which matters once a process has used threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is searched for in the child's error output, where the failed assert prints its
  // message.
  EXPECT_DEATH({ ScratchDictionary dictionary(&FillTwice); }, "DICOM dictionary incomplete");
}
#endif

TEST(FORM_SUITE(DicomDictionaryConcurrency), SixteenFirstCallsGetOneDictionary)
{
  constexpr int threadCount = 16;
  // Holds every thread until the sixteenth arrives, so that the calls to Instance overlap as far
  // as possible.
  std::latch start(threadCount);
  std::vector<const DicomDictionary*> seen(threadCount, nullptr);
  std::vector<int32_t> ids(threadCount, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < threadCount; ++i) {
    // i is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread writes only its own element, and the vectors were sized beforehand, so no lock
      // is needed and nothing is reallocated.
      seen[i] = &DicomDictionary::Instance();
      ids[i] = DicomDictionary::GetAttributeByTag(Tag(0x7FE0, 0x0010)).id;
    });
  }
  for (std::thread& thread : threads) {
    // All threads must be joined before the results are read: joining makes their writes visible
    // here, and destroying a joinable std::thread would end the program.
    thread.join();
  }
  for (int i = 0; i < threadCount; ++i) {
    EXPECT_EQ(seen[i], &DicomDictionary::Instance());
    EXPECT_EQ(ids[i], 2113);
  }
  EXPECT_EQ(DicomDictionary::Instance().AttributeCount(),
            static_cast<std::size_t>(DictionaryEntryCount));
}

} // namespace
