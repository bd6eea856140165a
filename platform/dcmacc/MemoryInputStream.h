#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcistrma.h>

#include <cstdint>

namespace velor::dcmacc {

// Bytes in memory handed to the toolkit as its input stream, from `start` on. The bytes outlive
// the stream, every stream its factories make, and the elements those load later.
//
// The fence limits only what the stream says is available, never what a read gets: the toolkit
// asks first before it reads a tag, a length or an item header, and when the answer is short it
// stops there with "I/O suspension" and goes on from the same place when called again. Every
// other read (values, the preamble, the bytes it peeks at to guess an encoding) gets what a file
// would give, so a parse in steps reads what a parse of the whole file reads. A read past the end
// of the bytes fills the rest of the caller's buffer with zeros (it counts only what was there).
class MemoryProducer : public DcmProducer
{
public:
  MemoryProducer(const uint8_t* bytes, offile_off_t length, offile_off_t start)
      : bytes_(bytes), length_(length), position_(start), fence_(length)
  {
  }
  OFBool good() const override { return OFTrue; }
  OFCondition status() const override { return EC_Normal; }
  OFBool eos() override { return position_ >= length_; }
  offile_off_t avail() override { return fence_ > position_ ? fence_ - position_ : 0; }
  offile_off_t read(void* buffer, offile_off_t length) override;
  offile_off_t skip(offile_off_t length) override;
  void putback(offile_off_t count) override;

  void SetFence(offile_off_t fence) { fence_ = fence < length_ ? fence : length_; }
  // Bytes handed out or skipped so far, a byte put back and read again counting twice.
  uint64_t Delivered() const { return delivered_; }

private:
  const uint8_t* bytes_;
  offile_off_t length_;
  offile_off_t position_;
  offile_off_t fence_;
  uint64_t delivered_ = 0;
};

// The producer comes first, so that it exists when the stream is built over it.
struct MemoryProducerHolder
{
  MemoryProducerHolder(const uint8_t* bytes, offile_off_t length, offile_off_t start)
      : producer(bytes, length, start)
  {
  }
  MemoryProducer producer;
};

class MemoryInputStream : private MemoryProducerHolder, public DcmInputStream
{
public:
  MemoryInputStream(const uint8_t* bytes, offile_off_t length, offile_off_t start = 0)
      : MemoryProducerHolder(bytes, length, start), DcmInputStream(&producer), bytes_(bytes),
        length_(length), start_(start)
  {
  }
  // A factory for the stream at its present place: the toolkit loads a long value later from it.
  // None once the toolkit inflates what it reads.
  DcmInputStreamFactory* newFactory() const override;
  // Where reading stops for now; the end of the bytes when never set.
  void SetFence(offile_off_t fence) { producer.SetFence(fence); }
  uint64_t Delivered() const { return producer.Delivered(); }

private:
  const uint8_t* bytes_;
  offile_off_t length_;
  offile_off_t start_;
};

class MemoryStreamFactory : public DcmInputStreamFactory
{
public:
  MemoryStreamFactory(const uint8_t* bytes, offile_off_t length, offile_off_t start)
      : bytes_(bytes), length_(length), start_(start)
  {
  }
  DcmInputStream* create() const override;
  DcmInputStreamFactory* clone() const override { return new MemoryStreamFactory(*this); }
  DcmInputStreamFactoryType ident() const override { return DFT_DcmInputFileStreamFactory; }

private:
  const uint8_t* bytes_;
  offile_off_t length_;
  offile_off_t start_;
};

} // namespace velor::dcmacc
