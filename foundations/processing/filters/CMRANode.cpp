/*
 * Holds the storage and conversions shared by the levels of a multi-resolution pyramid; splitting
 * and rebuilding are left to derived classes. Every load first drops the old plane and the coarser
 * levels, then AllocateData builds a new plane whose samples lie in rows_ while data_ holds the
 * row pointers into them. Integer buffers are read and written through a temporary view from
 * WrapData, so the conversions work directly on the plane.
 */
#include "foundations/processing/filters/CMRANode.h"

#include <new>

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/processing/framework/FilterBufferOperations.h"

using namespace velor::processing;

CMRANode::CMRANode() = default;

CMRANode::CMRANode(CMRANode* parent, bool allocate)
    : parent_(parent), filterIndex_(parent != nullptr ? parent->filterIndex_ : 0)
{
  // A failed allocation is not reported here: data_ stays null, which CPyramid::CreateChild
  // checks. A 5 x 4 parent gives a 3 x 2 plane.
  if (allocate && parent != nullptr) {
    AllocateData(parent->GetHalfWidth(), parent->GetHalfHeight());
  }
}

CMRANode::~CMRANode() = default;

bool CMRANode::LoadFromArray(const C2DArr<float>& array)
{
  Clear();
  return AllocateData(array.Width(), array.Height()) && data_->CopyFrom(array);
}

bool CMRANode::LoadFromTable(const C2DArr<uint16_t>& samples, const float* table)
{
  Clear();
  if (table == nullptr || !AllocateData(samples.Width(), samples.Height())) {
    return false;
  }
  for (int32_t y = 0; y < samples.Height(); ++y) {
    for (int32_t x = 0; x < samples.Width(); ++x) {
      // The sample is used as the index unchecked, so table needs an entry for each value that
      // occurs, up to 65536.
      data_->Row(y)[x] = table[samples.Row(y)[x]];
    }
  }
  return true;
}

bool CMRANode::LoadFromSamples(const C2DArr<uint16_t>& samples)
{
  Clear();
  if (!AllocateData(samples.Width(), samples.Height())) {
    return false;
  }
  for (int32_t y = 0; y < samples.Height(); ++y) {
    for (int32_t x = 0; x < samples.Width(); ++x) {
      data_->Row(y)[x] = static_cast<float>(samples.Row(y)[x]);
    }
  }
  return true;
}

void CMRANode::Clear()
{
  data_.reset();
  child_.reset();
  rows_.Reserve(0);
  parent_ = nullptr;
}

bool CMRANode::ReservedOperationA()
{
  return true;
}

bool CMRANode::ReservedOperationB()
{
  return true;
}

bool CMRANode::CopyFrom(const CMRANode&)
{
  return false;
}

int32_t CMRANode::GetHalfWidth() const
{
  // Rounds up so that an odd last column keeps a coarse sample: 5 gives 3, 4 gives 2.
  return (GetWidth() + 1) / 2;
}

int32_t CMRANode::GetHalfHeight() const
{
  return (GetHeight() + 1) / 2;
}

int32_t CMRANode::GetWidth() const
{
  return data_ ? data_->Width() : 0;
}

int32_t CMRANode::GetHeight() const
{
  return data_ ? data_->Height() : 0;
}

bool CMRANode::AllocateData(int32_t width, int32_t height)
{
  // The row pointers go first, because they point into rows_, which is about to be reserved anew.
  data_.reset();
  std::unique_ptr<C2DArr<float>> fresh(new (std::nothrow) C2DArr<float>());
  if (!fresh || width <= 0 || height <= 0 ||
      !rows_.Reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(float)) ||
      !fresh->Allocate(width, height, 1, rows_.As<float>())) {
    return false;
  }
  data_ = std::move(fresh);
  return true;
}

bool CMRANode::WrapData(VXBuffer2D& wrapper) const
{
  if (!data_ || !data_->IsAllocated()) {
    return false;
  }
  // The row spacing is measured from the pointers, so 100 columns give 400 bytes; a single row has
  // no second pointer and takes 0.
  const int32_t stride =
      data_->Height() > 1 ? static_cast<int32_t>(reinterpret_cast<const uint8_t*>(data_->Row(1)) -
                                                 reinterpret_cast<const uint8_t*>(data_->Row(0)))
                          : 0;
  wrapper = VXBuffer2DInfo(data_->Width(), data_->Height(), 1, 32, true);
  wrapper.SetStride(stride);
  return wrapper.SetPlane(data_->Row(0), 0);
}

bool CMRANode::LoadBuffer(BufferTools* tools, const VXBuffer2D* buffer, int32_t filterIndex)
{
  Clear();
  filterIndex_ = filterIndex;
  if (buffer == nullptr || !buffer->IsValid() || buffer->GetChannels() != 1) {
    return false;
  }
  if (!AllocateData(buffer->GetWidth(), buffer->GetHeight())) {
    Clear();
    return false;
  }
  VXBuffer2D wrapper;
  return WrapData(wrapper) && ConvertIntegerToFloat(tools, buffer, &wrapper);
}

bool CMRANode::StoreBuffer(BufferTools* tools, VXBuffer2D* buffer) const
{
  if (buffer == nullptr) {
    return false;
  }
  VXBuffer2D wrapper;
  return WrapData(wrapper) && ConvertFloatToInteger(tools, &wrapper, buffer, true);
}
