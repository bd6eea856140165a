// Image information and the native and memory transfers of the dispatcher.
#include <cmath>
#include <cstring>

#include "foundations/core/TraceLog.h"
#include "foundations/imaging/VXBitmap.h"
#include "platform/twainabi/TwainFix32.h"
#include "platform/win32/MemoryHandle.h"
#include "twain/CTwainDispatcher.h"

namespace {

uint32_t BytesPerSample(const VXImage& image)
{
  return image.GetContainerBits() / 8;
}

uint32_t PlaneBytes(const VXImage& image)
{
  return static_cast<uint32_t>(image.GetWidth()) * BytesPerSample(image) *
         static_cast<uint32_t>(image.GetHeight());
}

// Dots per inch from millimetres per pixel. A spacing that is missing, zero or not a number has
// no resolution, reported as 0.
float ResolutionFromSpacing(float pixelSpacing)
{
  if (!(pixelSpacing > 0.0f) || !std::isfinite(pixelSpacing)) {
    return 0.0f;
  }
  return static_cast<float>((10.0 / pixelSpacing) * 2.54);
}

bool IsUsable(const PendingImage& entry)
{
  const VXImage* image = entry.image.get();
  return image != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0 &&
         image->GetChannels() >= 1 && image->GetChannels() <= VXBuffer2D::kMaxPlanes &&
         BytesPerSample(*image) > 0;
}

} // namespace

TW_UINT16 CTwainDispatcher::GetImageInfo(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageInfo Entry");
  if (pendingImages_.empty() || state_ != kStateTransferReady) {
    conditionCode_ = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr || !IsUsable(pendingImages_.front())) {
    conditionCode_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  const PendingImage& entry = pendingImages_.front();
  const VXImage& image = *entry.image;
  TW_IMAGEINFO info{};
  const TW_FIX32 resolution = FloatToFix32(ResolutionFromSpacing(entry.pixelSpacing));
  info.XResolution = resolution;
  info.YResolution = resolution;
  info.ImageWidth = image.GetWidth();
  info.ImageLength = image.GetHeight();
  const bool colour = image.GetChannels() > 1;
  info.PixelType = colour ? TWPT_RGB : TWPT_GRAY;
  info.Planar = colour ? 1 : 0;
  info.Compression = TWCP_NONE;
  // Samples of 9 to 15 bits travel in 16-bit words: applications size their rows from these
  // numbers, so they give the bits of the word. The sample values are unchanged.
  const TW_INT16 bitsPerSample =
      static_cast<TW_INT16>(image.GetBits() > 8 ? image.GetContainerBits() : image.GetBits());
  info.SamplesPerPixel = colour ? 3 : 1;
  for (TW_INT16 sample = 0; sample < info.SamplesPerPixel; ++sample) {
    info.BitsPerSample[sample] = bitsPerSample;
  }
  info.BitsPerPixel = static_cast<TW_INT16>(bitsPerSample * info.SamplesPerPixel);
  std::memcpy(triplet.data, &info, sizeof info);
  planeCounter_ = 0;
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::GetImageLayout(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageLayout Entry");
  if (triplet.data == nullptr) {
    conditionCode_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  TW_IMAGELAYOUT layout{};
  const TW_FIX32 edge = FloatToFix32(100.0f);
  layout.Frame.Left = edge;
  layout.Frame.Top = edge;
  layout.Frame.Right = edge;
  layout.Frame.Bottom = edge;
  layout.DocumentNumber = 1;
  layout.PageNumber = 1;
  layout.FrameNumber = 1;
  std::memcpy(triplet.data, &layout, sizeof layout);
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::GetPendingXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetPendingXfer Entry");
  if (!InState({kStateOpen, kStateEnabled, kStateTransferReady, kStateTransferring})) {
    conditionCode_ = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr) {
    conditionCode_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // A query only reports, in state 700 as in the others.
  auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.data);
  pending->Count = static_cast<TW_UINT16>(pendingImages_.size());
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::EndPendingXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("EndPendingXfer Entry");
  if (triplet.data == nullptr) {
    conditionCode_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.data);
  pending->Count = static_cast<TW_UINT16>(pendingImages_.size());
  TW_UINT16 status = TWRC_SUCCESS;
  if (state_ == kStateTransferring) {
    state_ = kStateTransferReady;
  } else {
    conditionCode_ = TWCC_SEQERROR;
    status = TWRC_FAILURE;
  }
  if (pending->Count == 0) {
    // Nothing left: the application is asked to disable and close the source.
    NotifyCloseDSReq();
  }
  return status;
}

TW_UINT16 CTwainDispatcher::ResetPendingXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("ResetPendingXfer Entry");
  if (!InState({kStateTransferReady, kStateTransferring})) {
    conditionCode_ = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr) {
    conditionCode_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  state_ = kStateEnabled;
  static_cast<TW_PENDINGXFERS*>(triplet.data)->Count = 0;
  DiscardPendingImages();
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::SetupMemXferMsg(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("SetupMemXferMsg Entry");
  if (pendingImages_.empty() || !InState({kStateOpen, kStateEnabled, kStateTransferReady})) {
    conditionCode_ = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr || !IsUsable(pendingImages_.front())) {
    conditionCode_ = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // One whole plane per transfer call.
  const uint32_t size = PlaneBytes(*pendingImages_.front().image);
  auto* setup = static_cast<TW_SETUPMEMXFER*>(triplet.data);
  setup->MinBufSize = size;
  setup->MaxBufSize = size;
  setup->Preferred = size;
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::GetImageMemXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Entry");
  if (pendingImages_.empty()) {
    conditionCode_ = TWCC_SEQERROR;
    VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Ended status %x", TWRC_FAILURE);
    return TWRC_FAILURE;
  }
  auto* transfer = static_cast<TW_IMAGEMEMXFER*>(triplet.data);
  const VXImage* image =
      IsUsable(pendingImages_.front()) ? pendingImages_.front().image.get() : nullptr;
  // The application's buffer must hold the whole plane, be described as exactly one of pointer
  // or handle, and the plane must exist; otherwise nothing is written and the image stays.
  uint8_t* destination = nullptr;
  bool valid = transfer != nullptr && image != nullptr && planeCounter_ >= 0 &&
               static_cast<uint32_t>(planeCounter_) < image->GetChannels();
  if (valid) {
    const TW_MEMORY& memory = transfer->Memory;
    const TW_UINT32 kind = memory.Flags & (TWMF_POINTER | TWMF_HANDLE);
    if (kind == TWMF_POINTER) {
      destination = static_cast<uint8_t*>(memory.TheMem);
    } else if (kind == TWMF_HANDLE) {
      destination = static_cast<uint8_t*>(win32::LockMemory(memory.TheMem));
    }
    valid = destination != nullptr && memory.Length >= PlaneBytes(*image);
  }
  if (!valid) {
    if (destination != nullptr && (transfer->Memory.Flags & TWMF_HANDLE) != 0) {
      win32::UnlockMemory(transfer->Memory.TheMem);
    }
    conditionCode_ = TWCC_BADVALUE;
    VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Ended status %x", TWRC_FAILURE);
    return TWRC_FAILURE;
  }

  const uint32_t bytesPerRow = static_cast<uint32_t>(image->GetWidth()) * BytesPerSample(*image);
  const uint32_t rows = static_cast<uint32_t>(image->GetHeight());
  transfer->BytesPerRow = bytesPerRow;
  transfer->Columns = static_cast<TW_UINT32>(image->GetWidth());
  transfer->Rows = rows;
  transfer->XOffset = 0;
  transfer->YOffset = 0;
  const uint32_t plane = static_cast<uint32_t>(planeCounter_);
  ++planeCounter_;
  const uint8_t* source = image->GetPlanePtr(plane);
  for (uint32_t row = 0; row < rows; ++row) {
    std::memcpy(destination + static_cast<size_t>(row) * bytesPerRow,
                source + static_cast<ptrdiff_t>(row) * image->GetStride(), bytesPerRow);
  }
  transfer->BytesWritten = rows * bytesPerRow;
  if ((transfer->Memory.Flags & TWMF_HANDLE) != 0) {
    win32::UnlockMemory(transfer->Memory.TheMem);
  }

  TW_UINT16 status = TWRC_SUCCESS;
  if (static_cast<uint32_t>(planeCounter_) >= image->GetChannels()) {
    pendingImages_.pop_front();
    status = TWRC_XFERDONE;
  }
  state_ = kStateTransferring;
  VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Ended status %x", status);
  return status;
}

TW_UINT16 CTwainDispatcher::GetImageNativeXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageNativeXfer Entry");
  TW_UINT16 status = TWRC_FAILURE;
  if (state_ != kStateTransferReady || pendingImages_.empty()) {
    conditionCode_ = TWCC_SEQERROR;
  } else if (triplet.data == nullptr) {
    conditionCode_ = TWCC_BADVALUE;
  } else {
    VX_TRACE(TraceLog::INFORMATION)("GetImageNativeXfer send hDib image");
    TW_HANDLE dib = ScanToDIB();
    if (dib != nullptr) {
      // The receiving field is pointer-sized: the handle is an address. The block is the
      // application's from here on.
      std::memcpy(triplet.data, &dib, sizeof dib);
      state_ = kStateTransferring;
      status = TWRC_XFERDONE;
    }
  }
  VX_TRACE(TraceLog::INFORMATION)("GetImageNativeXfer Ended status %x", status);
  return status;
}

bool CTwainDispatcher::PackDib(VXBitmap& bitmap, TW_HANDLE& dib)
{
  return bitmap.GetPackedDib(dib);
}

TW_HANDLE CTwainDispatcher::ScanToDIB()
{
  VX_TRACE(TraceLog::INFORMATION)("ScanToDIB entry");
  win32::MemoryHandle dib = nullptr;
  if (!pendingImages_.empty() && pendingImages_.front().image != nullptr) {
    VXBitmap bitmap;
    // The entry leaves the list only with a bitmap made: when memory is short the image stays
    // pending and the application may try again.
    if (bitmap.SetFromBuffer(*pendingImages_.front().image) && PackDib(bitmap, dib) &&
        dib != nullptr) {
      pendingImages_.pop_front();
    } else {
      dib = nullptr;
    }
  }
  VX_TRACE(TraceLog::INFORMATION)
  ("ScanToDIB return %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(dib)));
  return dib;
}
