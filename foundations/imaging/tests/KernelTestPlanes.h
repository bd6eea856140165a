#pragma once

// Planes for the kernel tests: samples in rows with padded strides, so that a kernel that
// ignores the stride or writes past a row shows up in the padding.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

namespace kerneltest {

template <class T>
class TestPlane
{
public:
  static constexpr uint8_t kPad = 0xA5;

  TestPlane(int32_t w, int32_t h, int32_t padSamples = 3)
      : w_(w), h_(h), stride_(static_cast<int32_t>((w + padSamples) * sizeof(T))),
        bytes_(static_cast<size_t>(stride_) * static_cast<size_t>(h > 0 ? h : 1) + 16, kPad)
  {
  }

  // Rows given as one list, row-major.
  TestPlane(int32_t w, int32_t h, std::initializer_list<T> samples, int32_t padSamples = 3)
      : TestPlane(w, h, padSamples)
  {
    auto it = samples.begin();
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        At(x, y) = *it++;
      }
    }
  }

  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  int32_t Stride() const { return stride_; }
  T* Data() { return reinterpret_cast<T*>(bytes_.data()); }
  const T* Data() const { return reinterpret_cast<const T*>(bytes_.data()); }

  T& At(int32_t x, int32_t y) { return Row(y)[x]; }
  T At(int32_t x, int32_t y) const { return Row(y)[x]; }
  T* Row(int32_t y)
  {
    return reinterpret_cast<T*>(bytes_.data() + static_cast<size_t>(stride_) * y);
  }
  const T* Row(int32_t y) const
  {
    return reinterpret_cast<const T*>(bytes_.data() + static_cast<size_t>(stride_) * y);
  }

  void Fill(T v)
  {
    for (int32_t y = 0; y < h_; ++y) {
      for (int32_t x = 0; x < w_; ++x) {
        At(x, y) = v;
      }
    }
  }

  template <class Rng>
  void Randomise(Rng& rng, int64_t lo, int64_t hi)
  {
    std::uniform_int_distribution<int64_t> d(lo, hi);
    for (int32_t y = 0; y < h_; ++y) {
      for (int32_t x = 0; x < w_; ++x) {
        At(x, y) = static_cast<T>(d(rng));
      }
    }
  }

  // Samples without padding, row after row.
  std::vector<T> Packed() const
  {
    std::vector<T> out;
    out.reserve(static_cast<size_t>(w_) * h_);
    for (int32_t y = 0; y < h_; ++y) {
      out.insert(out.end(), Row(y), Row(y) + w_);
    }
    return out;
  }

  // True when every byte between the rows and after the last row still holds the pad value.
  bool PaddingIntact() const
  {
    const size_t rowBytes = static_cast<size_t>(w_) * sizeof(T);
    for (int32_t y = 0; y < h_; ++y) {
      const uint8_t* row = bytes_.data() + static_cast<size_t>(stride_) * y;
      for (size_t i = rowBytes; i < static_cast<size_t>(stride_); ++i) {
        if (row[i] != kPad) {
          return false;
        }
      }
    }
    for (size_t i = static_cast<size_t>(stride_) * (h_ > 0 ? h_ : 1); i < bytes_.size(); ++i) {
      if (bytes_[i] != kPad) {
        return false;
      }
    }
    return true;
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
  int32_t w_;
  int32_t h_;
  int32_t stride_;
  std::vector<uint8_t> bytes_;
};

} // namespace kerneltest
