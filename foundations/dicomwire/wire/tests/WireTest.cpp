// Runs in both dictionary forms: dicomwire_tests links the full form, dicomwire_plugin_tests the
// plug-in form. The tag constants must agree with either.
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "foundations/dicomwire/wire/DicomTag.h"
#include "foundations/dicomwire/wire/DicomVr.h"
#include "foundations/dicomwire/wire/TransferSyntax.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
namespace wire = velor::dicom;

#if defined(VELOR_DICOM_PLUGIN_FORM)
#define FORM_SUITE(name) Plugin##name
#else
#define FORM_SUITE(name) Full##name
#endif

// Each constant is the tag the module's dictionary gives the attribute of the same keyword, and
// the constants cover every standard row of the dictionary.
struct TagRow
{
  const char* keyword;
  int32_t id;
  wire::Tag tag;
};

// One table row per constant, so the checks below stay one loop.
constexpr TagRow kTagRows[] = {
#define DICOM_TAG(keyword, group, element) {#keyword, AttributeId::keyword, wire::tags::keyword},
#include "foundations/dicomwire/wire/DicomTags.inc"
#undef DICOM_TAG
};

// Each constant is the tag the module's dictionary gives the attribute of the same keyword, and
// the constants cover every standard row of the dictionary.
TEST(FORM_SUITE(WireTagsTest), ConstantsMatchTheDictionary)
{
  std::set<uint32_t> constants;
  for (const TagRow& row : kTagRows) {
    EXPECT_EQ(DicomDictionary::GetAttribute(row.id).Tag(), row.tag.Key()) << row.keyword;
    constants.insert(row.tag.Key());
  }
  size_t standardRows = 0;
  for (int32_t id = 1; id < DictionaryEntryCount; ++id) {
    const DicomAttribute& attribute = DicomDictionary::GetAttribute(id);
    if ((attribute.Tag() >> 16 & 1) != 0)
      continue;
    ++standardRows;
    EXPECT_EQ(constants.count(attribute.Tag()), 1u) << "no constant for id " << id;
  }
  EXPECT_EQ(constants.size(), standardRows);
  EXPECT_EQ(std::size(kTagRows), standardRows);
}

TEST(FORM_SUITE(WireVrTest), LettersFindTheirTraits)
{
  for (const wire::VrTraits& traits : wire::kVrTraits) {
    const auto found = wire::FindVr(traits.letters[0], traits.letters[1]);
    ASSERT_TRUE(found.has_value()) << traits.letters;
    EXPECT_EQ(*found, traits.vr);
    EXPECT_STREQ(wire::VrLetters(traits.vr), traits.letters);
  }
  // The dictionary's placeholders and lower case name no VR on the wire.
  for (const char* letters : {"XS", "OX", "SW", "??", "ob", "O"})
    EXPECT_FALSE(wire::FindVr(letters[0], letters[1]).has_value()) << letters;
  EXPECT_EQ(wire::kVrCount, 34u);
}

TEST(FORM_SUITE(WireVrTest), LengthLimitsFollowTheForm)
{
  struct Case
  {
    wire::Vr vr;
    uint64_t length;
    bool fits;
  };
  const Case cases[] = {
      {wire::Vr::LO, 65535, false}, // padded to 65536
      {wire::Vr::LO, 65534, true},         {wire::Vr::UI, 65536, false},
      {wire::Vr::OW, 65536, true},         {wire::Vr::UT, 70000, true},
      {wire::Vr::OB, 0xFFFFFFFEull, true}, {wire::Vr::OB, 0xFFFFFFFFull, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wire::LengthFits(c.vr, c.length), c.fits) << wire::VrLetters(c.vr) << " " << c.length;
  EXPECT_EQ(wire::ExplicitHeaderSize(wire::Vr::US), 8u);
  EXPECT_EQ(wire::ExplicitHeaderSize(wire::Vr::UC), 12u);
}

TEST(FORM_SUITE(WireTransferSyntaxTest), UidsFindTheirRows)
{
  std::set<std::string_view> uids;
  for (const wire::TransferSyntax& syntax : wire::kTransferSyntaxes) {
    EXPECT_TRUE(uids.insert(syntax.uid).second) << syntax.uid;
    EXPECT_EQ(wire::FindTransferSyntax(syntax.uid), &syntax);
    EXPECT_EQ(&wire::Syntax(syntax.id), &syntax);
  }
  // Values keep their padding in files.
  const std::string padded =
      std::string(wire::Syntax(wire::TransferSyntaxId::ExplicitVRBigEndian).uid) + '\0';
  ASSERT_NE(wire::FindTransferSyntax(padded), nullptr);
  EXPECT_TRUE(wire::FindTransferSyntax(padded)->BigEndian());
  EXPECT_EQ(wire::FindTransferSyntax("1.2.840.10008.1.2.4"), nullptr);
  EXPECT_EQ(wire::FindTransferSyntax(""), nullptr);
  EXPECT_FALSE(wire::Syntax(wire::TransferSyntaxId::ImplicitVRLittleEndian).ExplicitVr());
}

} // namespace
