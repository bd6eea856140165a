#pragma once

#include <cstdint>

#include "foundations/imaging/VXImage.h"

class BufferTools;

// A per-channel look-up table from 8..16 input bits to 8..16 output bits. The table is a one-row
// image of 2^inBits entries, one plane per channel, whose bits are the output bits; every stored
// entry is clamped to the output range. Entries cross the interface as signed 32-bit values.
class VXLut
{
public:
  // A curve sampled at normalised positions x in [0, 1]; FillCurve scales its answer into the
  // table's output range. Fillers live on the caller's stack and are never deleted through this
  // interface.
  class Filler
  {
  public:
    virtual float Evaluate(const float* x) = 0;

  protected:
    ~Filler() = default;
  };

  VXLut();
  virtual ~VXLut();

  VXLut(const VXLut&) = delete;
  VXLut& operator=(const VXLut&) = delete;

  bool Release();
  bool Create(uint32_t inBits, uint32_t outBits, uint32_t channels, bool identity);
  bool CreateSquare(uint32_t bits, uint32_t channels, bool identity);
  bool CreateLike(const VXLut& other, bool identity);
  bool CreateForBuffer(const VXBuffer2DInfo& buffer, bool identity);

  bool IsValid() const;
  // log2 of the entry count; 0 for a table that is not valid.
  uint32_t InputBits() const;
  uint32_t OutputBits() const { return table_.GetBits(); }
  uint32_t Channels() const { return table_.GetChannels(); }
  uint32_t Entries() const;

  bool GetEntries(uint32_t start, int32_t* values, uint32_t count, uint32_t channel) const;
  bool SetEntries(uint32_t start, const int32_t* values, uint32_t count, uint32_t channel);
  bool GetEntry(uint32_t index, int32_t* value, uint32_t channel) const;
  bool SetEntry(uint32_t index, const int32_t* value, uint32_t channel);

  bool FillConstant(uint32_t start, uint32_t count, const int32_t* value, uint32_t channel);
  // The line from y0 at start reaches y1 one entry past the last one written.
  bool FillLinear(uint32_t start, uint32_t count, const int32_t* y0, const int32_t* y1,
                  uint32_t channel);
  // y0 before x0, the line over count entries, y1 after it.
  bool FillSegment(uint32_t x0, uint32_t count, const int32_t* y0, const int32_t* y1,
                   uint32_t channel);
  bool FillRamp(uint32_t channel);
  bool FillInverseRamp(uint32_t channel);
  bool SetIdentity();
  bool SetInverse();
  bool Clear();

  // this := b after a; a may be this table, b may not.
  bool Compose(const VXLut* a, const VXLut* b);

  bool FillCurve(uint32_t start, uint32_t count, const int32_t* y0, const int32_t* y1,
                 Filler& filler, uint32_t channel);
  bool FillCurveFullRange(uint32_t start, uint32_t count, Filler& filler, uint32_t channel);
  bool FillCurveAll(Filler& filler, uint32_t channel);

  bool FillBrightnessContrastGamma(int8_t brightness, int8_t contrast, int8_t gamma,
                                   uint32_t channel);
  // Remaps the channel onto the input window lo..hi.
  bool ApplyWindow(uint32_t lo, uint32_t hi, uint32_t channel);

  bool CopyTo(VXLut& destination) const;

  const VXImage& GetTable() const { return table_; }
  VXImage& GetTable() { return table_; }

protected:
  VXImage table_;
};

namespace velor::processing {

// Copies one channel of a table into one channel of another (planes of equal bits).
bool CopyTableChannel(const VXLut* source, uint32_t sourceChannel, VXLut* destination,
                      uint32_t destinationChannel);

// Maps every sample of the source's width x height region through the table into the
// destination. Source and destination may be the same buffer.
bool ApplyLut(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
              const VXLut* lut);

// The single table that maps a sample as ApplyLut through first into an image of
// intermediateBits and then ApplyLut of that image through second into one of outputBits would:
// every shift, confinement to a table and narrowing to a container of the two passes is kept.
// Only single-channel tables; composed takes first's input bits and outputBits.
bool ComposeThroughImage(const VXLut& first, uint32_t intermediateBits, const VXLut& second,
                         uint32_t outputBits, VXLut& composed);

// Mirrors every source plane into the destination plane of the same index. Axis codes: 0 copy,
// 1 left-right, 2 top-bottom, 3 both.
bool MirrorBuffer(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
                  int32_t axis);
bool MirrorBufferLeftRight(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination);

} // namespace velor::processing
