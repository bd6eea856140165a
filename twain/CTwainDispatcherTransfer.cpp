// Image information and the native and memory transfers of the dispatcher.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "foundations/core/ByteOrder.h"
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

// Bytes of one sample as the mechanism delivers it.
uint32_t DeliveredBytesPerSample(const VXImage& image, TW_UINT16 mechanism)
{
  return TwainCapabilityCore::DeliveredBits(mechanism, image.GetBits()) > 8 ? 2 : 1;
}

uint32_t PlaneBytes(const VXImage& image, TW_UINT16 mechanism)
{
  return static_cast<uint32_t>(image.GetWidth()) * DeliveredBytesPerSample(image, mechanism) *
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

// Pixels per metre of the bitmap header from millimetres per pixel; 0 when unknown.
int32_t PelsPerMeter(float pixelSpacing)
{
  if (!(pixelSpacing > 0.0f) || !std::isfinite(pixelSpacing) || pixelSpacing < 1e-3f) {
    return 0;
  }
  return static_cast<int32_t>(std::lround(1000.0 / pixelSpacing));
}

// Before any acquisition the size of a memory buffer is not known: a buffer of this size takes
// the images in strips of whole rows.
constexpr uint32_t kDefaultMemoryBufferBytes = 1u << 20;

// Offsets of the resolution fields in the bitmap header.
constexpr size_t kXPelsPerMeterOffset = 24;
constexpr size_t kYPelsPerMeterOffset = 28;

// One row of samples as delivered: as they are, or deeper samples reduced to 8 bits by the
// same shift as the native bitmap's.
void CopyRow(uint8_t* destination, const uint8_t* source, uint32_t width, const VXImage& image,
             uint32_t deliveredBytes)
{
  if (deliveredBytes == BytesPerSample(image)) {
    std::memcpy(destination, source, static_cast<size_t>(width) * deliveredBytes);
    return;
  }
  const uint32_t shift = image.GetBits() > 8 ? image.GetBits() - 8 : 0;
  for (uint32_t x = 0; x < width; ++x) {
    uint16_t sample = 0;
    std::memcpy(&sample, source + static_cast<size_t>(x) * sizeof sample, sizeof sample);
    destination[x] = static_cast<uint8_t>(std::min<uint32_t>(sample >> shift, 255));
  }
}

// Whether two descriptions give the same samples in the same layout.
bool SameSamples(const TW_IMAGEINFO& a, const TW_IMAGEINFO& b)
{
  return a.PixelType == b.PixelType && a.Planar == b.Planar &&
         a.SamplesPerPixel == b.SamplesPerPixel && a.BitsPerPixel == b.BitsPerPixel &&
         a.Compression == b.Compression &&
         std::equal(std::begin(a.BitsPerSample), std::end(a.BitsPerSample),
                    std::begin(b.BitsPerSample));
}

bool IsUsable(const PendingImage& entry)
{
  const VXImage* image = entry.image.get();
  return image != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0 &&
         image->GetChannels() >= 1 && image->GetChannels() <= VXBuffer2D::kMaxPlanes &&
         BytesPerSample(*image) > 0;
}

} // namespace

// Samples of 9 to 15 bits travel in 16-bit words: applications size their rows from these
// numbers, so they give the bits of the word. The native bitmap holds 8-bit samples, one plane
// of grey or blue, green and red interleaved; the memory transfer sends one plane after the other.
bool CTwainDispatcher::FillImageInfo(const PendingImage& entry, TW_UINT16 mechanism,
                                     TW_IMAGEINFO& info) const
{
  if (!IsUsable(entry)) {
    return false;
  }
  const VXImage& image = *entry.image;
  info = TW_IMAGEINFO{};
  const TW_FIX32 resolution = FloatToFix32(ResolutionFromSpacing(entry.pixelSpacing));
  info.XResolution = resolution;
  info.YResolution = resolution;
  info.ImageWidth = image.GetWidth();
  info.ImageLength = image.GetHeight();
  const bool colour = image.GetChannels() > 1;
  info.PixelType = colour ? TWPT_RGB : TWPT_GRAY;
  info.Planar = colour && mechanism != TWSX_NATIVE ? 1 : 0;
  info.Compression = TWCP_NONE;
  const TW_INT16 bitsPerSample =
      static_cast<TW_INT16>(TwainCapabilityCore::DeliveredBits(mechanism, image.GetBits()));
  info.SamplesPerPixel = colour ? 3 : 1;
  for (TW_INT16 sample = 0; sample < info.SamplesPerPixel; ++sample) {
    info.BitsPerSample[sample] = bitsPerSample;
  }
  info.BitsPerPixel = static_cast<TW_INT16>(bitsPerSample * info.SamplesPerPixel);
  return true;
}

// A new acquisition's images: the transfer count starts again from CAP_XFERCOUNT.
void CTwainDispatcher::NoteImagesArrived()
{
  const TW_UINT16 mechanism = session_.capabilities.TransferMechanism();
  session_.lastPlaneBytes = 0;
  for (const PendingImage& entry : session_.pendingImages) {
    if (IsUsable(entry)) {
      session_.lastPlaneBytes =
          std::max(session_.lastPlaneBytes, PlaneBytes(*entry.image, mechanism));
    }
  }
  session_.transfersLeft = session_.capabilities.TransferCount();
  DescribeNextImage();
}

void CTwainDispatcher::DescribeNextImage()
{
  if (session_.pendingImages.empty() || !IsUsable(session_.pendingImages.front())) {
    return;
  }
  const PendingImage& entry = session_.pendingImages.front();
  const float resolution = ResolutionFromSpacing(entry.pixelSpacing);
  // Without a spacing the image has no extent: the last one known stays.
  if (resolution > 0.0f) {
    session_.lastResolution = resolution;
    session_.capabilities.SetResolution(resolution);
    session_.capabilities.SetImageExtent(static_cast<float>(entry.image->GetWidth()) / resolution,
                                         static_cast<float>(entry.image->GetHeight()) / resolution,
                                         resolution);
  }
}

TW_UINT16 CTwainDispatcher::OfferedCount() const
{
  const size_t pending = session_.pendingImages.size();
  const size_t offered = session_.transfersLeft < 0
                             ? pending
                             : std::min(pending, static_cast<size_t>(session_.transfersLeft));
  return static_cast<TW_UINT16>(offered);
}

// In state 600 the image to come; in state 700 the image being or just transferred.
TW_UINT16 CTwainDispatcher::GetImageInfo(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageInfo Entry");
  if (state_ == kStateTransferring) {
    if (triplet.data == nullptr) {
      return Fail(TWCC_BADVALUE);
    }
    std::memcpy(triplet.data, &session_.transferInfo, sizeof session_.transferInfo);
    return TWRC_SUCCESS;
  }
  if (session_.pendingImages.empty() || state_ != kStateTransferReady) {
    return Fail(TWCC_SEQERROR);
  }
  TW_IMAGEINFO info{};
  if (triplet.data == nullptr || !FillImageInfo(session_.pendingImages.front(),
                                                session_.capabilities.TransferMechanism(), info)) {
    return Fail(TWCC_BADVALUE);
  }
  std::memcpy(triplet.data, &info, sizeof info);
  session_.planeCounter = 0;
  return TWRC_SUCCESS;
}

// The source has one frame, which no application can change: the whole plate, from the image
// to come (or the last one) when its spacing is known, else the largest plate.
TW_UINT16 CTwainDispatcher::GetImageLayout(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageLayout Entry");
  if (triplet.data == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  TW_IMAGELAYOUT layout{};
  layout.Frame = session_.capabilities.Frame();
  layout.DocumentNumber = 1;
  layout.PageNumber = 1;
  layout.FrameNumber = 1;
  std::memcpy(triplet.data, &layout, sizeof layout);
  return TWRC_SUCCESS;
}

// The default frame is the one frame. Setting and resetting belong to state 400; a frame other
// than the source's is answered with the one it keeps (TWRC_CHECKSTATUS), as a source whose
// frame is fixed does.
TW_UINT16 CTwainDispatcher::NegotiateImageLayout(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("NegotiateImageLayout Entry MSG %d", triplet.message);
  if (triplet.message != MSG_GETDEFAULT && state_ != kStateOpen) {
    return Fail(TWCC_SEQERROR);
  }
  if (triplet.data == nullptr) {
    return Fail(TWCC_BADVALUE);
  }
  TW_IMAGELAYOUT asked{};
  std::memcpy(&asked, triplet.data, sizeof asked);
  const TW_UINT16 status = GetImageLayout(triplet);
  if (status != TWRC_SUCCESS || triplet.message != MSG_SET) {
    return status;
  }
  TW_IMAGELAYOUT kept{};
  std::memcpy(&kept, triplet.data, sizeof kept);
  const TW_FRAME& a = asked.Frame;
  const TW_FRAME& k = kept.Frame;
  auto same = [](const TW_FIX32& x, const TW_FIX32& y) {
    return x.Whole == y.Whole && x.Frac == y.Frac;
  };
  const bool unchanged = same(a.Left, k.Left) && same(a.Top, k.Top) && same(a.Right, k.Right) &&
                         same(a.Bottom, k.Bottom);
  return unchanged ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
}

// Images are all the source transfers.
TW_UINT16 CTwainDispatcher::GetXferGroup(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetXferGroup Entry");
  if (!InState({kStateOpen, kStateEnabled, kStateTransferReady})) {
    return Fail(TWCC_SEQERROR);
  }
  if (triplet.data == nullptr) {
    return Fail(TWCC_BADVALUE);
  }
  const TW_UINT32 group = DG_IMAGE;
  std::memcpy(triplet.data, &group, sizeof group);
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::GetPendingXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetPendingXfer Entry");
  if (!InState({kStateOpen, kStateEnabled, kStateTransferReady, kStateTransferring})) {
    session_.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // A query only reports, in state 700 as in the others.
  auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.data);
  pending->Count = OfferedCount();
  return TWRC_SUCCESS;
}

// Ends the image just transferred (state 700) or skips the next one (state 600); either counts
// against CAP_XFERCOUNT. With none left to offer the source is back in state 500, where the
// application disables it; images beyond the count stay pending until then, as any image the
// application does not take.
TW_UINT16 CTwainDispatcher::EndPendingXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("EndPendingXfer Entry");
  if (triplet.data == nullptr) {
    return Fail(TWCC_BADVALUE);
  }
  auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.data);
  if (!InState({kStateTransferReady, kStateTransferring})) {
    pending->Count = OfferedCount();
    return Fail(TWCC_SEQERROR);
  }
  // A transferred image has left the list already; a skipped one or the rest of a memory
  // transfer broken off leaves it now.
  if ((state_ == kStateTransferReady || session_.partialTransfer) &&
      !session_.pendingImages.empty()) {
    session_.pendingImages.pop_front();
  }
  session_.partialTransfer = false;
  session_.transferRow = 0;
  if (session_.transfersLeft > 0) {
    --session_.transfersLeft;
  }
  pending->Count = OfferedCount();
  if (pending->Count != 0) {
    state_ = kStateTransferReady;
    DescribeNextImage();
    return TWRC_SUCCESS;
  }
  state_ = kStateEnabled;
  // Without a user interface the application decides when to disable; one that asked for the
  // source's interface is told that the session is over, as a user closing it would.
  if (session_.showUI) {
    NotifyCloseDSReq();
  }
  return TWRC_SUCCESS;
}

TW_UINT16 CTwainDispatcher::ResetPendingXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("ResetPendingXfer Entry");
  if (!InState({kStateTransferReady, kStateTransferring})) {
    session_.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (triplet.data == nullptr) {
    session_.conditionCode = TWCC_BADVALUE;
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
  if (!InState({kStateOpen, kStateEnabled, kStateTransferReady})) {
    return Fail(TWCC_SEQERROR);
  }
  if (triplet.data == nullptr) {
    return Fail(TWCC_BADVALUE);
  }
  // One whole plane per transfer call when the image is known; before it, the largest plane of
  // the last acquisition (smaller buffers take strips of rows).
  uint32_t size =
      session_.lastPlaneBytes != 0 ? session_.lastPlaneBytes : kDefaultMemoryBufferBytes;
  if (state_ == kStateTransferReady) {
    if (session_.pendingImages.empty() || !IsUsable(session_.pendingImages.front())) {
      return Fail(TWCC_SEQERROR);
    }
    size = PlaneBytes(*session_.pendingImages.front().image,
                      session_.capabilities.TransferMechanism());
  }
  auto* setup = static_cast<TW_SETUPMEMXFER*>(triplet.data);
  setup->MinBufSize = size;
  setup->MaxBufSize = size;
  setup->Preferred = size;
  return TWRC_SUCCESS;
}

// One strip of whole rows per call, as many as the application's buffer holds: one call per
// plane with the buffer the source asks for. State 600 starts the first pending image; in 700
// the calls continue it until TWRC_XFERDONE.
TW_UINT16 CTwainDispatcher::GetImageMemXfer(TwainTriplet& triplet)
{
  VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Entry");
  const bool starting = state_ == kStateTransferReady;
  if (session_.pendingImages.empty() ||
      !(starting || (state_ == kStateTransferring && session_.partialTransfer))) {
    VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Ended status %x", TWRC_FAILURE);
    return Fail(TWCC_SEQERROR);
  }
  auto* transfer = static_cast<TW_IMAGEMEMXFER*>(triplet.data);
  const VXImage* image = IsUsable(session_.pendingImages.front())
                             ? session_.pendingImages.front().image.get()
                             : nullptr;
  // The samples as DAT_IMAGEINFO described them for the negotiated mechanism, one plane after
  // the other: an image of several planes announced interleaved for the native bitmap cannot
  // come this way, and it stays pending for the transfer that was negotiated.
  const TW_UINT16 mechanism = session_.capabilities.TransferMechanism();
  if (starting && image != nullptr && image->GetChannels() > 1 && mechanism == TWSX_NATIVE) {
    VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Ended status %x", TWRC_FAILURE);
    return Fail(TWCC_SEQERROR);
  }
  if (starting) {
    session_.planeCounter = 0;
    session_.transferRow = 0;
  }
  const uint32_t sampleBytes = image != nullptr ? DeliveredBytesPerSample(*image, mechanism) : 0;
  const uint32_t bytesPerRow =
      image != nullptr ? static_cast<uint32_t>(image->GetWidth()) * sampleBytes : 0;
  // The buffer must be described as exactly one of pointer or handle and hold one row at least;
  // otherwise nothing is written and the image stays.
  uint8_t* destination = nullptr;
  bool valid = transfer != nullptr && image != nullptr && session_.planeCounter >= 0 &&
               static_cast<uint32_t>(session_.planeCounter) < image->GetChannels();
  if (valid) {
    const TW_MEMORY& memory = transfer->Memory;
    const TW_UINT32 kind = memory.Flags & (TWMF_POINTER | TWMF_HANDLE);
    if (kind == TWMF_POINTER) {
      destination = static_cast<uint8_t*>(memory.TheMem);
    } else if (kind == TWMF_HANDLE) {
      destination = static_cast<uint8_t*>(win32::LockMemory(memory.TheMem));
    }
    valid = destination != nullptr && memory.Length >= bytesPerRow;
  }
  if (!valid) {
    if (destination != nullptr && (transfer->Memory.Flags & TWMF_HANDLE) != 0) {
      win32::UnlockMemory(transfer->Memory.TheMem);
    }
    VX_TRACE(TraceLog::INFORMATION)("GetImageMemXfer Ended status %x", TWRC_FAILURE);
    return Fail(TWCC_BADVALUE);
  }
  if (starting) {
    FillImageInfo(session_.pendingImages.front(), mechanism, session_.transferInfo);
  }

  const uint32_t height = static_cast<uint32_t>(image->GetHeight());
  const uint32_t rows =
      std::min(height - session_.transferRow, transfer->Memory.Length / bytesPerRow);
  transfer->Compression = TWCP_NONE;
  transfer->BytesPerRow = bytesPerRow;
  transfer->Columns = static_cast<TW_UINT32>(image->GetWidth());
  transfer->Rows = rows;
  transfer->XOffset = 0;
  transfer->YOffset = session_.transferRow;
  const uint8_t* source = image->GetPlanePtr(static_cast<uint32_t>(session_.planeCounter));
  for (uint32_t row = 0; row < rows; ++row) {
    CopyRow(destination + static_cast<size_t>(row) * bytesPerRow,
            source + static_cast<ptrdiff_t>(session_.transferRow + row) * image->GetStride(),
            transfer->Columns, *image, sampleBytes);
  }
  transfer->BytesWritten = rows * bytesPerRow;
  if ((transfer->Memory.Flags & TWMF_HANDLE) != 0) {
    win32::UnlockMemory(transfer->Memory.TheMem);
  }
  session_.transferRow += rows;
  if (session_.transferRow >= height) {
    session_.transferRow = 0;
    ++session_.planeCounter;
  }

  TW_UINT16 status = TWRC_SUCCESS;
  session_.partialTransfer = true;
  if (static_cast<uint32_t>(session_.planeCounter) >= image->GetChannels()) {
    session_.pendingImages.pop_front();
    session_.partialTransfer = false;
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
  if (state_ != kStateTransferReady || session_.pendingImages.empty()) {
    Fail(TWCC_SEQERROR);
  } else if (triplet.data == nullptr) {
    Fail(TWCC_BADVALUE);
  } else {
    // The bitmap holds 8-bit samples, interleaved: when DAT_IMAGEINFO announced other samples
    // for the negotiated mechanism, this is not the transfer the application prepared for, and
    // the image stays pending for the one it negotiated.
    TW_IMAGEINFO info{};
    TW_IMAGEINFO announced{};
    const bool described = FillImageInfo(session_.pendingImages.front(), TWSX_NATIVE, info) &&
                           FillImageInfo(session_.pendingImages.front(),
                                         session_.capabilities.TransferMechanism(), announced);
    if (described && !SameSamples(info, announced)) {
      Fail(TWCC_SEQERROR);
      VX_TRACE(TraceLog::INFORMATION)("GetImageNativeXfer Ended status %x", status);
      return status;
    }
    VX_TRACE(TraceLog::INFORMATION)("GetImageNativeXfer send hDib image");
    TW_HANDLE dib = ScanToDIB();
    if (dib != nullptr) {
      // The receiving field is pointer-sized: the handle is an address. The block is the
      // application's from here on.
      std::memcpy(triplet.data, &dib, sizeof dib);
      session_.transferInfo = described ? info : TW_IMAGEINFO{};
      session_.partialTransfer = false;
      state_ = kStateTransferring;
      status = TWRC_XFERDONE;
    } else {
      Fail(TWCC_LOWMEMORY);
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
  if (!session_.pendingImages.empty() && session_.pendingImages.front().image != nullptr) {
    VXBitmap bitmap;
    // The entry leaves the list only with a bitmap made: when memory is short the image stays
    // pending and the application may try again.
    if (bitmap.SetFromBuffer(*session_.pendingImages.front().image) && PackDib(bitmap, dib) &&
        dib != nullptr) {
      // The header carries the resolution that DAT_IMAGEINFO reports.
      if (auto* header = static_cast<uint8_t*>(win32::LockMemory(dib))) {
        const int32_t pels = PelsPerMeter(session_.pendingImages.front().pixelSpacing);
        velor::core::StoreLittle<int32_t>(header + kXPelsPerMeterOffset, pels);
        velor::core::StoreLittle<int32_t>(header + kYPelsPerMeterOffset, pels);
        win32::UnlockMemory(dib);
      }
      session_.pendingImages.pop_front();
    } else {
      dib = nullptr;
    }
  }
  VX_TRACE(TraceLog::INFORMATION)
  ("ScanToDIB return %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(dib)));
  return dib;
}
