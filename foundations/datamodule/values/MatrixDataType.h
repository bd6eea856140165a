// Matrices of numbers held as their DICOM values in order; rows and columns travel with them.
#pragma once

#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

#include <cstdint>

namespace VemraDental::DataModule {

// R and C give only the starting shape; the elements are doubles whatever T is.
template <typename T, uint32_t R, uint32_t C>
class MatrixDataType : public MultiCodedStringDataType<NumberDataType<double>, unsigned int>
{
public:
  using Base = CoreMultiDataType<NumberDataType<double>, unsigned int>;

  MatrixDataType() = default;
  MatrixDataType(const MatrixDataType& other) = default;

  virtual MatrixDataType& operator=(const MatrixDataType& other)
  {
    // Replaces the elements but keeps this matrix's own present flag, as the base assignment does.
    Base::operator=(other);
    rows_ = other.rows_;
    columns_ = other.columns_;
    return *this;
  }
  // Takes values without a shape, so rows and columns stay as they were; the number of values is
  // not compared with them.
  virtual MatrixDataType& Assign(const Base& values)
  {
    Base::operator=(values);
    return *this;
  }

  uint32_t GetRows() const { return rows_; }
  uint32_t GetColumns() const { return columns_; }

private:
  uint32_t rows_ = R;
  uint32_t columns_ = C;
};

} // namespace VemraDental::DataModule
