#pragma once

#include <string>

// Writes the text to the file (created or replaced); true when every byte was written.
bool WriteTextFile(const std::string& path, const std::string& content);
