// Yes/no attributes written in one of three text styles, the style taken from the text read.
#pragma once

#include "foundations/datamodule/values/CodedStringDataType.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

class BooleanDataType : public CodedStringDataType<bool>
{
public:
  // Styles: 0 "YES"/"NO", 1 "01"/"00", anything else "TRUE"/"FALSE".
  static int32_t DetectStyle(const std::string& text);
  static std::string TrueText(int32_t style);
  static std::string FalseText(int32_t style);

  explicit BooleanDataType(const int& style = 2) : style_(style) {}
  BooleanDataType(bool v, const int& style) : CodedStringDataType<bool>(v), style_(style) {}
  explicit BooleanDataType(const std::string& text);
  explicit BooleanDataType(const char* text) : BooleanDataType(std::string(text)) {}
  BooleanDataType(const BooleanDataType& other) = default;
  BooleanDataType& operator=(const BooleanDataType& other);

  std::string ToString() const override;
  std::string ToDescription() const override;
  BooleanDataType& FromString(const std::string& text) override;

  int32_t GetStyle() const { return style_; }

private:
  int32_t style_;
};

} // namespace VemraDental::DataModule
