// The text conversions of the adapters that store the system code page (the xBase table).
#pragma once

#include <string>

namespace VemraDental::DataModule::DataAdapterModule {
// Both answer false, with `out` emptied, when the text cannot be converted: a failure message must
// never be taken for the converted text.
bool ConvertSystemToUtf8(const std::string& text, std::string& out);
bool ConvertUtf8ToSystem(const std::string& text, std::string& out);
} // namespace VemraDental::DataModule::DataAdapterModule
