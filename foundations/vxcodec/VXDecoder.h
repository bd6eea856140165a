#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/core/Status.h"

class VXCodecProgress;

// Row-streaming decoder. The driver `Decode` calls the hooks in a fixed order:
//   ReadHeader; [StartDecode; BeginOutput; (ReadRow, OnRow) per row; EndOutput; FinishDecode;
//   AbortOutput on failure].
// Concrete decoders open their library state in DecodeMemory/DecodeFile and implement
// ReadHeader/StartDecode/ReadRow/FinishDecode; classes deriving from them move the rows to their
// destination through BeginOutput/OnRow/EndOutput/AbortOutput.
class VXDecoder
{
public:
  explicit VXDecoder(VXCodecProgress* progress);
  virtual ~VXDecoder();

  VXDecoder(const VXDecoder&) = delete;
  VXDecoder& operator=(const VXDecoder&) = delete;

  virtual bool DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) = 0;
  virtual bool DecodeFile(const std::string& path, bool headerOnly) = 0;
  virtual bool ReadHeader();
  // Receives row `row` of width x channels interleaved samples of containerBits / 8 bytes each;
  // the data is valid only during the call.
  virtual bool OnRow(int row, const uint8_t* data, int bytes);
  // Bytes of one decoded row; -1 when the description does not give a usable size.
  virtual int GetRowBytes();
  virtual bool StartDecode();
  virtual bool ReadRow(int row, uint8_t* buffer, int bytes);
  virtual bool FinishDecode();
  virtual bool BeginOutput();
  virtual bool EndOutput();
  virtual bool AbortOutput();
  virtual const std::string& GetComment(int index);
  virtual void SetText(const std::string& text, int index);
  virtual void Reset();

  // The driver, run by the concrete DecodeMemory/DecodeFile once the library state is open.
  bool Decode(bool headerOnly);
  // Why the last Decode failed: the reason a hook gave, else one for the stage it stopped at.
  velor::core::Status GetRefusal() const { return refusal_; }
  bool ReportProgress(int percent);
  void CopyHeaderFrom(VXDecoder& other);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetChannels() const { return channels_; }
  int GetBits() const { return bits_; }
  int GetContainerBits() const { return containerBits_; }
  VXCodecProgress* GetProgress() const { return progress_; }

protected:
  // A hook records why it refuses (the first reason of a Decode is kept) and answers false.
  bool Refuse(velor::core::Status reason)
  {
    if (refusal_.IsOk())
      refusal_ = reason;
    return false;
  }

  int width_ = 0;
  int height_ = 0;
  int channels_ = 0;
  int bits_ = 0;
  int containerBits_ = 0;
  std::string comment_;
  VXCodecProgress* progress_ = nullptr;

private:
  bool RowLoop();

  velor::core::Status refusal_;
};
