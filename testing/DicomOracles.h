#pragma once

#include <map>
#include <set>
#include <string>

namespace velor::testing {

// The error lines of `dciodvfy -new` on a file, one a line; empty for a valid file. A tool that
// cannot be started fails the calling test.
std::string IodErrors(const std::string& file);

// The same, less the one error dciodvfy makes by counting bytes where DICOM counts characters:
// for each keyword in countedInCharacters (an attribute of SH, LO, ST, LT or PN whose value
// the caller knows to hold at most its maximum in characters), the line "Error - </Keyword(...)[1]>
// - Value invalid for this VR [..] = <...> - Length invalid for this VR = <bytes> - expected <=
// max" is left out. Every other error of those attributes stays.
std::string IodErrors(const std::string& file, const std::set<std::string>& countedInCharacters);

// pydicom's reading of a file's texts, for each keyword of `expected` (its values are not read):
// the decoded value (names in their "^" and "=" form, the values of a multi-valued element
// joined by "\"), "<absent>" when the file lacks it. Compare the result with `expected`.
std::map<std::string, std::string> PydicomTexts(const std::string& file,
                                                const std::map<std::string, std::string>& expected);

} // namespace velor::testing
