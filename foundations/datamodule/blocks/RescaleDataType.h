// The pixel value transformation: rescale intercept, slope and type.
#pragma once

#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"

#include <string>

namespace VemraDental::DataModule {

// Holds the linear step from stored pixel values to output units: output = slope * stored +
// intercept, so slope 2 and intercept -1000 turn 500 into 0. The two numbers decide whether the
// rescale is null or present, and the type goes along as a label for the result.
class RescaleDataType
{
public:
  RescaleDataType() = default;
  RescaleDataType(const RescaleDataType& other) { *this = other; }
  RescaleDataType& operator=(const RescaleDataType& other)
  {
    if (this == &other)
      return *this;
    Clear();
    Intercept = other.Intercept;
    Slope = other.Slope;
    RescaleType = other.RescaleType;
    return *this;
  }
  virtual ~RescaleDataType() { Clear(); }

  void Clear()
  {
    Intercept.Clear();
    Slope.Clear();
    RescaleType.Clear();
  }
  // One missing number is enough.
  bool IsNull() const { return Intercept.IsNull() || Slope.IsNull(); }
  // Asks for both numbers but not for RescaleType, which may be absent.
  bool IsPresent() const { return Intercept.IsPresent() && Slope.IsPresent(); }
  // Leaves the present state of RescaleType as it was.
  void SetPresent(bool b)
  {
    Intercept.SetPresent(b);
    Slope.SetPresent(b);
  }
  std::string ToString(const std::string& separator) const
  {
    // The order is intercept, slope, type; there is no null check, so both separators appear even
    // when a part is unset.
    return Intercept.ToString(std::ios_base::scientific) + separator +
           Slope.ToString(std::ios_base::scientific) + separator + RescaleType.ToString();
  }

  NumberDataType<double> Intercept;
  NumberDataType<double> Slope;
  CodedStringDataType<ModalityLUTType::Enum> RescaleType;
};

} // namespace VemraDental::DataModule
