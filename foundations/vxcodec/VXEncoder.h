#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VXCodecProgress;

// Row-streaming encoder. The driver `Encode` calls the hooks in a fixed order:
//   Setup; StartEncode; BeginInput; (GetRow, WriteRow) per row; EndInput; FinishEncode;
//   AbortEncode on failure.
// Concrete encoders open their library state in EncodeMemory/EncodeFile and implement
// Setup/StartEncode/WriteRow/FinishEncode; classes deriving from them supply the rows through
// BeginInput/GetRow/EndInput.
class VXEncoder
{
public:
  explicit VXEncoder(VXCodecProgress* progress);
  VXEncoder(int width, int height, int channels, int bits, int containerBits,
            VXCodecProgress* progress);
  virtual ~VXEncoder();

  VXEncoder(const VXEncoder&) = delete;
  VXEncoder& operator=(const VXEncoder&) = delete;

  // Encodes into a new block (allocated with new[], owned by the caller) of outSize bytes;
  // outData is null and outSize 0 on failure.
  virtual bool EncodeMemory(uint8_t*& outData, size_t& outSize) = 0;
  virtual bool EncodeFile(const std::string& path) = 0;
  virtual bool CanEncode();
  virtual bool Setup();
  // Fills `bytes` bytes with width x channels interleaved samples of bits - GetShift significant
  // bits, as bytes when that is at most 8, as 16-bit words otherwise.
  virtual bool GetRow(int row, uint8_t* buffer, int bytes);
  virtual bool StartEncode();
  virtual bool BeginInput();
  virtual bool WriteRow(int row, uint8_t* data, int bytes);
  virtual bool EndInput();
  virtual bool FinishEncode();
  virtual bool AbortEncode();
  virtual int GetRowBytes();
  virtual int GetShift();

  // The driver, run by the concrete EncodeMemory/EncodeFile once the library state is open.
  bool Encode();
  bool ReportProgress(int percent);
  unsigned GetContainerBits() const;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetChannels() const { return channels_; }
  int GetBits() const { return bits_; }
  const std::string& GetComment() const { return comment_; }
  void SetComment(const std::string& comment) { comment_ = comment; }
  int GetExpandToContainer() const { return expandToContainer_; }
  void SetExpandToContainer(int expand) { expandToContainer_ = expand; }
  VXCodecProgress* GetProgress() const { return progress_; }

protected:
  int width_ = 0;
  int height_ = 0;
  int channels_ = 0;
  int bits_ = 0;
  int containerBits_ = 0;
  std::string comment_;
  int expandToContainer_ = 0;
  VXCodecProgress* progress_ = nullptr;

private:
  bool RowLoop();
};
