// Text under Specific Character Sets against pydicom: its charset sample files decoded and
// written back, and what its encoder writes for the same texts.
#include <gtest/gtest.h>

#include "foundations/datamodule/tests/oracle/OracleSupport.h"
#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"

using namespace velor::core;

namespace VemraDental::DataModule {
namespace {
using velor::datamodule::oracle::Hex;
using velor::datamodule::oracle::Lines;
using velor::datamodule::oracle::RunOracle;
using velor::datamodule::oracle::TemporaryFolder;
using velor::datamodule::oracle::Unhex;

// One text element as the reference reads it. charsets, raw and the decoded texts are already
// turned back from hex, so raw holds the exact bytes of the file.
struct Element
{
  std::string file;
  std::string charsets;
  std::string vr;
  std::string raw;
  // UTF-8. A person name has one entry for each of its three groups, and the tests read only the
  // first entry of other elements.
  std::vector<std::string> decoded;
};

const std::vector<Element>& SampleElements()
{
  // A function-local static, so the reference script runs once on first use and its result is
  // shared by all tests of this process.
  static const std::vector<Element> elements = [] {
    std::vector<Element> result;
    int status = -1;
    for (const auto& fields : Lines(RunOracle({"files"}, &status))) {
      // A usable line has file, character sets, VR, raw bytes and at least one decoded text.
      // Anything shorter is passed over.
      if (fields.size() < 5)
        continue;
      Element element{fields[0], Unhex(fields[1]), fields[2], Unhex(fields[3]), {}};
      for (size_t i = 4; i < fields.size(); ++i)
        element.decoded.push_back(Unhex(fields[i]));
      result.push_back(element);
    }
    // Status starts at -1, so a command that never ran fails too. The failure is reported in
    // whichever test asks for the elements first.
    EXPECT_EQ(status, 0);
    return result;
  }();
  return elements;
}

MultiCharSetDataType Parse(const std::string& text)
{
  MultiCharSetDataType list;
  list.FromString(text);
  return list;
}

std::string TrimRight(std::string text, const std::string& set)
{
  const size_t end = text.find_last_not_of(set);
  // A text made up of nothing but characters of the set gives npos, and adding 1 to that would be
  // meaningless, so it becomes the empty string.
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A name written back has no padding and no trailing group or component separators.
std::string NormalisedName(const std::string& raw)
{
  // For example "Yamada^Tarou^^= " becomes "Yamada^Tarou".
  return TrimRight(raw, " =^");
}

TEST(CharsetFilesOracle, EveryFileOfTheSampleSetIsRead)
{
  std::set<std::string> files;
  for (const Element& element : SampleElements())
    files.insert(element.file);
  // Names missing from the reference output are caught here. The other tests loop over whatever
  // elements there are and would not notice a lost file.
  for (const char* name :
       {"chrArab.dcm", "chrFren.dcm", "chrFrenMulti.dcm", "chrGerm.dcm", "chrGreek.dcm",
        "chrH31.dcm", "chrH32.dcm", "chrHbrw.dcm", "chrI2.dcm", "chrJapMulti.dcm",
        "chrKoreanMulti.dcm", "chrRuss.dcm", "chrX1.dcm", "chrX2.dcm", "chrSQEncoding.dcm"})
    EXPECT_EQ(files.count(name), 1u) << name;
}

TEST(CharsetFilesOracle, PersonNameGroupsEqualTheReferenceAndWriteBackTheirBytes)
{
  int names = 0;
  for (const Element& element : SampleElements()) {
    if (element.vr != "PN")
      continue;
    ++names;
    const MultiCharSetDataType list = Parse(element.charsets);
    PersonNameDataType name;
    name.SetEncodedValue(list, element.raw);
    // In the order in which the groups stand in the value between the "=" signs, which is also the
    // order of element.decoded.
    const PersonNameDataType::Group* groups[] = {&name.Alphabetic(), &name.Ideographic(),
                                                 &name.Phonetic()};
    for (size_t g = 0; g < 3; ++g)
      EXPECT_EQ(Hex(groups[g]->ToText("^", Charset::Utf8)),
                Hex(TrimRight(element.decoded.at(g), "^")))
          << element.file << " group " << g;
    // The bytes must match as well as the text: escapes have to come out at the same places as in
    // the file.
    EXPECT_EQ(Hex(name.GetEncodedValue(list)), Hex(NormalisedName(element.raw))) << element.file;

    // Written again from its decoded text alone, the name reads back the same.
    PersonNameDataType copy;
    for (size_t g = 0; g < 3; ++g) {
      PersonNameDataType::Group* target[] = {&copy.Alphabetic(), &copy.Ideographic(),
                                             &copy.Phonetic()};
      // Only UTF-8 text is handed over, so the copy knows nothing of the segments and escapes of
      // the original, and its encoding has to be worked out anew.
      target[g]->FromString(groups[g]->ToText("^", Charset::Utf8), "^");
    }
    PersonNameDataType reread;
    reread.SetEncodedValue(list, copy.GetEncodedValue(list));
    // Compared as text and not as bytes, since the same name may be encoded with different
    // escapes.
    EXPECT_EQ(reread.ToText("^", "=", Charset::Utf8), name.ToText("^", "=", Charset::Utf8))
        << element.file;
  }
  // Keeps the test from passing on an empty or nearly empty element list, where the loop would
  // check next to nothing.
  EXPECT_GT(names, 20);
}

TEST(CharsetFilesOracle, TextValuesEqualTheReferenceAndWriteBackTheirBytes)
{
  for (const Element& element : SampleElements()) {
    if (element.vr == "PN")
      continue;
    const MultiCharSetDataType list = Parse(element.charsets);
    MultiCodedWStringDataType<unsigned> value;
    value.FromEncodedString(list, element.raw, "\\");
    // The reference drops the padding blanks of each value.
    std::vector<std::string> pieces;
    // Trimming has to be done for each value separately: for "a \b " the expected text is "a\b",
    // and trimming only the end would leave the first blank.
    StringSplit(value.ToText("\\", Charset::Utf8), "\\", pieces);
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i)
      text += (i > 0 ? "\\" : "") + TrimRight(pieces[i], " ");
    EXPECT_EQ(Hex(text), Hex(element.decoded.at(0))) << element.file;
    // Compared with the untrimmed raw bytes, so the blanks removed for the text check above must
    // still be in the value.
    EXPECT_EQ(Hex(value.GetEncodedValue(list, "\\")), Hex(element.raw)) << element.file;
  }
}

// Each case: the Specific Character Set text and a UTF-8 text.
std::vector<std::pair<std::string, std::string>> EncodingCases()
{
  // Chosen for changes of script: Latin before, after and on both sides of kanji, a blank between
  // two kanji runs, half-width katakana next to kanji, single-byte Greek and Cyrillic, and
  // Japanese with Korean in one text.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"\\ISO 2022 IR 87", "Yamada\xe5\xb1\xb1\xe7\x94\xb0"},
      {"\\ISO 2022 IR 87", "\xe5\xb1\xb1\xe7\x94\xb0Yamada"},
      {"\\ISO 2022 IR 87", "\xe5\xb1\xb1\xe7\x94\xb0 \xe5\xa4\xaa\xe9\x83\x8e"},
      {"ISO 2022 IR 6\\ISO 2022 IR 87", "Tarou \xe5\xa4\xaa\xe9\x83\x8e san"},
      {"\\ISO 2022 IR 149", "Hong \xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99"},
      {"\\ISO 2022 IR 149", "\xed\x99\x8d Gildong"},
      {"ISO 2022 IR 13\\ISO 2022 IR 87",
       "\xef\xbe\x94\xef\xbe\x8f\xef\xbe\x80\xef\xbe\x9e\xe5\xb1\xb1\xe7\x94\xb0"},
      {"ISO 2022 IR 13\\ISO 2022 IR 87", "\xe5\xb1\xb1\xe7\x94\xb0 Tarou"},
      {"ISO 2022 IR 6\\ISO 2022 IR 144", "Ivanov \xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"},
      {"ISO 2022 IR 6\\ISO 2022 IR 126", "\xce\x94\xce\xb9\xce\xbf\xce\xbd"},
      {"\\ISO 2022 IR 87\\ISO 2022 IR 149", "Kim \xe5\xb1\xb1\xe7\x94\xb0 \xed\x99\x8d"},
  };
  // Every text of the sample files, under the list it came with.
  for (const Element& element : SampleElements()) {
    if (element.vr != "PN") {
      cases.emplace_back(element.charsets, element.decoded.at(0));
      continue;
    }
    for (const std::string& group : element.decoded) {
      // Names are split because a WStringDataType treats "^" as an ordinary character, whereas in
      // a name it is a delimiter. Empty components would give empty cases and are dropped.
      std::vector<std::string> components;
      StringSplit(group, "^", components);
      for (const std::string& component : components)
        if (!component.empty())
          cases.emplace_back(element.charsets, component);
    }
  }
  return cases;
}

TEST(CharsetFilesOracle, WritingATextEqualsTheReferenceEncoder)
{
  const auto cases = EncodingCases();
  TemporaryFolder folder;
  std::string input;
  // Both fields go out in hex, so a tab or line break within a text cannot disturb the
  // one-line-per-case format.
  for (const auto& [charsets, text] : cases)
    input += Hex(charsets) + "\t" + Hex(text) + "\n";
  int status = -1;
  const auto expected = Lines(RunOracle({"encode", folder.Write("cases.txt", input)}, &status));
  ASSERT_EQ(status, 0);
  // Results are matched to cases by position only, so the loop may not start unless there is
  // exactly one line for each case.
  ASSERT_EQ(expected.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const MultiCharSetDataType list = Parse(cases[i].first);
    WStringDataType value(cases[i].second);
    DataError error;
    EXPECT_EQ(Hex(value.GetEncodedValue(list, &error)), expected[i].at(0))
        << cases[i].first << " " << cases[i].second;
    // Every text here can be written in full under its list. A severity above 0 would mean a
    // character was replaced.
    EXPECT_EQ(error.GetSeverity(), 0) << cases[i].second;
  }
}
} // namespace
} // namespace VemraDental::DataModule
