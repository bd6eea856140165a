// The parser over pydicom's bundled test files, against DCMTK's dcmdump.
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/IsDicomFile.h"
#include "foundations/dicom/parser/tests/ParserTestSupport.h"
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"
#include "foundations/dicomwire/wire/DicomTag.h"
#include "testing/ByteFiles.h"
#include "testing/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using velor::testing::RunPython;

namespace {

const std::string kScript =
    std::string(VELOR_SOURCE_DIR) + "/foundations/dicom/parser/tests/oracle/dcmdump_tree.py";

std::string Trimmed(std::string text)
{
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

const std::string& TestFiles()
{
  static const std::string folder = Trimmed(RunPython(kScript, {"--folder"}).output);
  return folder;
}

enum class Outcome
{
  Opens,       // header and data set read to the end of the file
  NotDicom,    // refused by IsDicomFile, bare data sets allowed
  HeaderFails, // the preamble or meta group is refused
  Truncated,   // the data set fails where dcmdump finds an element larger than the bytes left
  Fails,       // the data set fails for another reason
};

const char* Name(Outcome outcome)
{
  switch (outcome) {
  case Outcome::Opens:
    return "opens";
  case Outcome::NotDicom:
    return "not DICOM";
  case Outcome::HeaderFails:
    return "header fails";
  case Outcome::Truncated:
    return "truncated";
  case Outcome::Fails:
    return "fails";
  }
  return "?";
}

struct Parsed
{
  Outcome outcome = Outcome::Fails;
  DicomTransferMode mode = DicomTransferModeImplicitLittle;
  DicomDataSet root;
};

void ParseFile(const std::string& path, Parsed& parsed)
{
  if (!IsDicomFile(path, true)) {
    parsed.outcome = Outcome::NotDicom;
    return;
  }
  DicomFileDataStream stream(path, true);
  DicomDataSetFillCallback fill(&parsed.root);
  if (!stream.Open() || !stream.ReadHeader(&fill)) {
    parsed.outcome = Outcome::HeaderFails;
    return;
  }
  parsed.mode = stream.GetMode();
  // A data set that ends inside a sequence or item lost what followed.
  parsed.outcome = stream.ReadDataSet(&fill) && fill.IsComplete() ? Outcome::Opens : Outcome::Fails;
}

// Our tree in the oracle's lines. The file meta group comes first, as in the file, also before
// an element of group 0001.
void TreeLines(DicomDataSet& set, int depth, std::vector<std::string>& lines)
{
  std::vector<DicomDataSetElement*> elements;
  for (DicomDataSetElement* e = set.First(); e != nullptr; e = set.Next())
    elements.push_back(e);
  std::stable_partition(elements.begin(), elements.end(), [depth](const DicomDataSetElement* e) {
    return depth == 0 && e->group == 2;
  });
  for (DicomDataSetElement* e : elements) {
    char line[64];
    const std::string length =
        e->length == velor::dicomtest::kUndefined ? "u/l" : std::to_string(e->length);
    std::snprintf(line, sizeof(line), "%d %04x,%04x %s %s", depth, e->group, e->element,
                  ValueRepresentationLetters(e->vr), length.c_str());
    lines.push_back(line);
    if (auto* sequence = dynamic_cast<DicomDataSetSequenceElement*>(e)) {
      for (DicomDataSet* item = sequence->FirstItem(); item != nullptr;
           item = sequence->NextItem()) {
        lines.push_back(std::to_string(depth + 1) + " ITEM");
        TreeLines(*item, depth + 2, lines);
      }
    }
  }
}

// The VR fields agree: equal, or ours is a code that stands for several forms and dcmdump chose
// one of them, or ours is unknown where dcmdump names a VR newer than the dictionary's codes.
bool SameVr(const std::string& ours, const std::string& theirs)
{
  static const std::map<std::string, std::vector<std::string>> forms = {
      {"OX", {"OB", "OW"}},
      {"XS", {"US", "SS"}},
      {"SW", {"US", "SS", "OW"}},
      {"??", {"OD", "OL", "OV", "SV", "UC", "UR", "UV"}},
  };
  if (ours == theirs)
    return true;
  const auto found = forms.find(ours);
  return found != forms.end() &&
         std::find(found->second.begin(), found->second.end(), theirs) != found->second.end();
}

struct OracleTree
{
  std::vector<std::string> lines;
  std::string verdict;
};

// dcmdump's trees of every file, in one run of the oracle.
std::map<std::string, OracleTree> Dcmdump(const std::vector<std::string>& paths)
{
  std::map<std::string, OracleTree> trees;
  std::istringstream in(RunPython(kScript, paths).output);
  OracleTree* tree = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("== ", 0) == 0)
      tree = &trees[line.substr(3)];
    else if (tree != nullptr && line.rfind("verdict: ", 0) == 0)
      tree->verdict = line.substr(9);
    else if (tree != nullptr)
      tree->lines.push_back(line);
  }
  return trees;
}

// Compares line by line; in implicit VR data sets a private element takes its VR from each
// side's own private dictionary, so there only tag, length and nesting must agree.
void ExpectSameTree(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                    bool implicitVr)
{
  auto joined = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
      text += line + "\n";
    return text;
  };
  EXPECT_EQ(ours.size(), theirs.size()) << "ours:\n"
                                        << joined(ours) << "dcmdump:\n"
                                        << joined(theirs);
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    std::istringstream a(ours[i]);
    std::istringstream b(theirs[i]);
    std::string depthA, tagA, vrA, lengthA, depthB, tagB, vrB, lengthB;
    a >> depthA >> tagA >> vrA >> lengthA;
    b >> depthB >> tagB >> vrB >> lengthB;
    SCOPED_TRACE("line " + std::to_string(i) + ": ours '" + ours[i] + "', dcmdump '" + theirs[i] +
                 "'");
    EXPECT_EQ(depthA, depthB);
    EXPECT_EQ(tagA, tagB);
    // DCMTK pads an odd-length value by one byte as it reads it.
    auto number = [](const std::string& text) {
      return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit);
    };
    const bool padded = number(lengthA) && number(lengthB) && std::stoul(lengthA) % 2 == 1 &&
                        std::stoul(lengthB) == std::stoul(lengthA) + 1;
    if (!padded) {
      EXPECT_EQ(lengthA, lengthB);
    }
    const bool privateTag = tagA.size() == 9 && (std::stoi(tagA.substr(0, 4), nullptr, 16) & 1);
    // DCMTK reports every encapsulated Pixel Data as OB, whatever the file says.
    const bool pixelSequence = tagA == "7fe0,0010" && lengthA == "u/l" && vrA == "OW";
    if (!(implicitVr && privateTag) && !pixelSequence) {
      EXPECT_TRUE(SameVr(vrA, vrB));
    }
  }
}

TEST(ParserOracle, PydicomTestFilesGiveTheirDocumentedOutcome)
{
  ASSERT_FALSE(TestFiles().empty());
  // Every file that does not open, with the reason; every other file opens.
  const std::map<std::string, Outcome> expected = {
      // Bare implicit data sets that start with (0008,0005), not with a group length element.
      {"rtstruct.dcm", Outcome::NotDicom},
      {"no_meta.dcm", Outcome::NotDicom},
      // Bare explicit data sets: no group length element first (and the parser would take a
      // bare data set for implicit VR).
      {"ExplVR_LitEndNoMeta.dcm", Outcome::NotDicom},
      {"ExplVR_BigEndNoMeta.dcm", Outcome::NotDicom},
      // Deflated: the data set is not inflated, and the header says so.
      {"image_dfl.dcm", Outcome::HeaderFails},
      // No Transfer Syntax UID: the data set is read as explicit VR, but it is implicit.
      {"meta_missing_tsyntax.dcm", Outcome::Fails},
      // Cut short: the last element runs past the end of the file.
      {"MR_truncated.dcm", Outcome::Truncated},
      {"rtplan_truncated.dcm", Outcome::Truncated},
      {"SC_rgb_jpeg.dcm", Outcome::Truncated},
  };
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(TestFiles()))
    if (entry.is_regular_file() && entry.path().extension() == ".dcm")
      paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  ASSERT_GT(paths.size(), 50u);
  const std::map<std::string, OracleTree> oracle = Dcmdump(paths);
  std::vector<std::string> seen;
  for (const std::string& path : paths) {
    const std::string name = std::filesystem::path(path).filename().string();
    SCOPED_TRACE(name);
    seen.push_back(name);
    Parsed parsed;
    ParseFile(path, parsed);
    Outcome ours = parsed.outcome;
    const auto tree = oracle.find(path);
    ASSERT_NE(tree, oracle.end());
    if (ours == Outcome::Fails && tree->second.verdict == "truncated")
      ours = Outcome::Truncated;
    const auto found = expected.find(name);
    const Outcome want = found == expected.end() ? Outcome::Opens : found->second;
    EXPECT_EQ(Name(ours), std::string(Name(want))) << "dcmdump: " << tree->second.verdict;
    if (ours == Outcome::Opens) {
      // Tag path, VR, length and nesting as dcmdump reads them.
      EXPECT_EQ(tree->second.verdict, "ok");
      std::vector<std::string> lines;
      TreeLines(parsed.root, 0, lines);
      ExpectSameTree(lines, tree->second.lines, parsed.mode == DicomTransferModeImplicitLittle);
    }
  }
  for (const auto& [name, outcome] : expected)
    EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
}

// Byte-built files with undefined-length containers, among them an explicit UN sequence and the
// private sequence of an implicit-VR file: the tree dcmdump reads, and a cut inside any container
// fails the parse.
TEST(ParserOracle, UndefinedLengthSequencesReadAsDcmdumpReadsThem)
{
  velor::testing::TempSystemRoot folder;
  const auto fixtures = velor::dicomtest::UndefinedLengthFixtures();
  std::vector<std::string> paths;
  for (const auto& fixture : fixtures)
    paths.push_back(velor::dicomtest::WriteBytes(
        folder, fixture.name, velor::testing::DicomPartTenFile(fixture.syntax, fixture.dataSet)));
  const std::map<std::string, OracleTree> oracle = Dcmdump(paths);
  for (size_t i = 0; i < fixtures.size(); ++i) {
    SCOPED_TRACE(fixtures[i].name);
    Parsed parsed;
    ParseFile(paths[i], parsed);
    ASSERT_EQ(Name(parsed.outcome), std::string("opens"));
    const auto tree = oracle.find(paths[i]);
    ASSERT_NE(tree, oracle.end());
    EXPECT_EQ(tree->second.verdict, "ok");
    std::vector<std::string> lines;
    TreeLines(parsed.root, 0, lines);
    ExpectSameTree(lines, tree->second.lines, parsed.mode == DicomTransferModeImplicitLittle);
    for (size_t cut : fixtures[i].cuts) {
      const std::vector<uint8_t> head(fixtures[i].dataSet.begin(),
                                      fixtures[i].dataSet.begin() + static_cast<ptrdiff_t>(cut));
      Parsed truncated;
      ParseFile(velor::dicomtest::WriteBytes(
                    folder, "cut.dcm", velor::testing::DicomPartTenFile(fixtures[i].syntax, head)),
                truncated);
      EXPECT_EQ(Name(truncated.outcome), std::string("fails")) << "cut at " << cut;
    }
  }
}

// The three transfer syntaxes of one data set: the same tree, and every value but the meta
// group's in the same (machine) byte order.
TEST(ParserOracle, BigEndianValuesEqualLittleEndianValues)
{
  Parsed little;
  Parsed big;
  Parsed implicit;
  ParseFile(TestFiles() + "/MR_small.dcm", little);
  ParseFile(TestFiles() + "/MR_small_bigendian.dcm", big);
  ParseFile(TestFiles() + "/MR_small_implicit.dcm", implicit);
  ASSERT_EQ(Name(little.outcome), std::string("opens"));
  ASSERT_EQ(Name(big.outcome), std::string("opens"));
  ASSERT_EQ(Name(implicit.outcome), std::string("opens"));
  EXPECT_EQ(little.mode, DicomTransferModeExplicitLittle);
  EXPECT_EQ(big.mode, DicomTransferModeExplicitBig);
  EXPECT_EQ(implicit.mode, DicomTransferModeImplicitLittle);
  size_t compared = 0;
  for (DicomDataSetElement* e = little.root.First(); e != nullptr; e = little.root.Next()) {
    // The meta group differs by syntax; only the explicit little-endian file has trailing
    // padding.
    if (e->group == 0x0002 || e->Tag() == velor::dicom::tags::DataSetTrailingPadding.Key())
      continue;
    SCOPED_TRACE(std::to_string(e->group) + "," + std::to_string(e->element));
    for (Parsed* other : {&big, &implicit}) {
      const DicomDataSetElement* same = other->root.FindElement(e->Tag());
      ASSERT_NE(same, nullptr);
      EXPECT_EQ(same->length, e->length);
      ASSERT_EQ(same->GetValueSize(), e->GetValueSize());
      if (e->GetValueSize() > 0) {
        EXPECT_EQ(std::memcmp(same->GetValue(), e->GetValue(), e->GetValueSize()), 0);
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 50u);
}

// Every kept value sits at its value position in the file; the skipped Pixel Data too.
TEST(ParserOracle, ValuePositionsPointAtTheValues)
{
  const std::string path = TestFiles() + "/MR_small.dcm";
  const std::vector<uint8_t> bytes = velor::testing::ReadFileVector(path);
  Parsed parsed;
  ParseFile(path, parsed);
  ASSERT_EQ(Name(parsed.outcome), std::string("opens"));
  size_t checked = 0;
  for (DicomDataSetElement* e = parsed.root.First(); e != nullptr; e = parsed.root.Next()) {
    if (e->length == 0) {
      EXPECT_EQ(e->valuePosition, -1); // an empty value has no position
      continue;
    }
    ASSERT_GE(e->valuePosition, e->offset);
    ASSERT_LE(size_t(e->valuePosition) + e->length, bytes.size());
    if (e->GetValueSize() > 0) {
      EXPECT_EQ(std::memcmp(bytes.data() + e->valuePosition, e->GetValue(), e->GetValueSize()), 0);
      ++checked;
    }
  }
  const DicomDataSetElement* pixels = parsed.root.FindElement(velor::dicom::tags::PixelData.Key());
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->length, 8192u);
  // Pixel Data, then the trailing padding element.
  EXPECT_EQ(uint64_t(pixels->valuePosition) + pixels->length + 12 + 126, bytes.size());
  EXPECT_GT(checked, 50u);
}

} // namespace
