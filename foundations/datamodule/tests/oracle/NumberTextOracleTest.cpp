// Doubles written in scientific form, checked against Python's printf-style formatting.
#include "foundations/datamodule/values/NumberDataType.h"
#include "testing/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

using namespace VemraDental::DataModule;

namespace {

// Gives one formatted line per value, in the order of the values. A failed run is reported here
// and gives an empty list, which the caller's size check then stops on.
std::vector<std::string> PythonScientific(const std::vector<double>& values)
{
  std::vector<std::string> arguments;
  for (double value : values) {
    char hex[64];
    // Hexadecimal floating point carries every bit of the double, so both sides format the same
    // number; decimal text could round it.
    std::snprintf(hex, sizeof(hex), "%a", value);
    arguments.emplace_back(hex);
  }
  std::vector<std::string> lines;
  const velor::testing::ProgramResult run =
      velor::testing::RunPython(std::string(VELOR_TEST_DIR) + "/oracle/format_doubles.py",
                                arguments, velor::testing::ProgramOptions().SeparateErrors());
  if (!run.Succeeded()) {
    ADD_FAILURE() << "format_doubles.py failed: " << run.errors;
    return lines;
  }
  std::istringstream input(run.output);
  std::string line;
  while (std::getline(input, line))
    lines.push_back(line);
  return lines;
}

TEST(NumberTextOracle, ScientificFormMatchesPrintf)
{
  const std::vector<double> values = {0.0,  150.0,       -0.00125,    1e100,   1e-300,
                                      0.1,  1.0 / 3.0,   123456789.0, -2.5e-7, 6.02214076e23,
                                      0.35, 999999999.5, 1.5e308};
  const auto expected = PythonScientific(values);
  ASSERT_EQ(expected.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string written =
        NumberDataType<double>(values[i]).ToString(std::ios_base::scientific);
    EXPECT_EQ(written, expected[i]);
    // The text reads back to the same text, also with a three-digit exponent.
    NumberDataType<double> read;
    // Texts are compared rather than doubles, because a rounded text, such as one for 1.0 / 3.0,
    // need not read back to the double it came from.
    read.SetFromText(written);
    EXPECT_EQ(read.ToString(std::ios_base::scientific), written);
    // The last sign is the exponent's, even when the number itself is negative.
    const size_t sign = written.find_last_of("+-");
    // A sign and two digits are left: "e+02" is widened to "e+002" and must read as the same
    // value. Longer exponents, as for 1e100, skip this.
    if (written.size() - sign == 3) {
      NumberDataType<double> wide;
      wide.SetFromText(written.substr(0, sign + 1) + "0" + written.substr(sign + 1));
      EXPECT_EQ(wide.GetValue(), read.GetValue()) << written;
    }
  }
}

} // namespace
