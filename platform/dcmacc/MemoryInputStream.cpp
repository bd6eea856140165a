#include "platform/dcmacc/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

namespace velor::dcmacc {

offile_off_t MemoryProducer::read(void* buffer, offile_off_t length)
{
  const offile_off_t count = std::min(length, length_ - std::min(position_, length_));
  if (count > 0)
    std::memcpy(buffer, bytes_ + position_, static_cast<size_t>(count));
  // A value longer than what is left of the file: the toolkit keeps the buffer it read it into
  // when it reports the premature end. What the file lacks reads as zeros there, never as what
  // the allocator left in the buffer, so even a failed read gives the same tree in every build.
  if (length > count)
    std::memset(static_cast<uint8_t*>(buffer) + count, 0, static_cast<size_t>(length - count));
  position_ += count;
  delivered_ += static_cast<uint64_t>(count);
  return count;
}

offile_off_t MemoryProducer::skip(offile_off_t length)
{
  const offile_off_t count = std::min(length, length_ - std::min(position_, length_));
  position_ += count;
  delivered_ += static_cast<uint64_t>(count);
  return count;
}

void MemoryProducer::putback(offile_off_t count)
{
  position_ -= std::min(count, position_);
}

DcmInputStreamFactory* MemoryInputStream::newFactory() const
{
  // Inflated bytes have no place in the file to load from later: such values are read at once.
  if (currentProducer() != &producer)
    return nullptr;
  return new MemoryStreamFactory(bytes_, length_, start_ + tell());
}

DcmInputStream* MemoryStreamFactory::create() const
{
  return new MemoryInputStream(bytes_, length_, start_);
}

} // namespace velor::dcmacc
