#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundations/processing/lut/VXCustomLut.h"

class BufferTools;
class VXBuffer2D;
class VXHistogram;

// Computed panoramic tone curve: measures a panoramic image and yields the three parameters
// a, b, c of the curve c x^a + (1 - c) x^b. The image is prepared, stretched to its percentile
// window and flattened into the output; the histogram of the output, reduced to 256 bins and
// median-filtered twice, goes to the peak model. The derived generators change how the image is
// prepared and which region is measured. The results belong to the caller; nothing is kept in
// process-wide storage.
class VXComputedPANOLut : public VXCustomLut
{
public:
  explicit VXComputedPANOLut(int32_t type);
  ~VXComputedPANOLut() override;

  bool CreateTableForBuffer(VXLut* target, const VXBuffer2DInfo* buffer) override;
  // Checks its tables against the buffer, then fails: the result of these generators is a, b, c.
  bool Compute(VXLut* target, const VXBuffer2DInfo* buffer) override;

  virtual uint32_t GetMargin();
  virtual uint32_t GetLimit();
  virtual bool GetOptionA();
  virtual bool GetOptionB();
  virtual bool GetOptionC();
  virtual bool Preprocess(BufferTools* tools, VXBuffer2D* input, VXBuffer2D* output);
  virtual bool PrepareWorkImage(BufferTools* tools, const VXBuffer2D* output, VXBuffer2D* work);
  virtual bool Flatten(BufferTools* tools, VXBuffer2D* work, VXBuffer2D* output, uint32_t channel,
                       uint32_t margin, float lowFraction, float highFraction, int32_t smallSize,
                       int32_t largeSize, int32_t smallSpread, int32_t largeSpread,
                       float smallFactor, float largeFactor);
  virtual bool ComputeRegionHistogram(BufferTools* tools, const VXBuffer2D* buffer,
                                      VXHistogram* histogram, uint32_t margin);
  // True when PrepareWorkImage only copies the output and Flatten only copies the work image
  // back: then the output is stretched in place, without the work image and its two copies.
  virtual bool FlattensByCopy();

  // a, b, c are written only on success; the output holds the prepared image afterwards.
  bool ComputeCurveParameters(BufferTools* tools, VXBuffer2D* input, float* a, float* b, float* c,
                              VXBuffer2D* output, const uint32_t* channel, const float* lowFraction,
                              const float* highFraction, const uint32_t* window,
                              const uint32_t* scale, const float* minimumAreaShare,
                              const float* minimumSpreadShare, const float* soloAreaShare);

  bool HasAuxiliaryTables() const;

protected:
  // Pixel copy between two buffers of the same description.
  static bool CopyBuffer(const VXBuffer2D* source, VXBuffer2D* destination);

private:
  std::array<std::unique_ptr<VXLut>, 3> auxiliary_;
};
