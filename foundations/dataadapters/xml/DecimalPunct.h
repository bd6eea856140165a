#pragma once

#include <locale>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule::ParserInternal {

// Numeric punctuation with a decimal point chosen at construction and no digit grouping, for the
// streams that read and write the implant library's decimals.
class DecimalPunct : public std::numpunct<char>
{
public:
  explicit DecimalPunct(char point) : point_(point) {}

protected:
  char do_decimal_point() const override { return point_; }

private:
  char point_;
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule::ParserInternal

namespace velor::dataadapters {

// A decimal from the start of the text with '.' as decimal point; when text is left after it,
// the whole text again with ',' as decimal point, the first result serving as the default. So
// "12.5" and "12,5" both give 12.5, "1.5mm" gives 1 and a text without a number the default.
double ParseDecimal(const std::string& text, double defaultValue);
// The value with '.' as decimal point in the stream's default form (six significant digits,
// fixed or scientific whichever is shorter, as printf's "%g").
std::string FormatDecimal(double value);

} // namespace velor::dataadapters
