/*
 * Maps image samples through a lookup table, plane by plane, for any mix of 8- and 16-bit source,
 * destination and table containers. ApplyLut checks the arguments, turns the differences in bit
 * depth into two shifts and fills a PlaneMapping for each plane it maps; MapPlaneByContainers then
 * picks a BufferTools kernel or a template loop from the container sizes. Each route has to give
 * the same samples, so a change to shifts or bounds in one loop belongs in the others too.
 * ComposeThroughImage applies the same arithmetic to two tables, so that one lookup stands for two
 * passes through an intermediate image.
 */
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "foundations/imaging/BufferOperations.h"
#include "foundations/imaging/BufferTools.h"
#include "foundations/processing/lut/VXLut.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

// The work for one plane. Strides are byte distances between rows, added to byte pointers before
// the cast to the sample type. entries must be at least 1, because the loops use entries - 1 as
// their last index.
struct PlaneMapping
{
  const uint8_t* source = nullptr;
  int32_t sourceStride = 0;
  uint8_t* destination = nullptr;
  int32_t destinationStride = 0;
  const uint8_t* table = nullptr;
  uint32_t entries = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t sourceShift = 0;
  int32_t outputShift = 0;
};

// A positive shift goes right, a negative one left. C++ leaves a shift of a 32-bit value by 32 or
// more undefined, so such distances give 0 here.
inline uint32_t ShiftUnsigned(uint32_t value, int32_t shift)
{
  if (shift >= 0) {
    return shift < 32 ? value >> shift : 0;
  }
  return -shift < 32 ? value << -shift : 0;
}

// The index is confined to the table: an image's declared depth can be smaller than what its
// samples actually hold (a file's stored bits), and such samples take the last entry.
template <class S, class D, class L>
bool MapPlane(const PlaneMapping& m)
{
  const uint32_t last = m.entries - 1;
  const auto* table = reinterpret_cast<const L*>(m.table);
  for (int32_t y = 0; y < m.height; ++y) {
    // The row offset is computed as ptrdiff_t, so y x stride cannot overflow 32 bits on a large
    // image.
    const auto* src =
        reinterpret_cast<const S*>(m.source + static_cast<ptrdiff_t>(y) * m.sourceStride);
    auto* dst =
        reinterpret_cast<D*>(m.destination + static_cast<ptrdiff_t>(y) * m.destinationStride);
    for (int32_t x = 0; x < m.width; ++x) {
      uint32_t index = ShiftUnsigned(src[x], m.sourceShift);
      if (index > last) {
        index = last;
      }
      // The cast cuts high bits rather than clamping: a result of 300 stored in an 8-bit sample
      // becomes 44.
      dst[x] = static_cast<D>(ShiftUnsigned(table[index], m.outputShift));
    }
  }
  return true;
}

// Each sample through a table with an entry for every value its container can hold: no shift,
// no bound, four samples in flight per step.
template <class S, class D>
void MapThroughFullTable(const PlaneMapping& m, const D* table)
{
  for (int32_t y = 0; y < m.height; ++y) {
    const auto* src =
        reinterpret_cast<const S*>(m.source + static_cast<ptrdiff_t>(y) * m.sourceStride);
    auto* dst =
        reinterpret_cast<D*>(m.destination + static_cast<ptrdiff_t>(y) * m.destinationStride);
    int32_t x = 0;
    for (; x + 4 <= m.width; x += 4) {
      const D a = table[src[x]];
      const D b = table[src[x + 1]];
      const D c = table[src[x + 2]];
      const D d = table[src[x + 3]];
      dst[x] = a;
      dst[x + 1] = b;
      dst[x + 2] = c;
      dst[x + 3] = d;
    }
    // The last 0 to 3 samples of a row: a width of 10 takes two steps of four above and two
    // samples here.
    for (; x < m.width; ++x) {
      dst[x] = table[src[x]];
    }
  }
}

// MapPlane's result for every value of the source's container, gathered first into one table:
// the shifts and the bound are then paid once per value instead of once per sample. Worth it
// only where the plane holds more samples than the container has values.
template <class S, class D, class L>
bool MapPlaneThroughValues(const PlaneMapping& m)
{
  constexpr uint32_t values = uint32_t{std::numeric_limits<S>::max()} + 1;
  // The container has 256 or 65536 values. A 200 x 200 plane of 16-bit samples has only 40000, so
  // it is mapped directly; the product is taken in 64 bits to keep it from overflowing.
  if (static_cast<uint64_t>(m.width) * static_cast<uint64_t>(m.height) < values) {
    return MapPlane<S, D, L>(m);
  }
  std::vector<D> direct(values);
  const uint32_t last = m.entries - 1;
  const auto* table = reinterpret_cast<const L*>(m.table);
  for (uint32_t v = 0; v < values; ++v) {
    uint32_t index = ShiftUnsigned(v, m.sourceShift);
    if (index > last) {
      index = last;
    }
    // Must stay the same expression as in MapPlane, since the plane's size alone decides which of
    // the two produces the result.
    direct[v] = static_cast<D>(ShiftUnsigned(table[index], m.outputShift));
  }
  MapThroughFullTable<S, D>(m, direct.data());
  return true;
}

// The kernels copy a sample past the table unchanged where the loops take the last entry, so a
// plane goes to a kernel only when its largest sample has an entry of its own.
template <class T>
bool SamplesInsideTable(BufferTools* tools, const PlaneMapping& m)
{
  // With 256 entries for 8-bit samples, or 65536 for 16-bit ones, no sample can lie past the
  // table, so the scan for the maximum is spared.
  if (m.entries > std::numeric_limits<T>::max()) {
    return true;
  }
  const auto* plane = reinterpret_cast<const T*>(m.source);
  T largest = 0;
  bool found = false;
  if constexpr (std::is_same_v<T, uint8_t>) {
    found = tools->Max8u(plane, m.width, m.height, largest, m.sourceStride);
  } else {
    found = tools->Max16u(plane, m.width, m.height, largest, m.sourceStride);
  }
  // A failed scan counts as outside the table, which sends the plane to the loops, where the index
  // is bounded.
  return found && largest < m.entries;
}

// The key has one bit per container: a 16-bit source (4), an 8-bit destination (0) and a 16-bit
// table (1) make case 5. A size other than 16 counts as 8, so the caller must have ruled out all
// but 8 and 16 beforehand.
bool MapPlaneByContainers(BufferTools* tools, const PlaneMapping& m, uint32_t sourceBits,
                          uint32_t destinationBits, uint32_t tableBits)
{
  const bool noShift = m.sourceShift == 0 && m.outputShift == 0;
  const uint32_t key = (sourceBits == 16 ? 4u : 0u) | (destinationBits == 16 ? 2u : 0u) |
                       (tableBits == 16 ? 1u : 0u);
  switch (key) {
  case 0:
    // The kernel takes no shift arguments, so it can stand in for the loop only when both shifts
    // are zero.
    if (noShift && SamplesInsideTable<uint8_t>(tools, m)) {
      return tools->Lut8u(m.source, m.destination, m.table, static_cast<int32_t>(m.entries),
                          m.width, m.height, m.sourceStride, m.destinationStride);
    }
    return MapPlaneThroughValues<uint8_t, uint8_t, uint8_t>(m);
  case 1:
    return MapPlaneThroughValues<uint8_t, uint8_t, uint16_t>(m);
  case 2:
    return MapPlaneThroughValues<uint8_t, uint16_t, uint8_t>(m);
  case 3:
    return MapPlaneThroughValues<uint8_t, uint16_t, uint16_t>(m);
  case 4:
    return MapPlaneThroughValues<uint16_t, uint8_t, uint8_t>(m);
  case 5:
    return MapPlaneThroughValues<uint16_t, uint8_t, uint16_t>(m);
  case 6:
    return MapPlaneThroughValues<uint16_t, uint16_t, uint8_t>(m);
  default:
    if (noShift && SamplesInsideTable<uint16_t>(tools, m)) {
      return tools->Lut16u(
          reinterpret_cast<const uint16_t*>(m.source), reinterpret_cast<uint16_t*>(m.destination),
          reinterpret_cast<const uint16_t*>(m.table), static_cast<int32_t>(m.entries), m.width,
          m.height, m.sourceStride, m.destinationStride);
    }
    return MapPlaneThroughValues<uint16_t, uint16_t, uint16_t>(m);
  }
}

// A sample value narrowed to the container of an image of bits.
uint32_t Narrowed(uint32_t value, uint32_t bits)
{
  // High bits are cut off, as the sample store in MapPlane does. Only the container counts, not
  // the exact depth: for 10 bits a value of 5000 passes unchanged.
  return bits <= 8 ? static_cast<uint8_t>(value) : static_cast<uint16_t>(value);
}

bool Is8Or16(uint32_t containerBits)
{
  return containerBits == 8 || containerBits == 16;
}

} // namespace

namespace velor::processing {

// Maps the source's area into the destination's top left corner, which may belong to a larger
// image. Planes are written one after another, so a failure on a later plane leaves the earlier
// ones already mapped.
bool ApplyLut(BufferTools* tools, const VXBuffer2D* source, VXBuffer2D* destination,
              const VXLut* lut)
{
  if (tools == nullptr || source == nullptr || destination == nullptr || lut == nullptr) {
    return false;
  }
  const VXImage& table = lut->GetTable();
  if (source->GetChannels() == 0 || destination->GetChannels() == 0 || table.GetChannels() == 0) {
    return false;
  }
  if (source->GetWidth() <= 0 || source->GetHeight() <= 0 ||
      source->GetWidth() > destination->GetWidth() ||
      source->GetHeight() > destination->GetHeight()) {
    return false;
  }
  const uint32_t sourceBits = source->GetContainerBits();
  const uint32_t destinationBits = destination->GetContainerBits();
  const uint32_t tableBits = table.GetContainerBits();
  if (!Is8Or16(sourceBits) || !Is8Or16(destinationBits) || !Is8Or16(tableBits) ||
      lut->Entries() == 0) {
    return false;
  }

  PlaneMapping m;
  m.sourceStride = source->GetStride();
  m.destinationStride = destination->GetStride();
  m.entries = lut->Entries();
  m.width = source->GetWidth();
  m.height = source->GetHeight();
  // A 12-bit image on a table with 8 input bits gives a shift of 4, so sample 4095 looks up entry
  // 255. An 8-bit image on a 12-bit table gives -4, so sample 255 looks up entry 4080.
  m.sourceShift = static_cast<int32_t>(source->GetBits()) - static_cast<int32_t>(lut->InputBits());
  m.outputShift =
      static_cast<int32_t>(lut->OutputBits()) - static_cast<int32_t>(destination->GetBits());

  const uint32_t planes = destination->GetChannels();
  // The destination sets the number of planes; source planes and table channels repeat by modulo.
  // A grey source with a three-channel table thus fills three planes, each through its own
  // channel, while surplus source planes are ignored.
  for (uint32_t i = 0; i < planes; ++i) {
    m.source = source->GetPlanePtr(i % source->GetChannels());
    m.destination = destination->GetPlanePtr(i);
    m.table = table.GetPlanePtr(i % table.GetChannels());
    if (m.source == nullptr || m.destination == nullptr || m.table == nullptr) {
      return false;
    }
    if (!MapPlaneByContainers(tools, m, sourceBits, destinationBits, tableBits)) {
      return false;
    }
    // A single-plane source through a single-channel table gives every destination plane the
    // same result: map once, copy the rest.
    if (i == 0 && planes > 1 && source->GetChannels() == 1 && table.GetChannels() == 1) {
      // The destination can be larger than the source, so the copy starts from a view cut to the
      // area just mapped and not from the whole first plane.
      VXBuffer2D region;
      VXBuffer2D first;
      if (!destination->GetSubBuffer(region, 0, 0, m.width, m.height) ||
          !region.GetPlane(first, 0)) {
        return false;
      }
      return CopyBuffer(tools, &first, destination, true);
    }
  }
  return true;
}

// Builds the table that gives in one ApplyLut what first and then second would give through an
// image of intermediateBits. composed takes first's input depth and must be a separate object,
// because Create drops its old table before first and second are read.
bool ComposeThroughImage(const VXLut& first, uint32_t intermediateBits, const VXLut& second,
                         uint32_t outputBits, VXLut& composed)
{
  if (!first.IsValid() || !second.IsValid() || first.Channels() != 1 || second.Channels() != 1 ||
      intermediateBits < 1 || intermediateBits > 16 || outputBits < 8 || outputBits > 16 ||
      !composed.Create(first.InputBits(), outputBits, 1, false)) {
    return false;
  }
  const VXImage& a = first.GetTable();
  const VXImage& b = second.GetTable();
  const int32_t firstShift =
      static_cast<int32_t>(first.OutputBits()) - static_cast<int32_t>(intermediateBits);
  const int32_t secondIndexShift =
      static_cast<int32_t>(intermediateBits) - static_cast<int32_t>(second.InputBits());
  const int32_t secondShift =
      static_cast<int32_t>(second.OutputBits()) - static_cast<int32_t>(outputBits);
  const uint32_t lastSecond = second.Entries() - 1;
  VXImage& table = composed.GetTable();
  // The containers are looked at once, not per entry.
  const bool wideA = a.GetContainerBits() == 16;
  const bool wideB = b.GetContainerBits() == 16;
  const bool wideOut = table.GetContainerBits() == 16;
  const uint8_t* planeA = a.GetPlanePtr(0);
  const uint8_t* planeB = b.GetPlanePtr(0);
  uint8_t* planeOut = table.GetPlanePtr(0);
  const auto entryA = [&](uint32_t i) -> uint32_t {
    return wideA ? reinterpret_cast<const uint16_t*>(planeA)[i] : planeA[i];
  };
  const auto entryB = [&](uint32_t i) -> uint32_t {
    return wideB ? reinterpret_cast<const uint16_t*>(planeB)[i] : planeB[i];
  };
  const uint32_t count = first.Entries();
  for (uint32_t i = 0; i < count; ++i) {
    // This is the sample the intermediate image would have held, including the loss of low bits
    // when that image is shallower than first's output.
    const uint32_t middle = Narrowed(ShiftUnsigned(entryA(i), firstShift), intermediateBits);
    // The same index rule as in MapPlane. With an 8-bit intermediate and a second table of 10
    // input bits the shift is -2, so a middle value of 200 reads entry 800.
    uint32_t index = ShiftUnsigned(middle, secondIndexShift);
    if (index > lastSecond) {
      index = lastSecond;
    }
    const uint32_t value = Narrowed(ShiftUnsigned(entryB(index), secondShift), outputBits);
    if (wideOut) {
      reinterpret_cast<uint16_t*>(planeOut)[i] = static_cast<uint16_t>(value);
    } else {
      planeOut[i] = static_cast<uint8_t>(value);
    }
  }
  return true;
}

} // namespace velor::processing
