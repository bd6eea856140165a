#include "foundations/processing/filters/CPyramid.h"

#include <algorithm>
#include <new>

#include "foundations/processing/filters/CArr.h"
#include "foundations/processing/framework/ScratchBuffer.h"

using namespace velor::processing;

namespace {

struct GeneratingKernel
{
  float c0, c1, c2, c3;
};

// (a, 1/4, 1/4 - a/2, 0) for a = 0.4, 0.375, 0.6.
GeneratingKernel KernelOf(int32_t filterIndex)
{
  switch (filterIndex) {
  case 1:
    return {0.375f, 0.25f, 0.0625f, 0.0f};
  case 2:
    return {0.6f, 0.25f, -0.05f, 0.0f};
  default:
    return {0.4f, 0.25f, 0.05f, 0.0f};
  }
}

// Index i of a row of n, mirrored about both ends without repeating the end sample.
inline int32_t Mirror(int32_t i, int32_t n)
{
  if (n == 1) {
    return 0;
  }
  const int32_t period = 2 * n - 2;
  i %= period;
  if (i < 0) {
    i += period;
  }
  return i < n ? i : period - i;
}

inline float ReduceAt(const float* in, int32_t n, int32_t k, const GeneratingKernel& g, bool edge)
{
  const int32_t c = 2 * k;
  auto at = [&](int32_t i) { return edge ? in[Mirror(i, n)] : in[i]; };
  return g.c0 * at(c) + g.c1 * (at(c - 1) + at(c + 1)) + g.c2 * (at(c - 2) + at(c + 2)) +
         g.c3 * (at(c - 3) + at(c + 3));
}

// The half-width intermediate of one level and the scratch of its row passes. Every sample of
// the intermediate is written before it is read: its rows come from the thread's scratch cache.
struct PassBuffers
{
  ScratchBuffer rows;
  C2DArr<float> half;
  CNumArr<float> scratch;

  bool Allocate(int32_t w, int32_t h)
  {
    const auto hw = static_cast<size_t>((w + 1) / 2);
    return rows.Reserve(hw * static_cast<size_t>(h) * sizeof(float)) &&
           half.Allocate((w + 1) / 2, h, 1, rows.As<float>()) &&
           scratch.Allocate(2 * static_cast<size_t>(std::max(w, h)));
  }
};

// ReduceRow along the columns, a whole row of outputs at a time: output row k of every column
// is the same expression of the same inputs as ReduceRow gives for that column (an index
// inside the plane mirrors to itself, so the mirrored rows serve every output row).
void ReduceColumns(const C2DArr<float>& in, C2DArr<float>& out, int32_t width, int32_t n,
                   int32_t filterIndex)
{
  const GeneratingKernel g = KernelOf(filterIndex);
  const int32_t m = (n + 1) / 2;
  for (int32_t k = 0; k < m; ++k) {
    const int32_t c = 2 * k;
    const float* r0 = in.Row(Mirror(c, n));
    const float* a1 = in.Row(Mirror(c - 1, n));
    const float* b1 = in.Row(Mirror(c + 1, n));
    const float* a2 = in.Row(Mirror(c - 2, n));
    const float* b2 = in.Row(Mirror(c + 2, n));
    const float* a3 = in.Row(Mirror(c - 3, n));
    const float* b3 = in.Row(Mirror(c + 3, n));
    float* o = out.Row(k);
    for (int32_t x = 0; x < width; ++x) {
      o[x] =
          g.c0 * r0[x] + g.c1 * (a1[x] + b1[x]) + g.c2 * (a2[x] + b2[x]) + g.c3 * (a3[x] + b3[x]);
    }
  }
}

// ExpandRow along the columns, a whole row of outputs at a time, in the same expressions.
void ExpandColumns(const C2DArr<float>& in, C2DArr<float>& out, int32_t width, int32_t n,
                   int32_t filterIndex)
{
  const GeneratingKernel g = KernelOf(filterIndex);
  const float e0 = 2.0f * g.c0;
  const float e1 = 2.0f * g.c1;
  const float e2 = 2.0f * g.c2;
  const float e3 = 2.0f * g.c3;
  if (n == 2) {
    std::copy_n(in.Row(0), width, out.Row(0));
    std::copy_n(in.Row(0), width, out.Row(1));
    return;
  }
  if (n == 3) {
    const float* i0 = in.Row(0);
    const float* i1 = in.Row(1);
    float* o0 = out.Row(0);
    float* o1 = out.Row(1);
    float* o2 = out.Row(2);
    for (int32_t x = 0; x < width; ++x) {
      const float s = i0[x] + i1[x];
      o0[x] = e2 * s + e0 * i0[x];
      o1[x] = (e1 + e3) * s;
      o2[x] = e2 * s + e0 * i1[x];
    }
    return;
  }
  const int32_t m = (n + 1) / 2;
  // The input row ExpandRow reads for index k, past either end as well.
  auto at = [&](int32_t k) {
    if (k < 0) {
      return in.Row(1);
    }
    if (k < m) {
      return in.Row(k);
    }
    if (n % 2 == 1) {
      return in.Row(m - 2);
    }
    return k == m ? in.Row(m - 1) : in.Row(m - 2);
  };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = i / 2;
    float* o = out.Row(i);
    if (i % 2 == 0) {
      const float* p0 = at(k);
      const float* pm = at(k - 1);
      const float* pp = at(k + 1);
      for (int32_t x = 0; x < width; ++x) {
        o[x] = e0 * p0[x] + e2 * (pm[x] + pp[x]);
      }
    } else {
      const float* p0 = at(k);
      const float* p1 = at(k + 1);
      const float* pm = at(k - 1);
      const float* p2 = at(k + 2);
      for (int32_t x = 0; x < width; ++x) {
        o[x] = e1 * (p0[x] + p1[x]) + e3 * (pm[x] + p2[x]);
      }
    }
  }
}

} // namespace

namespace velor::processing {

void ReduceRow(float* out, const float* in, int32_t n, int32_t filterIndex)
{
  const GeneratingKernel g = KernelOf(filterIndex);
  const int32_t m = (n + 1) / 2;
  for (int32_t k = 0; k < m; ++k) {
    // Inputs from 2k - 3 to 2k + 3 inside the row read it directly.
    const bool edge = n <= 5 || 2 * k - 3 < 0 || 2 * k + 3 > n - 1;
    out[k] = ReduceAt(in, n, k, g, edge);
  }
}

void ExpandRow(float* out, const float* in, int32_t n, int32_t filterIndex)
{
  const GeneratingKernel g = KernelOf(filterIndex);
  const float e0 = 2.0f * g.c0;
  const float e1 = 2.0f * g.c1;
  const float e2 = 2.0f * g.c2;
  const float e3 = 2.0f * g.c3;
  if (n == 2) {
    out[0] = in[0];
    out[1] = in[0];
    return;
  }
  if (n == 3) {
    const float s = in[0] + in[1];
    out[0] = e2 * s + e0 * in[0];
    out[1] = (e1 + e3) * s;
    out[2] = e2 * s + e0 * in[1];
    return;
  }
  const int32_t m = (n + 1) / 2;
  // The inputs past either end as the expand rule extends them.
  auto at = [&](int32_t k) {
    if (k < 0) {
      return in[1];
    }
    if (k < m) {
      return in[k];
    }
    if (n % 2 == 1) {
      return in[m - 2];
    }
    return k == m ? in[m - 1] : in[m - 2];
  };
  const auto one = [&](int32_t i) {
    const int32_t k = i / 2;
    if (i % 2 == 0) {
      out[i] = e0 * at(k) + e2 * (at(k - 1) + at(k + 1));
    } else {
      out[i] = e1 * (at(k) + at(k + 1)) + e3 * (at(k - 1) + at(k + 2));
    }
  };
  // Inputs k - 1 to k + 2 inside the row for k = 1 .. m - 3: outputs 2 .. 2m - 5 read it
  // directly, in the same expressions.
  const int32_t lastK = m - 3;
  int32_t i = 0;
  for (; i < std::min(2, n); ++i) {
    one(i);
  }
  if (lastK >= 1) {
    for (int32_t k = 1; k <= lastK; ++k) {
      out[2 * k] = e0 * in[k] + e2 * (in[k - 1] + in[k + 1]);
      out[2 * k + 1] = e1 * (in[k] + in[k + 1]) + e3 * (in[k - 1] + in[k + 2]);
    }
    i = 2 * lastK + 2;
  }
  for (; i < n; ++i) {
    one(i);
  }
}

} // namespace velor::processing

CPyramid::CPyramid() = default;

CPyramid::CPyramid(CMRANode* parent, bool allocate) : CMRANode(parent, allocate)
{
}

CPyramid::~CPyramid() = default;

bool CPyramid::CreateChild()
{
  child_.reset();
  std::unique_ptr<CPyramid> child(new (std::nothrow) CPyramid(this, true));
  if (!child || child->GetData() == nullptr) {
    return false;
  }
  child_ = std::move(child);
  return true;
}

bool CPyramid::Decompose()
{
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  if (w < 2 || h < 2) {
    return false;
  }
  PassBuffers buffers;
  if (!buffers.Allocate(w, h) || !CreateChild()) {
    return false;
  }
  C2DArr<float>& t = buffers.half;
  const int32_t hw = (w + 1) / 2;
  const int32_t hh = (h + 1) / 2;
  for (int32_t y = 0; y < h; ++y) {
    ReduceRow(t.Row(y), data_->Row(y), w, filterIndex_);
  }
  C2DArr<float>& child = *child_->GetData();
  if (child.Width() < hw || child.Height() < hh) {
    return false;
  }
  ReduceColumns(t, child, hw, h, filterIndex_);
  return AddExpandedChild(-1.0f);
}

bool CPyramid::AddExpandedChild(float sign)
{
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  if (!child_ || child_->GetData() == nullptr || w < 2 || h < 2) {
    return false;
  }
  PassBuffers buffers;
  if (!buffers.Allocate(w, h)) {
    return false;
  }
  C2DArr<float>& t = buffers.half;
  CNumArr<float>& scratch = buffers.scratch;
  const int32_t hw = (w + 1) / 2;
  const int32_t hh = (h + 1) / 2;
  const C2DArr<float>& child = *child_->GetData();
  if (child.Width() < hw || child.Height() < hh) {
    return false;
  }
  ExpandColumns(child, t, hw, h, filterIndex_);
  for (int32_t y = 0; y < h; ++y) {
    ExpandRow(scratch.Data(), t.Row(y), w, filterIndex_);
    float* row = data_->Row(y);
    for (int32_t x = 0; x < w; ++x) {
      row[x] = sign > 0.0f ? row[x] + scratch[static_cast<size_t>(x)]
                           : row[x] - scratch[static_cast<size_t>(x)];
    }
  }
  return true;
}

bool CPyramid::Reconstruct()
{
  if (!AddExpandedChild(1.0f)) {
    return false;
  }
  child_.reset();
  return true;
}

bool CPyramid::CopyFrom(const CMRANode& other)
{
  const C2DArr<float>* source = other.GetData();
  if (source == nullptr) {
    return true;
  }
  if (!AllocateData(source->Width(), source->Height()) || !data_->CopyFrom(*source)) {
    Clear();
    return false;
  }
  filterIndex_ = other.GetFilterIndex();
  child_.reset();
  if (other.GetChild() != nullptr) {
    std::unique_ptr<CPyramid> child(new (std::nothrow) CPyramid());
    if (!child || !child->CopyFrom(*other.GetChild())) {
      Clear();
      return false;
    }
    child->parent_ = this;
    child_ = std::move(child);
  }
  return true;
}

CPyramidEx::CPyramidEx() = default;

CPyramidEx::~CPyramidEx() = default;
