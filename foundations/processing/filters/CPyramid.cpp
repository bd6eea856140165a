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

// The rows of the half-width intermediate of one level, each made when first asked for: a
// ring of eight rows holds the seven that one output row of a column pass reads, so the
// intermediate is never held whole. A row asked for again after its slot was taken is made
// again, the same way.
class HalfRows
{
public:
  static constexpr int32_t kSlots = 8;

  bool Allocate(int32_t halfWidth)
  {
    halfWidth_ = halfWidth;
    std::fill(std::begin(held_), std::end(held_), -1);
    return rows_.Reserve(static_cast<size_t>(halfWidth) * kSlots * sizeof(float));
  }

  // Row r of the row-reduced source (source rows of width samples ReduceRow'd to halfWidth).
  const float* Reduced(const SourceRows& source, int32_t width, int32_t r, int32_t filterIndex)
  {
    float* row = Slot(r);
    if (held_[r % kSlots] != r) {
      ReduceRow(row, source(r), width, filterIndex);
      held_[r % kSlots] = r;
    }
    return row;
  }

  float* Slot(int32_t r)
  {
    return rows_.As<float>() + static_cast<size_t>(r % kSlots) * halfWidth_;
  }

private:
  ScratchBuffer rows_;
  int32_t halfWidth_ = 0;
  int32_t held_[kSlots] = {};
};

// ReduceRow along the columns, a whole row of outputs at a time: output row k of every column
// is the same expression of the same inputs as ReduceRow gives for that column (an index
// inside the plane mirrors to itself, so the mirrored rows serve every output row). The rows of
// the row pass are made as the outputs need them.
bool ReduceColumns(const SourceRows& source, int32_t sourceWidth, C2DArr<float>& out, int32_t width,
                   int32_t n, int32_t filterIndex)
{
  HalfRows rows;
  if (!rows.Allocate(width)) {
    return false;
  }
  const GeneratingKernel g = KernelOf(filterIndex);
  const int32_t m = (n + 1) / 2;
  const auto at = [&](int32_t i) {
    return rows.Reduced(source, sourceWidth, Mirror(i, n), filterIndex);
  };
  for (int32_t k = 0; k < m; ++k) {
    const int32_t c = 2 * k;
    // Made in increasing row order, so that the ring holds them all at once.
    const float* a3 = at(c - 3);
    const float* a2 = at(c - 2);
    const float* a1 = at(c - 1);
    const float* r0 = at(c);
    const float* b1 = at(c + 1);
    const float* b2 = at(c + 2);
    const float* b3 = at(c + 3);
    float* o = out.Row(k);
    for (int32_t x = 0; x < width; ++x) {
      o[x] =
          g.c0 * r0[x] + g.c1 * (a1[x] + b1[x]) + g.c2 * (a2[x] + b2[x]) + g.c3 * (a3[x] + b3[x]);
    }
  }
  return true;
}

// Row i of ExpandRow along the columns of in (n output rows), in the same expressions.
void ExpandColumnRow(const C2DArr<float>& in, float* o, int32_t width, int32_t n, int32_t i,
                     int32_t filterIndex)
{
  const GeneratingKernel g = KernelOf(filterIndex);
  const float e0 = 2.0f * g.c0;
  const float e1 = 2.0f * g.c1;
  const float e2 = 2.0f * g.c2;
  const float e3 = 2.0f * g.c3;
  if (n == 2) {
    std::copy_n(in.Row(0), width, o);
    return;
  }
  if (n == 3) {
    const float* i0 = in.Row(0);
    const float* i1 = in.Row(1);
    for (int32_t x = 0; x < width; ++x) {
      const float s = i0[x] + i1[x];
      if (i == 0) {
        o[x] = e2 * s + e0 * i0[x];
      } else if (i == 1) {
        o[x] = (e1 + e3) * s;
      } else {
        o[x] = e2 * s + e0 * i1[x];
      }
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
  const int32_t k = i / 2;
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

bool ReducePlane(const SourceRows& source, int32_t width, int32_t height, C2DArr<float>& out,
                 int32_t filterIndex)
{
  if (!source || width < 2 || height < 2 || out.Width() < (width + 1) / 2 ||
      out.Height() < (height + 1) / 2) {
    return false;
  }
  return ReduceColumns(source, width, out, (width + 1) / 2, height, filterIndex);
}

void ExpandedRow(const C2DArr<float>& child, int32_t width, int32_t height, int32_t y,
                 int32_t filterIndex, float* column, float* out)
{
  ExpandColumnRow(child, column, (width + 1) / 2, height, y, filterIndex);
  ExpandRow(out, column, width, filterIndex);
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
  if (w < 2 || h < 2 || !CreateChild()) {
    return false;
  }
  const int32_t hw = (w + 1) / 2;
  const int32_t hh = (h + 1) / 2;
  C2DArr<float>& child = *child_->GetData();
  const C2DArr<float>& plane = *data_;
  if (child.Width() < hw || child.Height() < hh ||
      !ReduceColumns([&plane](int32_t r) -> const float* { return plane.Row(r); }, w, child, hw, h,
                     filterIndex_)) {
    return false;
  }
  return AddExpandedChild(-1.0f);
}

bool CPyramid::AddExpandedChild(float sign)
{
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  if (!child_ || child_->GetData() == nullptr || w < 2 || h < 2) {
    return false;
  }
  const int32_t hw = (w + 1) / 2;
  const int32_t hh = (h + 1) / 2;
  const C2DArr<float>& child = *child_->GetData();
  if (child.Width() < hw || child.Height() < hh) {
    return false;
  }
  // One row of the column pass at a time, expanded along the row at once.
  CNumArr<float> column;
  CNumArr<float> scratch;
  if (!column.Allocate(static_cast<size_t>(hw)) || !scratch.Allocate(static_cast<size_t>(w))) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    ExpandedRow(child, w, h, y, filterIndex_, column.Data(), scratch.Data());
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
