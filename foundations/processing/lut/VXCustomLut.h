#pragma once

#include <cstdint>

#include "foundations/processing/lut/VXLut.h"

// Base of the table generators: objects that create and fill a target table for an image. The
// generator's own table is not used by these operations.
class VXCustomLut : public VXLut
{
public:
  explicit VXCustomLut(int32_t type);
  ~VXCustomLut() override;

  virtual bool CreateTable(VXLut* target, const uint32_t* bits, const uint32_t* channels);
  virtual bool CreateTableForBuffer(VXLut* target, const VXBuffer2DInfo* buffer);
  virtual bool Compute(VXLut* target, const VXBuffer2DInfo* buffer);
  virtual uint32_t GetChannelCount(const VXBuffer2DInfo* buffer);

  int32_t GetType() const { return type_; }

protected:
  int32_t type_ = 0;
};
