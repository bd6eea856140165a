#pragma once

#include <cstdint>
#include <memory>

// Running median over one line of unsigned samples (1, 2 or 4 bytes each), in place. The first
// and last window/2 samples keep their values.
class MedianFilterBuffer1D
{
public:
  MedianFilterBuffer1D(void* line, int32_t count, int32_t sampleSize, int32_t window);
  virtual ~MedianFilterBuffer1D();

  MedianFilterBuffer1D(const MedianFilterBuffer1D&) = delete;
  MedianFilterBuffer1D& operator=(const MedianFilterBuffer1D&) = delete;

  // Needs a line, an odd window and a supported sample size; only once.
  virtual bool Prepare();
  virtual void Release();
  virtual double ReservedOperation(double a, double b);
  virtual bool Apply();

private:
  template <class T>
  void Filter();

  int32_t count_ = 0;
  int32_t sampleSize_ = 0;
  int32_t window_ = 0;
  void* line_ = nullptr;
  bool prepared_ = false;
  std::unique_ptr<uint8_t[]> result_;
  std::unique_ptr<uint8_t[]> windowBuffer_;
};
