#pragma once

#include <string>

namespace velor::processing {

// Writes the text to the file (created or replaced); true when every byte was written.
bool WriteTextFile(const std::string& path, const std::string& content);

} // namespace velor::processing
