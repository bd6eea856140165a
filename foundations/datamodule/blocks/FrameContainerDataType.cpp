/*
 * Stores an image's pixel data as numbered frames, each holding plane buffers under numeric keys.
 * The container owns the frames and the image attributes, and every frame points back to its
 * container to read them. That link decides how planes are looked up: Interlacing selects between
 * one buffer per plane and a single buffer under key 0. The null checks at both levels tell
 * whether the stored frames and attributes are complete.
 */
#include "foundations/datamodule/blocks/FrameContainerDataType.h"

#include <new>

namespace VemraDental::DataModule {
namespace {

// What a frame without a container reads: one null value per getter, made on first use.
template <typename T, int Slot>
const T& DetachedValue()
{
  // A static object per type and slot lets the getters return a reference that stays valid after
  // the call.
  static const T value;
  return value;
}

} // namespace

using Frame = FrameContainerDataType::Frame;

// Like the getters after it, this reads through the container pointer, so a frame sees later
// changes to the container's attributes at once.
const NumberDataType<unsigned>& Frame::GetHeight() const
{
  return container_ ? container_->Height : DetachedValue<NumberDataType<unsigned>, 0>();
}
const NumberDataType<unsigned>& Frame::GetWidth() const
{
  return container_ ? container_->Width : DetachedValue<NumberDataType<unsigned>, 1>();
}
const NumberDataType<int>& Frame::GetLineStep() const
{
  return container_ ? container_->LineStep : DetachedValue<NumberDataType<int>, 2>();
}
const NumberDataType<unsigned>& Frame::GetBitsAllocated() const
{
  return container_ ? container_->BitsAllocated : DetachedValue<NumberDataType<unsigned>, 3>();
}
const NumberDataType<unsigned>& Frame::GetBitsStored() const
{
  return container_ ? container_->BitsStored : DetachedValue<NumberDataType<unsigned>, 4>();
}
const NumberDataType<unsigned>& Frame::GetSamplesPerPixel() const
{
  return container_ ? container_->SamplesPerPixel : DetachedValue<NumberDataType<unsigned>, 5>();
}
const CoreDataType<Interlacing::Enum>& Frame::GetInterlacing() const
{
  return container_ ? container_->Interlacing : DetachedValue<CoreDataType<Interlacing::Enum>, 6>();
}
const CoreDataType<bool>& Frame::GetCompressed() const
{
  return container_ ? container_->Compressed : DetachedValue<CoreDataType<bool>, 7>();
}
const CoreDataType<bool>& Frame::GetSigned() const
{
  return container_ ? container_->Signed : DetachedValue<CoreDataType<bool>, 8>();
}

Frame& Frame::operator=(const Frame& other)
{
  if (this == &other)
    return *this;
  // Only the planes are replaced. The frame keeps its own container, so the copied planes are from
  // now on interpreted by that container's Interlacing.
  Clear();
  for (const auto& [key, plane] : other.planes_)
    if (plane != nullptr)
      planes_.emplace(key, std::make_unique<PointerDataType>(*plane));
  return *this;
}

// An unset Interlacing counts as not planar, so such a frame is read through key 0.
bool Frame::IsPlanar() const
{
  const auto& interlacing = GetInterlacing();
  return !interlacing.IsNull() && interlacing.GetValue() == Interlacing::Planar;
}

const PointerDataType* Frame::GetPlane(uint32_t key) const
{
  const auto found = planes_.find(key);
  return found == planes_.end() ? nullptr : found->second.get();
}

// In a frame that is not planar every plane number leads to key 0: asking for plane 2 returns the
// one shared buffer. In a planar frame it returns the buffer under key 2, or null if there is
// none.
uint8_t* Frame::GetPlaneData(uint32_t plane) const
{
  const PointerDataType* buffer = GetPlane(IsPlanar() ? plane : 0);
  return buffer == nullptr ? nullptr : buffer->GetData();
}

// A null pointer means plane 0.
uint8_t* Frame::GetPlaneData(const uint32_t* plane) const
{
  return GetPlaneData(plane == nullptr ? 0u : *plane);
}

// The key is not redirected to 0 as in GetPlaneData, so callers must pass the key under which the
// buffer is stored.
uint32_t Frame::GetPlaneSize(uint32_t key) const
{
  const PointerDataType* buffer = GetPlane(key);
  return buffer == nullptr ? 0 : buffer->GetSize();
}

bool Frame::SetPlane(uint8_t* data, uint32_t size, uint32_t key, bool owns)
{
  // Indexing creates an empty slot for a new key. An existing slot keeps its buffer object and is
  // given the new data.
  auto& slot = planes_[key];
  if (slot == nullptr) {
    slot.reset(new (std::nothrow) PointerDataType());
    if (slot == nullptr) {
      // Takes the empty slot out again, so a failed call leaves no null entry behind to count as a
      // plane.
      planes_.erase(key);
      return false;
    }
  }
  slot->SetData(data, size);
  slot->SetOwnsData(owns);
  return true;
}

void Frame::SetOwnsPlaneData(bool owns)
{
  for (auto& entry : planes_)
    if (entry.second != nullptr)
      entry.second->SetOwnsData(owns);
}

// Summed in 64 bits because several planes together can exceed the 32-bit range of a single
// plane's size.
uint64_t Frame::GetTotalSize() const
{
  uint64_t total = 0;
  for (const auto& entry : planes_)
    if (entry.second != nullptr)
      total += entry.second->GetSize();
  return total;
}

bool Frame::IsNull() const
{
  if (planes_.empty())
    return true;
  // A planar frame needs as many planes as samples: with SamplesPerPixel 3, two planes still make
  // it null. Only the number is compared, not the keys.
  if (IsPlanar()) {
    const auto& samples = GetSamplesPerPixel();
    if (samples.IsNull() || planes_.size() != samples.GetValue())
      return true;
  }
  for (const auto& entry : planes_)
    if (entry.second == nullptr || entry.second->IsNull())
      return true;
  return false;
}

FrameContainerDataType& FrameContainerDataType::operator=(const FrameContainerDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  // AddFrame ties each copy to this container rather than to the source, and the frame assignment
  // then shares the pixel blocks. Frame numbers are kept, gaps included. The loaded flag is not
  // copied.
  for (const auto& [number, frame] : other.frames_) {
    Frame* copy = AddFrame(number);
    if (copy != nullptr && frame != nullptr)
      *copy = *frame;
  }
  Height = other.Height;
  Width = other.Width;
  LineStep = other.LineStep;
  BitsAllocated = other.BitsAllocated;
  BitsStored = other.BitsStored;
  SamplesPerPixel = other.SamplesPerPixel;
  Interlacing = other.Interlacing;
  Compressed = other.Compressed;
  Signed = other.Signed;
  return *this;
}

void FrameContainerDataType::Clear()
{
  frames_.clear();
  Height.Clear();
  Width.Clear();
  LineStep.Clear();
  BitsAllocated.Clear();
  BitsStored.Clear();
  SamplesPerPixel.Clear();
  Interlacing.Clear();
  Compressed.Clear();
  Signed.Clear();
}

// Any frame already under the number is destroyed first, so pointers to it become invalid, and it
// stays gone even if the allocation fails. The new frame stores this container's address, and the
// returned pointer remains owned by the map.
FrameContainerDataType::Frame* FrameContainerDataType::AddFrame(uint32_t number)
{
  frames_.erase(number);
  std::unique_ptr<Frame> frame(new (std::nothrow) Frame(this));
  if (frame == nullptr)
    return nullptr;
  Frame* result = frame.get();
  frames_.emplace(number, std::move(frame));
  return result;
}

bool FrameContainerDataType::RemoveFrame(uint32_t number)
{
  return frames_.erase(number) != 0;
}

// The result can be modified even through a const container; it is valid until the frame is
// removed or replaced, or the container is cleared.
FrameContainerDataType::Frame* FrameContainerDataType::GetFrame(uint32_t number) const
{
  const auto found = frames_.find(number);
  return found == frames_.end() ? nullptr : found->second.get();
}

// Not the number of stored frames: with frames 0 and 5 the result is 6.
uint32_t FrameContainerDataType::GetFrameCount() const
{
  return frames_.empty() ? 0 : frames_.rbegin()->first + 1;
}

// BitsStored, Compressed and Signed may be missing without making the container null. Frames 0, 1
// and 3 do make it null, since three are stored but the count is 4.
bool FrameContainerDataType::IsNull() const
{
  if (Height.IsNull() || Width.IsNull() || LineStep.IsNull() || BitsAllocated.IsNull() ||
      SamplesPerPixel.IsNull() || Interlacing.IsNull())
    return true;
  if (frames_.empty())
    return true;
  // Frame numbers are keys of an ordered map: they run 0 to count - 1 without gaps exactly when
  // there are count of them.
  if (frames_.size() != GetFrameCount())
    return true;
  // A single incomplete frame makes the whole container null.
  for (const auto& entry : frames_)
    if (entry.second == nullptr || entry.second->IsNull())
      return true;
  return false;
}

} // namespace VemraDental::DataModule
