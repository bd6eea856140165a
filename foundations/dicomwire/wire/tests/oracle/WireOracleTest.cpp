// The value representation traits and the transfer-syntax table against pydicom, and what each
// VR's maximum length counts against DCMTK.
#include "foundations/dicomwire/wire/DicomVr.h"
#include "foundations/dicomwire/wire/TransferSyntax.h"

#include <dcmtk/dcmdata/dcvr.h>
#include <gtest/gtest.h>

#include "testing/RunProgram.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace wire = velor::dicom;

std::string OracleOutput()
{
  return velor::testing::RunPython(WIRE_ORACLE_SCRIPT, {}).output;
}

class WireOracleTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    std::istringstream lines(OracleOutput());
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string kind;
      std::string key;
      fields >> kind >> key;
      std::string rest;
      std::getline(fields, rest);
      (kind == "vr" ? vrs_ : syntaxes_)[key] = rest;
    }
  }

  static std::map<std::string, std::string> vrs_;
  static std::map<std::string, std::string> syntaxes_;
};

std::map<std::string, std::string> WireOracleTest::vrs_;
std::map<std::string, std::string> WireOracleTest::syntaxes_;

TEST_F(WireOracleTest, VrTraitsMatchPydicom)
{
  ASSERT_EQ(vrs_.size(), wire::kVrCount) << "pydicom knows another set of VRs";
  for (const wire::VrTraits& traits : wire::kVrTraits) {
    const auto found = vrs_.find(traits.letters);
    ASSERT_NE(found, vrs_.end()) << traits.letters;
    std::istringstream fields(found->second);
    std::string form;
    int padding = 0;
    int numberSize = 0;
    int maxLength = 0;
    fields >> form >> std::hex >> padding >> std::dec >> numberSize >> maxLength;
    EXPECT_EQ(form, wire::HasLongLength(traits.vr) ? "long" : "short") << traits.letters;
    EXPECT_EQ(padding, traits.padding) << traits.letters;
    // pydicom names a number size only for the VRs it writes with a struct format.
    if (numberSize != 0) {
      EXPECT_EQ(numberSize, traits.numberSize) << traits.letters;
    }
    // Likewise a maximum value length only for the VRs whose length it checks.
    if (maxLength != 0) {
      EXPECT_EQ(maxLength, traits.maxLength) << traits.letters;
    }
  }
}

TEST(WireDcmtkTest, LengthsInCharactersAreTheVrsDcmtkCountsInCharacters)
{
  for (const wire::VrTraits& traits : wire::kVrTraits) {
    const DcmVR vr(traits.letters);
    ASSERT_STREQ(vr.getVRName(), traits.letters);
    EXPECT_EQ(wire::IsLengthInCharacters(traits.vr), static_cast<bool>(vr.isLengthInChar()))
        << traits.letters;
  }
}

TEST_F(WireOracleTest, TransferSyntaxesMatchPydicom)
{
  size_t compared = 0;
  for (const wire::TransferSyntax& syntax : wire::kTransferSyntaxes) {
    const auto found = syntaxes_.find(std::string(syntax.uid));
    // Syntaxes newer than pydicom's list (JPEG XL, HTJ2K, the fragmentable video ones) are not
    // compared.
    if (found == syntaxes_.end())
      continue;
    ++compared;
    std::ostringstream expected;
    expected << " " << (syntax.ExplicitVr() ? "explicit" : "implicit") << " "
             << (syntax.BigEndian() ? "big" : "little") << " "
             << (syntax.Encapsulated() ? "encapsulated" : "native") << " "
             << (syntax.deflated ? "deflated" : "plain");
    EXPECT_EQ(found->second, expected.str()) << syntax.uid;
  }
  EXPECT_GE(compared, 35u);
}

} // namespace
