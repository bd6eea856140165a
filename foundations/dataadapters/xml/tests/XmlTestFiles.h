// What the XML adapter tests check their written files with.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "testing/RunProgram.h"

namespace velor::dataadapters::testing {

inline std::string Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// xmllint, which we did not write, must find the file well-formed.
inline bool XmllintAccepts(const std::string& path)
{
  return velor::testing::RunProgram({"xmllint", "--noout", path}).Succeeded();
}

} // namespace velor::dataadapters::testing
