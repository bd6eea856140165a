#pragma once

#include <map>
#include <string>

namespace velor::testing {

// The error lines of `dciodvfy -new` on a file, one a line; empty for a valid file. A tool that
// cannot be started fails the calling test.
std::string IodErrors(const std::string& file);

// pydicom's reading of a file's texts, for each keyword of `expected` (its values are not read):
// the decoded value (names in their "^" and "=" form, the values of a multi-valued element
// joined by "\"), "<absent>" when the file lacks it. Compare the result with `expected`.
std::map<std::string, std::string> PydicomTexts(const std::string& file,
                                                const std::map<std::string, std::string>& expected);

} // namespace velor::testing
