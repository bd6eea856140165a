/*
 * Reads and writes a yes/no value in one of three spellings. The text constructor picks the style
 * first, and FromString and ToString then both work from that stored style.
 */
#include "foundations/datamodule/values/BooleanDataType.h"

#include "foundations/core/StringUtils.h"

using namespace velor::core;

namespace VemraDental::DataModule {

int32_t BooleanDataType::DetectStyle(const std::string& text)
{
  const std::string upper = StringToUpper(text);
  if (upper == "YES" || upper == "NO")
    return 0;
  if (upper == "01" || upper == "00")
    return 1;
  return 2;
}

std::string BooleanDataType::TrueText(int32_t style)
{
  switch (style) {
  case 0:
    return "YES";
  case 1:
    return "01";
  default:
    return "TRUE";
  }
}

std::string BooleanDataType::FalseText(int32_t style)
{
  switch (style) {
  case 0:
    return "NO";
  case 1:
    return "00";
  default:
    return "FALSE";
  }
}

BooleanDataType::BooleanDataType(const std::string& text) : style_(DetectStyle(text))
{
  // Needs style_ already set, because the text is compared with that style's true word.
  FromString(text);
}

BooleanDataType& BooleanDataType::operator=(const BooleanDataType& other)
{
  CodedStringDataType<bool>::operator=(other);
  style_ = other.style_;
  return *this;
}

std::string BooleanDataType::ToString() const
{
  return value_ ? TrueText(style_) : FalseText(style_);
}

std::string BooleanDataType::ToDescription() const
{
  return "'" + ToString() + "' (" + (value_ ? "True" : "False") + ")";
}

// The raw code text is left as it was.
BooleanDataType& BooleanDataType::FromString(const std::string& text)
{
  // Any text but the style's true word gives false, not null: "no" in style 0 and "abc" in style 2
  // both do. The style is not detected again here.
  value_ = StringToUpper(text) == TrueText(style_);
  null_ = false;
  return *this;
}

} // namespace VemraDental::DataModule
