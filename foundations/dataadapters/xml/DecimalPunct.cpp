#include "foundations/dataadapters/xml/DecimalPunct.h"

#include <sstream>

namespace velor::dataadapters {

namespace {

using VemraDental::DataModule::DataAdapterModule::XmlCodecModule::ParserInternal::DecimalPunct;

// The stream's locale: the "C" locale with the chosen decimal point.
std::locale WithPoint(char point)
{
  return std::locale(std::locale::classic(), new DecimalPunct(point));
}

// Reads a number from the start of the text; the value keeps its default when none is there.
// Answers whether text is left after the number.
bool ReadNumber(const std::string& text, char point, double& value)
{
  std::istringstream stream(text);
  stream.imbue(WithPoint(point));
  double read = 0;
  stream >> read;
  if (stream.fail())
    return false;
  value = read;
  return !stream.eof();
}

} // namespace

double ParseDecimal(const std::string& text, double defaultValue)
{
  double value = defaultValue;
  if (ReadNumber(text, '.', value))
    ReadNumber(text, ',', value);
  return value;
}

std::string FormatDecimal(double value)
{
  std::ostringstream stream;
  stream.imbue(WithPoint('.'));
  stream << value;
  return stream.str();
}

} // namespace velor::dataadapters
