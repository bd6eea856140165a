/*
 * Converts text between the system character set and UTF-8, with both directions going through one
 * helper.
 */
#include "foundations/adapterbase/framework/DataAdapterTextConversion.h"

#include "foundations/core/EncodedString.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule {
namespace {
bool Convert(const std::string& text, const std::string& from, const std::string& to,
             std::string& out)
{
  // The result is built in a local, so `out` is untouched until the outcome is known and may be
  // the same string as `text`.
  std::string converted;
  if (!ConvertEncoding(text, from, converted, to)) {
    out.clear();
    return false;
  }
  out = std::move(converted);
  return true;
}
} // namespace

bool ConvertSystemToUtf8(const std::string& text, std::string& out)
{
  return Convert(text, GetSystemCharsetName(), "UTF-8", out);
}

bool ConvertUtf8ToSystem(const std::string& text, std::string& out)
{
  return Convert(text, "UTF-8", GetSystemCharsetName(), out);
}
} // namespace VemraDental::DataModule::DataAdapterModule
