// Swaps the first and third sample of every three-sample pixel of interleaved rows: the natural
// order (Interlacing 1) to the order of a 24-bit bitmap (Interlacing 2) and back.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace VemraDental::DataModule::DataTransformerModule {
template <class T>
class SimpleReinterlacerTemplate
{
public:
  virtual ~SimpleReinterlacerTemplate() = default;
  virtual void Begin() {}
  virtual void End() {}

  // Strides in bytes; a negative one walks towards lower addresses. Source and destination may
  // be the same rows.
  bool ReinterlaceRows(const T* source, T* destination, uint32_t pixels, uint32_t rows,
                       int32_t sourceStride, int32_t destinationStride)
  {
    Begin();
    for (uint32_t r = 0; r < rows; ++r) {
      const T* s = source;
      T* d = destination;
      uint32_t i = 0;
      for (; i + 4 <= pixels; i += 4, s += 12, d += 12) {
        Swap(s, d);
        Swap(s + 3, d + 3);
        Swap(s + 6, d + 6);
        Swap(s + 9, d + 9);
      }
      for (; i < pixels; ++i, s += 3, d += 3)
        Swap(s, d);
      source = Advance(source, sourceStride);
      destination = Advance(destination, destinationStride);
    }
    End();
    return true;
  }

private:
  static void Swap(const T* s, T* d)
  {
    const T first = s[0];
    const T second = s[1];
    const T third = s[2];
    d[0] = third;
    d[1] = second;
    d[2] = first;
  }
  template <class P>
  static P* Advance(P* pointer, int32_t stride)
  {
    using Byte = std::conditional_t<std::is_const_v<P>, const uint8_t, uint8_t>;
    return reinterpret_cast<P*>(reinterpret_cast<Byte*>(pointer) + stride);
  }
};
} // namespace VemraDental::DataModule::DataTransformerModule
