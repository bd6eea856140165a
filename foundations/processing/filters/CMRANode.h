#pragma once

#include <cstdint>
#include <memory>

#include "foundations/processing/filters/C2DArr.h"
#include "foundations/processing/framework/ScratchBuffer.h"

class BufferTools;
class VXBuffer2D;

// One level of a multi-resolution analysis: a float plane, the finer level that made it and the
// next coarser level, which it owns.
class CMRANode
{
public:
  CMRANode();
  // A level under parent with the parent's filter index; with allocate, a plane of the parent's
  // half width x half height.
  CMRANode(CMRANode* parent, bool allocate);

  CMRANode(const CMRANode&) = delete;
  CMRANode& operator=(const CMRANode&) = delete;

  virtual bool LoadFromArray(const velor::processing::C2DArr<float>& array);
  // Each coefficient := table[sample] of a width x height array of 16-bit samples.
  virtual bool LoadFromTable(const velor::processing::C2DArr<uint16_t>& samples,
                             const float* table);
  virtual bool LoadFromSamples(const velor::processing::C2DArr<uint16_t>& samples);
  // Frees the plane and every coarser level.
  virtual void Clear();
  virtual bool Decompose() = 0;
  virtual bool Reconstruct() = 0;
  virtual bool ReservedOperationA();
  virtual bool ReservedOperationB();
  virtual ~CMRANode();
  virtual bool CopyFrom(const CMRANode& other);
  virtual int32_t GetHalfWidth() const;
  virtual int32_t GetHalfHeight() const;

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  bool AllocateData(int32_t width, int32_t height);
  // The one-channel buffer as floats; filterIndex picks the reduce and expand kernels.
  bool LoadBuffer(BufferTools* tools, const VXBuffer2D* buffer, int32_t filterIndex);
  // The plane to the nearest integer, clamped to the buffer's bit depth.
  bool StoreBuffer(BufferTools* tools, VXBuffer2D* buffer) const;

  CMRANode* GetParent() const { return parent_; }
  CMRANode* GetChild() const { return child_.get(); }
  velor::processing::C2DArr<float>* GetData() const { return data_.get(); }
  int32_t GetFilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int32_t index) { filterIndex_ = index; }

protected:
  // A float buffer view on the plane.
  bool WrapData(VXBuffer2D& wrapper) const;

  CMRANode* parent_ = nullptr;
  std::unique_ptr<CMRANode> child_;
  std::unique_ptr<velor::processing::C2DArr<float>> data_;
  int32_t filterIndex_ = 0;

private:
  // The plane's rows: every coefficient is written before it is read, so they come from the
  // thread's scratch cache uncleared.
  velor::processing::ScratchBuffer rows_;
};
