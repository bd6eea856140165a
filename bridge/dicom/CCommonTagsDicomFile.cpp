/*
 * Opens a DICOM file through the access library, copies selected elements into the object's
 * fields, and extracts one unencoded frame and one icon into locked global memory. Load drives the
 * work: it closes the former file, opens the new one, reads the header values and runs the pixel
 * and icon steps. The element readers search from the shared root node, or from a sequence item,
 * and leave their target alone when the element is missing, so the defaults set by Reset survive.
 * Both image steps share the same sizing and allocation helpers. Buffers that the caller has not
 * taken are freed at the next Load or Close.
 */
#include "bridge/dicom/CCommonTagsDicomFile.h"

#include <cstdio>
#include <cstring>

#include "foundations/core/StringUtils.h"
#include "foundations/core/TraceLog.h"
#include "platform/dcmacc/DcmAcc.h"
#include "platform/win32/MemoryHandle.h"

using namespace velor::core;

namespace {

// The access library's element identifiers the reader finds by id.
constexpr int32_t kRowsId = 526;
constexpr int32_t kColumnsId = 527;
constexpr int32_t kBitsAllocatedId = 535;
constexpr int32_t kBitsStoredId = 536;
constexpr int32_t kIconImageSequenceId = 920;
constexpr int32_t kPixelDataId = 1788;

// A text value is read through a buffer of this size; longer values are refused.
constexpr uint32_t kTextBufferSize = 260;

// The largest pixel buffer the reader allocates (a result image is far below it).
constexpr uint64_t kMaxPixelBytes = 1ull << 31;

std::string TagText(uint16_t group, uint16_t element)
{
  // The text needs 11 characters and a terminator, for example "(0018,700a)"; the hex digits come
  // out in lower case.
  char text[16];
  std::snprintf(text, sizeof text, "(%04x,%04x)", group, element);
  return text;
}

void TraceRead(uint16_t group, uint16_t element, const char* label, const std::string& status)
{
  const std::string line = TagText(group, element) + " (" + label + ") : " + status;
  // The line is passed as an argument, not as the format, because status can hold text from the
  // file and a percent sign in it must not be interpreted.
  VX_TRACE(TraceLog::INFORMATION)("%s", line.c_str());
}

// The value as text, up to its first zero byte.
std::string ValueText(const DCT_Node* node)
{
  const uint8_t* bytes = node->ValueBytes();
  const uint32_t length = node->ValueLength();
  // The value carries its own length and need not end in a zero byte, so the search is bounded by
  // it. Eight bytes holding "1.2.840" and a zero give seven characters; without a zero the whole
  // length is used.
  const void* zero = length == 0 ? nullptr : std::memchr(bytes, 0, length);
  const size_t size = zero == nullptr ? length : static_cast<const uint8_t*>(zero) - bytes;
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

double ParseDecimal(const std::string& text)
{
  double value = 0;
  StringToDouble(text, value);
  return value;
}

// Reads the text of a decimal element; parse takes the value and gives the trace status.
template <typename Parse>
bool ReadDecimalText(DCT_Node* root, uint16_t group, uint16_t element, const char* label,
                     Parse parse)
{
  DCT_Node* node = root == nullptr ? nullptr : root->FindNode(group, element);
  std::string status = "Not found";
  bool read = false;
  if (node != nullptr) {
    status = "Found without values";
    // An empty value, or one of 260 bytes or more, never reaches parse, so the caller's targets
    // keep what they had and the result is false.
    if (node->ValueLength() > 0 && node->ValueLength() < kTextBufferSize) {
      // parse stores the numbers through its captured references. A true result therefore means
      // that text was present, not that it was a valid number.
      status = parse(ValueText(node));
      read = true;
    }
  }
  TraceRead(group, element, label, status);
  return read;
}

// Returns the locked address of a zero-filled block, or null. Size 0 is refused too, which lets
// callers pass on an unsupported format as a zero size without a check of their own.
void* AllocateLockedBlock(uint64_t size)
{
  if (size == 0 || size > kMaxPixelBytes)
    return nullptr;
  void* handle = win32::AllocateMemory(win32::kMemoryMoveable | win32::kMemoryZeroInit,
                                       static_cast<size_t>(size));
  return handle == nullptr ? nullptr : win32::LockMemory(handle);
}

// Takes the pointer by reference and clears it, so a second call on the same variable does
// nothing.
void FreeLockedBlock(void*& block)
{
  if (block != nullptr) {
    win32::UnlockMemory(block);
    win32::FreeMemory(block);
    block = nullptr;
  }
}

// The bytes one sample takes for the bits stored; the file's bits allocated must give the same
// width, since the library copies frames by bits allocated.
uint32_t SampleBytes(uint16_t bitsStored, uint16_t bitsAllocated)
{
  const uint32_t bytes = CCommonTagsDicomFile::BytesPerSample(bitsStored);
  // Stored 12 with allocated 16 gives 2 bytes. Stored 12 with allocated 12 fails the multiple-of-8
  // test, and stored 8 with allocated 16 fails the width comparison (1 against 2); both give 0, so
  // no buffer is made.
  if (bytes == 0 || bitsAllocated % 8 != 0 || bitsAllocated / 8 != bytes)
    return 0;
  return bytes;
}

} // namespace

CCommonTagsDicomFile::CCommonTagsDicomFile()
{
  // Reset frees the buffers, so it relies on the null initialisers of the two buffer pointers in
  // the class declaration.
  CCommonTagsDicomFile::Reset();
}

CCommonTagsDicomFile::~CCommonTagsDicomFile()
{
  // Derived parts are already destroyed here, so the file is closed directly and not through the
  // virtual Close and Reset.
  if (root_ != nullptr)
    DcmCloseFile(root_);
  root_ = nullptr;
  FreeBuffers();
}

uint32_t CCommonTagsDicomFile::BytesPerSample(uint16_t bits)
{
  switch (bits) {
  case 8:
    return 1;
  case 10:
  case 12:
  case 14:
  case 16:
    return 2;
  case 32:
    return 4;
  default:
    // An unlisted bit count ends as a zero image size, and so as a null buffer.
    return 0;
  }
}

void CCommonTagsDicomFile::Reset()
{
  pixelSpacing_[0] = pixelSpacing_[1] = 0;
  // These placeholders are what the getters return when the file lacks the element, since ReadText
  // leaves its target unchanged then.
  detectorId_ = "Unknown";
  calibrationDate_ = "19000101";
  inverted_ = 0;
  samplesPerPixel_ = 0;
  rows_ = columns_ = 0;
  imagerPixelSpacing_[0] = imagerPixelSpacing_[1] = 0;
  // Assumed for a file without the Bits Allocated element. Bits stored has no such fallback: its 0
  // prevents any pixel allocation.
  bitsAllocated_ = 16;
  bitsStored_ = 0;
  FreeBuffers();
  iconInverted_ = 0;
  iconSamplesPerPixel_ = 0;
  iconRows_ = iconColumns_ = iconBitsAllocated_ = iconBitsStored_ = 0;
  manufacturer_ = "Unknown";
  modelName_ = "Unknown";
  kvp_ = exposureTime_ = tubeCurrent_ = doseProduct_ = 0;
  // Only forgets the pointer. An open file must be closed before Reset runs, or its node tree can
  // no longer be reached.
  root_ = nullptr;
}

void CCommonTagsDicomFile::FreeBuffers()
{
  FreeLockedBlock(pixelBuffer_);
  FreeLockedBlock(iconBuffer_);
}

void* CCommonTagsDicomFile::TakePixelBuffer()
{
  // Clearing the member keeps Reset and the destructor from freeing a block the caller now owns. A
  // second call returns null until another Load fills it.
  void* buffer = pixelBuffer_;
  pixelBuffer_ = nullptr;
  return buffer;
}

void* CCommonTagsDicomFile::TakeIconBuffer()
{
  void* buffer = iconBuffer_;
  iconBuffer_ = nullptr;
  return buffer;
}

bool CCommonTagsDicomFile::Close()
{
  // Closing comes first because Reset drops root_. Reset is virtual, so a derived object's
  // override runs as well. With no file open this is just a reset.
  if (root_ != nullptr)
    DcmCloseFile(root_);
  root_ = nullptr;
  Reset();
  return true;
}

bool CCommonTagsDicomFile::ReadText(uint16_t group, uint16_t element, const char* label,
                                    std::string& target, DCT_Node* item)
{
  // With an item given, the search starts there, so the icon's elements are looked up in its own
  // item and not from the root.
  DCT_Node* parent = item != nullptr ? item : root_;
  DCT_Node* node = parent == nullptr ? nullptr : parent->FindNode(group, element);
  std::string status = "Not found";
  bool read = false;
  if (node != nullptr) {
    status = "Found without values";
    if (node->ValueLength() >= kTextBufferSize) {
      status = "Value too long (" + std::to_string(node->ValueLength()) + " bytes), not read";
    } else if (node->ValueLength() > 0) {
      std::string value = ValueText(node);
      // DICOM pads text to an even length with a space: "MONOCHROME2" has 11 characters and is
      // stored as 12. Without this trim the exact comparisons in Load and RetrieveIcon would fail.
      // One space at most is removed.
      if (!value.empty() && value.back() == ' ')
        value.pop_back();
      target = value;
      status = value;
      read = true;
    }
  }
  TraceRead(group, element, label, status);
  return read;
}

bool CCommonTagsDicomFile::ReadUS(uint16_t group, uint16_t element, const char* label,
                                  uint16_t& target, DCT_Node* item)
{
  DCT_Node* parent = item != nullptr ? item : root_;
  DCT_Node* node = parent == nullptr ? nullptr : parent->FindNode(group, element);
  if (node == nullptr) {
    TraceRead(group, element, label, "Not found");
    return false;
  }
  target = node->GetUSValue();
  TraceRead(group, element, label, "Value=" + std::to_string(target));
  return true;
}

bool CCommonTagsDicomFile::ReadDecimal(uint16_t group, uint16_t element, const char* label,
                                       double& target)
{
  return ReadDecimalText(root_, group, element, label, [&](const std::string& text) {
    target = ParseDecimal(text);
    return "Value =" + FormatDouble(target, std::ios_base::fmtflags{});
  });
}

bool CCommonTagsDicomFile::ReadDecimalPair(uint16_t group, uint16_t element, const char* label,
                                           double& first, double& second)
{
  return ReadDecimalText(root_, group, element, label, [&](const std::string& text) {
    // A backslash separates DICOM values. For "0.1\0.2" cut is 3, giving 0.1 and 0.2. A lone "0.1"
    // goes wholly to first, and second becomes 0.
    const size_t cut = text.find('\\');
    first = ParseDecimal(text.substr(0, cut));
    second = cut == std::string::npos ? 0 : ParseDecimal(text.substr(cut + 1));
    return "Value1 =" + FormatDouble(first, std::ios_base::fmtflags{}) +
           " Value2 =" + FormatDouble(second, std::ios_base::fmtflags{});
  });
}

bool CCommonTagsDicomFile::ReadUSPair(uint16_t group, uint16_t element, uint16_t (&target)[2])
{
  DCT_Node* node = root_ == nullptr ? nullptr : root_->FindNode(group, element);
  if (node == nullptr || node->ValueLength() < 4)
    return false;
  const uint8_t* bytes = node->ValueBytes();
  // Built low byte first, whatever the alignment of the value: bytes 2C 01 give 300. Bytes after
  // the fourth are ignored, and a shorter value leaves target untouched.
  target[0] = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  target[1] = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
  return true;
}

bool CCommonTagsDicomFile::ReadCodeSequence(uint16_t group, uint16_t element,
                                            std::vector<std::string>& codes)
{
  DCT_Node* sequence = root_ == nullptr ? nullptr : root_->FindNode(group, element);
  if (sequence == nullptr)
    return false;
  bool found = false;
  // Codes are appended, so the caller must clear the vector. Items without a code are skipped, and
  // the result is true only if at least one was added.
  for (DCT_Node* item = sequence->SeqGetHead(); item != nullptr; item = item->Next()) {
    DCT_Node* code = item->FindNode(0x0008, 0x0100);
    if (code == nullptr)
      continue;
    // Unlike ReadText, this keeps the whole value, including any padding byte.
    codes.emplace_back(reinterpret_cast<const char*>(code->ValueBytes()), code->ValueLength());
    found = true;
  }
  return found;
}

bool CCommonTagsDicomFile::Load(const std::string& path)
{
  // Frees buffers not yet taken and runs the virtual Reset, so a derived Load must set its own
  // values after calling this one.
  Close();
  root_ = DcmOpenFile(path.c_str(), 256);
  if (root_ == nullptr)
    return false;

  ReadText(0x0008, 0x0016, "SOP Class UID", sopClassUid_);
  ReadText(0x0008, 0x0060, "Modality", modality_);
  // The first value goes to index 1, which the row getter returns, and the second to index 0 for
  // the column getter: "0.1\0.2" gives row 0.1 and column 0.2.
  ReadDecimalPair(0x0018, 0x1164, "ImagerPixelSpacing", imagerPixelSpacing_[1],
                  imagerPixelSpacing_[0]);
  ReadText(0x0018, 0x700A, "DetectorID", detectorId_);
  ReadText(0x0018, 0x700C, "Date of Last Detector Calibration", calibrationDate_);
  std::string photometric;
  if (ReadText(0x0028, 0x0004, "Photometric interpretation", photometric)) {
    if (photometric == "MONOCHROME1" || photometric == "MONOCHROME2" ||
        photometric == "PALETTE COLOR")
      samplesPerPixel_ = 1;
    else if (photometric == "RGB")
      samplesPerPixel_ = 3;
    else
      samplesPerPixel_ = 0;
    inverted_ = photometric == "MONOCHROME1" ? 1 : 0;
  }
  uint16_t samples = 0;
  // A count of 1 overrides the photometric result, so an unrecognised interpretation with one
  // sample is still loaded. Any other count is ignored: RGB stays 3.
  if (ReadUS(0x0028, 0x0002, "Samples per Pixel", samples) && samples == 1)
    samplesPerPixel_ = 1;
  ReadUS(0x0028, 0x0010, "Number of rows", rows_);
  ReadUS(0x0028, 0x0011, "Number of columns", columns_);
  ReadDecimalPair(0x0028, 0x0030, "PixelSpacing", pixelSpacing_[1], pixelSpacing_[0]);
  if (DCT_Node* node = root_->FindNode(kBitsAllocatedId)) {
    bitsAllocated_ = node->GetUSValue();
    VX_TRACE(TraceLog::INFORMATION)("Element (Bits allocated) : Value =%u", bitsAllocated_);
  } else {
    VX_TRACE(TraceLog::INFORMATION)("Element (Bits allocated) : Not found");
  }
  if (DCT_Node* node = root_->FindNode(kBitsStoredId)) {
    bitsStored_ = node->GetUSValue();
    VX_TRACE(TraceLog::INFORMATION)("Element (Bits Stored) : Value =%u", bitsStored_);
  } else {
    VX_TRACE(TraceLog::INFORMATION)("Element (Bits Stored) : Not found");
  }
  // Must follow the reads of rows, columns, samples and both bit counts, since the buffer size is
  // computed from those fields.
  RetrievePixelData();
  ReadDecimal(0x0018, 0x0060, "KV", kvp_);
  // Milliseconds become seconds: 200 gives 0.2.
  if (ReadDecimal(0x0018, 0x1150, "Exposure time (mS)", exposureTime_))
    exposureTime_ /= 1000;
  // One dGy is 100 mGy, so 0.5 dGy*cm*cm becomes 50 mGy*cm*cm.
  if (ReadDecimal(0x0018, 0x115E, "Image and Fluoroscopy Area Dose Product (dGy*cm*cm)",
                  doseProduct_))
    doseProduct_ *= 100;
  // Microamperes become milliamperes: 8000 gives 8.
  if (ReadDecimal(0x0018, 0x8151, "X-ray Tube Current in uA", tubeCurrent_))
    tubeCurrent_ /= 1000;
  ReadText(0x0008, 0x0070, "Manufacturer", manufacturer_);
  ReadText(0x0008, 0x1090, "Model name", modelName_);
  ReadText(0x0010, 0x0020, "Patient ID", patientId_);
  ReadText(0x0018, 0x1401, "AcquisitionDeviceProcessingCode", processingCode_);
  anatomicCodes_.clear();
  ReadCodeSequence(0x0008, 0x2228, anatomicCodes_);
  ReadText(0x0020, 0x4000, "ImageComments", imageComments_);
  RetrieveIcon();
  // True means the file was opened. Elements, frame or icon may still be absent, so callers check
  // the buffers for null.
  return true;
}

void CCommonTagsDicomFile::RetrievePixelData()
{
  VX_TRACE(TraceLog::DEBUG)("CCommonTagsDicomFile::RetrievePixelData entry");
  DCT_Node* pixels = root_->FindNode(kPixelDataId);
  if (pixels != nullptr) {
    VX_TRACE(TraceLog::DEBUG)("CCommonTagsDicomFile::RetrievePixelData pde Ok");
    if (pixels->IsEncodedPixelData() == 0) {
      VX_TRACE(TraceLog::DEBUG)("CCommonTagsDicomFile::RetrievePixelData encoded pixel ok");
      // Sized by the bits allocated, which the library copies with.
      const uint32_t bytes = SampleBytes(bitsStored_, bitsAllocated_);
      // The cast makes the whole product 64-bit, as large dimensions would overflow 32 bits. With
      // 2000 columns, 1500 rows, one sample and 2 bytes it is 6,000,000.
      const uint64_t size = static_cast<uint64_t>(columns_) * rows_ * samplesPerPixel_ * bytes;
      // A value shorter than the frame cannot give it: nothing is allocated for it.
      void* buffer = size <= pixels->ValueLength() ? AllocateLockedBlock(size) : nullptr;
      if (buffer != nullptr) {
        VX_TRACE(TraceLog::DEBUG)("CCommonTagsDicomFile::RetrievePixelData memory allocation ok");
        // Copies frame 0; a nonzero answer means success. The narrowing cast loses nothing,
        // because the allocator has already refused sizes above 2^31.
        if (pixels->GetPixelData(0, static_cast<uint32_t>(size), buffer) != 0) {
          pixelBuffer_ = buffer;
        } else {
          VX_TRACE(TraceLog::DEBUG)("CCommonTagsDicomFile::RetrievePixelData getpixel failed");
          FreeLockedBlock(buffer);
        }
      }
    }
  }
  VX_TRACE(TraceLog::DEBUG)
  ("CCommonTagsDicomFile::RetrievePixelData exit: pImageBrute=%p", pixelBuffer_);
}

void CCommonTagsDicomFile::RetrieveIcon()
{
  DCT_Node* sequence = root_->FindNode(kIconImageSequenceId);
  if (sequence == nullptr)
    return;
  // An item lacking a needed element is passed over for the next one, while a complete item of an
  // unsupported kind ends the search. At most one icon is kept.
  for (DCT_Node* item = sequence->SeqGetHead(); item != nullptr; item = item->Next()) {
    DCT_Node* rows = item->FindNode(kRowsId);
    DCT_Node* columns = item->FindNode(kColumnsId);
    DCT_Node* pixels = item->FindNode(kPixelDataId);
    if (rows == nullptr || columns == nullptr || pixels == nullptr)
      continue;
    // Stored before the later checks, so the icon dimensions can be set while the icon buffer is
    // null; the buffer is what shows that an icon was read.
    iconRows_ = rows->GetUSValue();
    iconColumns_ = columns->GetUSValue();
    std::string photometric;
    if (!ReadText(0x0028, 0x0004, "Photometric interpretation", photometric, item))
      continue;
    if (photometric != "MONOCHROME1" && photometric != "MONOCHROME2")
      return;
    uint16_t samples = 0;
    if (!ReadUS(0x0028, 0x0002, "Samples per Pixel", samples, item))
      continue;
    if (samples != 1)
      return;
    iconSamplesPerPixel_ = 1;
    iconInverted_ = photometric == "MONOCHROME1" ? 1 : 0;
    DCT_Node* allocated = item->FindNode(kBitsAllocatedId);
    DCT_Node* stored = item->FindNode(kBitsStoredId);
    if (allocated == nullptr || stored == nullptr)
      continue;
    iconBitsAllocated_ = allocated->GetUSValue();
    iconBitsStored_ = stored->GetUSValue();
    const uint32_t bytes = SampleBytes(iconBitsStored_, iconBitsAllocated_);
    // A 128 by 128 icon with 8 bits stored and allocated takes 16,384 bytes. Samples are left out
    // because only single-sample icons get this far.
    const uint64_t size = static_cast<uint64_t>(iconColumns_) * iconRows_ * bytes;
    if (pixels->IsEncodedPixelData() != 0 || size > pixels->ValueLength())
      return;
    void* buffer = AllocateLockedBlock(size);
    if (buffer == nullptr)
      continue;
    if (pixels->GetPixelData(0, static_cast<uint32_t>(size), buffer) != 0) {
      iconBuffer_ = buffer;
    } else {
      FreeLockedBlock(buffer);
    }
    return;
  }
}
