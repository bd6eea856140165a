// Numeric attribute values. The text forms are non-virtual and take stream format flags; only
// doubles use them (integers are always decimal).
#pragma once

#include "foundations/datamodule/values/CoreDataType.h"

#include <cstdint>
#include <ios>
#include <string>
#include <type_traits>

namespace VemraDental::DataModule {

// The text of one number; defined for unsigned char, int, unsigned int and double.
std::string FormatNumber(unsigned char value, std::ios_base::fmtflags flags);
std::string FormatNumber(int32_t value, std::ios_base::fmtflags flags);
std::string FormatNumber(uint32_t value, std::ios_base::fmtflags flags);
std::string FormatNumber(double value, std::ios_base::fmtflags flags);

// Reads a number as the data model does: the longest decimal prefix for integers, "C" locale
// with ',' read as '.' for doubles; 0 when nothing parses.
unsigned char ParseNumber(const std::string& text, unsigned char*);
int32_t ParseNumber(const std::string& text, int32_t*);
uint32_t ParseNumber(const std::string& text, uint32_t*);
double ParseNumber(const std::string& text, double*);

template <typename T>
class NumberDataType : public CoreDataType<T>
{
  static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, int> ||
                    std::is_same_v<T, unsigned int> || std::is_same_v<T, double>,
                "numbers are bytes, 32-bit integers or doubles");

public:
  NumberDataType() = default;
  NumberDataType(const T& v) : CoreDataType<T>(v) {}

  // The virtual ToString()/ToDescription() stay the base's empty bodies on purpose.
  using CoreDataType<T>::ToString;
  using CoreDataType<T>::ToDescription;

  std::string ToString(std::ios_base::fmtflags flags) const
  {
    return FormatNumber(this->value_, flags);
  }
  std::string ToDescription(std::ios_base::fmtflags flags) const { return ToString(flags); }

  // Stores the number read from the text; never leaves the value null.
  NumberDataType& SetFromText(const std::string& text)
  {
    this->SetValue(ParseNumber(text, static_cast<T*>(nullptr)));
    return *this;
  }
};

} // namespace VemraDental::DataModule
