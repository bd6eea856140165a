/*
 * Drives a row-by-row decode through overridable hooks. Decode reads the header, starts the
 * stream, opens the output and lets RowLoop pass each row through one reused buffer from ReadRow
 * to OnRow. Hooks answer false to stop, and Refuse keeps the first reason of a run, so a hook's
 * own reason wins over the general one its caller adds.
 */
#include "foundations/vxcodec/VXDecoder.h"

#include <climits>
#include <memory>
#include <new>

#include "foundations/vxcodec/VXCodecProgress.h"

using namespace velor::vxcodec;
using velor::core::Status;
using velor::core::StatusCode;

VXDecoder::VXDecoder(VXCodecProgress* progress)
{
  VXDecoder::Reset();
  progress_ = progress;
}

VXDecoder::~VXDecoder()
{
  VXDecoder::Reset();
}

bool VXDecoder::ReadHeader()
{
  Reset();
  return true;
}

bool VXDecoder::OnRow(int /*row*/, const uint8_t* /*data*/, int /*bytes*/)
{
  return true;
}

int VXDecoder::GetRowBytes()
{
  // The product is taken in 64 bits so that an oversized row is detected: 16-bit containers, 3
  // channels and width 1000 give 2 * 3 * 1000 = 6000.
  const int64_t bytes = static_cast<int64_t>(containerBits_ / 8) * channels_ * width_;
  return bytes < 0 || bytes > INT_MAX ? -1 : static_cast<int>(bytes);
}

bool VXDecoder::StartDecode()
{
  return true;
}

bool VXDecoder::ReadRow(int /*row*/, uint8_t* /*buffer*/, int /*bytes*/)
{
  return true;
}

bool VXDecoder::FinishDecode()
{
  return true;
}

bool VXDecoder::BeginOutput()
{
  return true;
}

bool VXDecoder::EndOutput()
{
  return true;
}

bool VXDecoder::AbortOutput()
{
  return true;
}

const std::string& VXDecoder::GetComment(int /*index*/)
{
  return comment_;
}

void VXDecoder::SetText(const std::string& text, int /*index*/)
{
  // One text serves every index here, so the last one set stays.
  comment_ = text;
}

void VXDecoder::Reset()
{
  width_ = 0;
  height_ = 0;
  channels_ = 0;
  bits_ = 0;
  containerBits_ = 0;
  SetText(std::string(), 0);
  SetText(std::string(), 1);
}

bool VXDecoder::ReportProgress(int percent)
{
  return ReportCodecProgress(progress_, percent);
}

void VXDecoder::CopyHeaderFrom(VXDecoder& other)
{
  width_ = other.width_;
  height_ = other.height_;
  channels_ = other.channels_;
  bits_ = other.bits_;
  containerBits_ = other.containerBits_;
  SetText(other.GetComment(0), 0);
  SetText(other.GetComment(1), 1);
}

bool VXDecoder::RowLoop()
{
  const int bytes = GetRowBytes();
  if (bytes <= 0)
    return Refuse({StatusCode::TooLarge, "the image's rows have no usable size"});
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
  if (!buffer)
    return Refuse({StatusCode::OutOfMemory, "no memory for a decoded row"});
  return RunCodecRows(progress_, height_, [&](int row) {
    if (!ReadRow(row, buffer.get(), bytes))
      return Refuse({StatusCode::Malformed, "a row of the stream cannot be decoded"});
    return OnRow(row, buffer.get(), bytes) ||
           Refuse({StatusCode::Internal, "a decoded row cannot be placed"});
  });
}

bool VXDecoder::Decode(bool headerOnly)
{
  refusal_ = Status::Ok();
  ReportProgress(0);
  bool ok = ReadHeader() || Refuse({StatusCode::Malformed, "the stream's header cannot be read"});
  if (!ok || headerOnly) {
    ReportProgress(100);
    return ok;
  }
  // FinishDecode is not called on this path, so a failing StartDecode has to release what it
  // opened.
  if (!StartDecode()) {
    ReportProgress(100);
    return Refuse({StatusCode::Malformed, "the stream cannot be decoded"});
  }
  if (BeginOutput()) {
    ok = RowLoop();
    // Runs even after a failed row loop, but its result matters only when all rows went through.
    const bool ended = EndOutput();
    if (ok)
      ok = ended || Refuse({StatusCode::Internal, "the decoded image cannot be finished"});
  } else {
    ok = Refuse({StatusCode::Unsupported, "the decoded image has no place to go"});
  }
  // Also reached when BeginOutput failed, as is AbortOutput, which must therefore cope with output
  // that never began.
  FinishDecode();
  // The row loop records no reason when the progress object answers false.
  if (!ok && refusal_.IsOk())
    Refuse({StatusCode::Internal, "the decode was cancelled"});
  if (!ok)
    AbortOutput();
  ReportProgress(100);
  return ok;
}
