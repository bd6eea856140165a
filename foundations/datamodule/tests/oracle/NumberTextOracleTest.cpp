// Doubles written in scientific form, checked against Python's printf-style formatting.
#include "foundations/datamodule/values/NumberDataType.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace VemraDental::DataModule;

namespace {

std::vector<std::string> PythonScientific(const std::vector<double>& values)
{
  std::string command =
      std::string(VELOR_PYTHON) + " " + VELOR_TEST_DIR + "/oracle/format_doubles.py";
  for (double value : values) {
    char hex[64];
    std::snprintf(hex, sizeof(hex), " %a", value);
    command += hex;
  }
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0)
    text.append(buffer, n);
  std::istringstream input(text);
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
    read.SetFromText(written);
    EXPECT_EQ(read.ToString(std::ios_base::scientific), written);
    const size_t sign = written.find_last_of("+-");
    if (written.size() - sign == 3) {
      NumberDataType<double> wide;
      wide.SetFromText(written.substr(0, sign + 1) + "0" + written.substr(sign + 1));
      EXPECT_EQ(wide.GetValue(), read.GetValue()) << written;
    }
  }
}

} // namespace
