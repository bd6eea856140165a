#include "platform/dcmacc/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

namespace velor::dcmacc {

offile_off_t MemoryProducer::read(void* buffer, offile_off_t length)
{
  const offile_off_t count = std::min(length, length_ - std::min(position_, length_));
  if (count > 0)
    std::memcpy(buffer, bytes_ + position_, static_cast<size_t>(count));
  position_ += count;
  return count;
}

offile_off_t MemoryProducer::skip(offile_off_t length)
{
  const offile_off_t count = std::min(length, length_ - std::min(position_, length_));
  position_ += count;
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
