#pragma once

#include <cstdint>

// Per-sample converters between unsigned 8-, 16- and 32-bit samples. The source sample is read
// as an unsigned value, computed on 32 bits and cut to the destination width: nothing is
// clamped.
template <class S, class D>
class ConvertorTemplate
{
public:
  virtual ~ConvertorTemplate() = default;

  virtual D Convert(const S* source) = 0;
  virtual void Convert1(const S* source, D* destination) { destination[0] = Convert(source); }
  virtual void Convert2(const S* source, D* destination)
  {
    destination[0] = Convert(source);
    destination[1] = Convert(source + 1);
  }
  virtual void Convert4(const S* source, D* destination)
  {
    Convert2(source, destination);
    Convert2(source + 2, destination + 2);
  }
  virtual void Convert8(const S* source, D* destination)
  {
    Convert4(source, destination);
    Convert4(source + 4, destination + 4);
  }
  // Eight samples per step, then four, two and one as the count's low bits say.
  virtual bool ConvertRun(const S* source, D* destination, uint32_t count)
  {
    if (source == nullptr || destination == nullptr) {
      return false;
    }
    for (uint32_t i = count / 8; i > 0; --i) {
      Convert8(source, destination);
      source += 8;
      destination += 8;
    }
    if (count & 4) {
      Convert4(source, destination);
      source += 4;
      destination += 4;
    }
    if (count & 2) {
      Convert2(source, destination);
      source += 2;
      destination += 2;
    }
    if (count & 1) {
      Convert1(source, destination);
    }
    return true;
  }
};

// The value itself; a narrower destination keeps the low bits.
template <class S, class D>
class CastTemplate : public ConvertorTemplate<S, D>
{
public:
  D Convert(const S* source) override { return static_cast<D>(static_cast<uint32_t>(*source)); }
};

template <class S, class D>
class LeftShifterTemplate : public ConvertorTemplate<S, D>
{
public:
  explicit LeftShifterTemplate(int32_t count) : count_(count) {}
  D Convert(const S* source) override
  {
    return static_cast<D>(static_cast<uint32_t>(*source) << (count_ & 31));
  }

private:
  int32_t count_;
};

// Logical shift to the right.
template <class S, class D>
class RightShifterTemplate : public ConvertorTemplate<S, D>
{
public:
  explicit RightShifterTemplate(int32_t count) : count_(count) {}
  D Convert(const S* source) override
  {
    return static_cast<D>(static_cast<uint32_t>(*source) >> (count_ & 31));
  }

private:
  int32_t count_;
};

// Exclusive-or with a mask, e.g. 2^(bits - 1) to move between signed and offset samples.
template <class T, class U = T>
class XorTemplate : public ConvertorTemplate<T, U>
{
public:
  explicit XorTemplate(T mask) : mask_(mask) {}
  U Convert(const T* source) override
  {
    return static_cast<U>(static_cast<uint32_t>(*source) ^ static_cast<uint32_t>(mask_));
  }

private:
  T mask_;
};
