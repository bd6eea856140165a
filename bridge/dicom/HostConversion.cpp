/*
 * Converts a DICOM result file into the image and the device record that the host works with.
 * LoadDcmResult is the general entry: it loads the file once to learn its SOP class and modality,
 * derives the kind from them, allocates a zeroed record of that kind's size and calls the matching
 * loader, which loads the file again with its own reader. The loaders get their pixels through
 * FillSImage, which moves the buffer out of the reader, reduces deep samples and then inverts, and
 * after that they fill the record from the tags. LoadDcmIconImage repeats the image steps for the
 * file's icon.
 */
#include "bridge/dicom/HostConversion.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "bridge/dicom/CCRTagsDicomFile.h"
#include "bridge/dicom/CCephTagsDicomFile.h"
#include "bridge/dicom/CPANOTagsDicomFile.h"
#include "bridge/dicom/CZepTagsDicomFile.h"
#include "bridge/machines/PanoramicMachineTable.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/MemoryHandle.h"

namespace velor::bridge {
namespace {

// Copies text into a field of size bytes: at most size - 1 characters and the NUL.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text)
{
  // N is deduced from the array, so a plain pointer does not compile here. A text of 40 characters
  // for a 32-byte field gives length 31, and the NUL lands in field[31], still inside.
  const size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Serves both the records of AllocateRecord and the pixel buffers taken from a reader, so a pixel
// buffer must be a block that these two calls accept. Null is allowed, which lets failure paths
// release without checking first.
void FreeBlock(void* block)
{
  if (block != nullptr) {
    win32::UnlockMemory(block);
    win32::FreeMemory(block);
  }
}

void* AllocateRecord(size_t size)
{
  // A movable block is known by a handle, and locking it gives the address that callers use. The
  // zeroing matters: the loaders leave some fields unwritten and add to the corner counters
  // instead of setting them.
  void* handle = win32::AllocateMemory(win32::kMemoryMoveable | win32::kMemoryZeroInit, size);
  return handle == nullptr ? nullptr : win32::LockMemory(handle);
}

// The index counts samples, not bytes. Copying the two bytes avoids reading through a uint16_t
// pointer that may not be aligned.
uint16_t Sample16(const void* pixels, size_t index)
{
  uint16_t value;
  std::memcpy(&value, static_cast<const uint8_t*>(pixels) + index * 2, 2);
  return value;
}

void SetSample16(void* pixels, size_t index, uint16_t value)
{
  std::memcpy(static_cast<uint8_t*>(pixels) + index * 2, &value, 2);
}

// The samples of the first width x height cells reduced to 12 bits in place.
void ReduceTo12Bits(void* pixels, size_t count)
{
  // The starting values are the opposite ends of the range, so the first sample replaces them.
  uint16_t maximum = 0;
  uint16_t minimum = 65535;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t s = Sample16(pixels, i);
    maximum = std::max(maximum, s);
    minimum = std::min(minimum, s);
  }
  // An all-zero image gets a range of 1 here. It then passes through the normal scaling and stays
  // zero, without the trace below.
  if (maximum == 0)
    maximum = 1;
  // A flat image has a range of 0, which the scaling would divide by. Its samples become 0
  // instead: an image filled with 700 ends up black before any inversion, and the caller still
  // marks it as 12 bits.
  if (maximum == minimum) {
    std::memset(pixels, 0, count * 2);
    // Once per image: a message per sample would flood the trace file.
    VX_TRACE(TraceLog::ERROR)("Image with Max == Min --> no data ");
    return;
  }
  // Stretches minimum..maximum over 0..4095, rounding down. With minimum 1000 and maximum 5000,
  // the sample 3000 becomes 2000 * 4095 / 4000 = 2047. The largest product, 65535 * 4095, still
  // fits in 32 bits.
  const uint32_t range = static_cast<uint32_t>(maximum) - minimum;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t s = Sample16(pixels, i);
    SetSample16(pixels, i, static_cast<uint16_t>((s - minimum) * 4095u / range));
  }
}

void Invert(void* pixels, size_t count, int32_t bitsPerSample)
{
  // The highest value of the depth: 4095 for 12 bits, so a sample of 100 becomes 3995. Depths of
  // 32 and more are handled apart because shifting a 32-bit value by 32 is undefined.
  const uint32_t top = (bitsPerSample >= 32) ? 0xFFFFFFFFu : ((1u << bitsPerSample) - 1);
  // Above 8 bits a sample takes two bytes, otherwise one. The depth passed in must therefore
  // describe the buffer as it is now, after any reduction.
  if (bitsPerSample > 8) {
    for (size_t i = 0; i < count; ++i)
      SetSample16(pixels, i, static_cast<uint16_t>(top - Sample16(pixels, i)));
  } else {
    auto* bytes = static_cast<uint8_t*>(pixels);
    for (size_t i = 0; i < count; ++i)
      bytes[i] = static_cast<uint8_t>(top - bytes[i]);
  }
}

std::string ProgramName(uint16_t programNumber)
{
  return "P" + std::to_string(programNumber);
}

// Parsing stops at the first character that is not a digit, and a text without a leading number
// gives 0. "4" and "4A" both give 4.
int32_t DecimalCode(const std::string& text)
{
  return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

// Clearing the pointer makes a second call harmless. LoadDcmResult relies on this, because a
// loader may already have released the pixels before reporting failure.
void ReleaseImagePixels(SImage& image)
{
  FreeBlock(image.pixels);
  image.pixels = nullptr;
}

bool FillSImage(CCommonTagsDicomFile& reader, SImage& image, bool reduce)
{
  // These checks come before the first write, so a refused reader leaves the image as it was.
  if (reader.GetColumns() == 0 || reader.GetRows() == 0 || reader.GetPixelBuffer() == nullptr)
    return false;
  image.width = reader.GetColumns();
  image.height = reader.GetRows();
  image.samplesPerPixel = reader.GetSamplesPerPixel();
  image.bitsPerSample = reader.GetBitsStored();
  // Ownership moves from the reader to the image here. The old pointer is overwritten without
  // being freed, so a caller that reuses an SImage must release its pixels first.
  image.pixels = reader.TakePixelBuffer();
  // The buffer holds width x height x samples samples; the steps below take the first
  // width x height of them, as the host expects.
  const size_t count = static_cast<size_t>(image.width) * image.height;
  // Depths of 13 to 16 bits end up as 12. The reduction has to come before the inversion, which
  // takes its top value from bitsPerSample: 4095 after the reduction, not 65535.
  if (reduce && image.bitsPerSample > 12) {
    VX_TRACE(TraceLog::WARNING)("Convert image bps n->12");
    // Only two-byte samples are scaled; 32-bit ones are left to the host.
    if (image.bitsPerSample <= 16) {
      ReduceTo12Bits(image.pixels, count);
      image.bitsPerSample = 12;
    }
  }
  if (reader.IsInverted()) {
    VX_TRACE(TraceLog::INFORMATION)("Pixel image invert");
    if (image.bitsPerSample <= 16)
      Invert(image.pixels, count, image.bitsPerSample);
  }
  return true;
}

bool LoadDcmCRImage(const std::string& path, SImage* image, SIlmoAcquisition* record)
{
  if (image == nullptr || record == nullptr || path.empty())
    return false;
  CCRTagsDicomFile reader;
  if (!reader.Load(path))
    return false;
  // Images with 8 stored bits are refused here. The test comes first, so in that case the pixels
  // are not taken and the image stays untouched.
  if (reader.GetBitsStored() == 8 || !FillSImage(reader, *image, true)) {
    reader.Close();
    return false;
  }
  record->eImageType = reader.GetImageKind();
  VX_TRACE(TraceLog::INFORMATION)("SIlmoAcquisition::eImageType = %d", record->eImageType);
  CopyField(record->Manufacturer, reader.GetManufacturer());
  VX_TRACE(TraceLog::INFORMATION)("SIlmoAcquisition::Manufacturer = %s", record->Manufacturer);
  CopyField(record->strModelName, reader.GetModelName());
  VX_TRACE(TraceLog::INFORMATION)("SIlmoAcquisition::strModelName = %s", record->strModelName);
  record->sHolderPlace = static_cast<int16_t>(reader.GetHolderPosition());
  VX_TRACE(TraceLog::INFORMATION)("SIlmoAcquisition::sHolderPlace = %d", record->sHolderPlace);
  record->sInfoPixel.height = reader.GetImagerPixelSpacingRow();
  record->sInfoPixel.width = reader.GetImagerPixelSpacingColumn();
  VX_TRACE(TraceLog::INFORMATION)
  ("SIlmoAcquisition::sInfoPixel = ( h=%g, w=%g)", record->sInfoPixel.height,
   record->sInfoPixel.width);
  reader.Close();
  return true;
}

bool LoadDcmPanoImage(const std::string& path, SImage* image, SEXPOSURE_DATA* record)
{
  if (image == nullptr || record == nullptr || path.empty())
    return false;
  VX_TRACE(TraceLog::DEBUG)("bLoadPanoImage");
  CPANOTagsDicomFile reader;
  // FillSImage comes last in the condition and changes the image only when it succeeds, so this
  // failure path has no pixels to release.
  if (!reader.Load(path) || !FillSImage(reader, *image, true)) {
    VX_TRACE(TraceLog::ERROR)("bLoadDcmPanoImage failed");
    return false;
  }
  SEXPOSURE_DATA& r = *record;
  r.unProgNum = reader.GetProgramNumber();
  // A default name built from the number, such as "P12" for program 12. The V610 branch further
  // down replaces it, so this must stay before that branch.
  CopyField(r.szProgName, ProgramName(r.unProgNum));
  r.ucMode = 0;
  r.fKv = static_cast<float>(reader.GetKvp());
  r.fMa = static_cast<float>(reader.GetTubeCurrent());
  r.fS = static_cast<float>(reader.GetExposureTime());
  r.unShotNum = 0;
  // At most the ten zones the record holds.
  const uint16_t zones = std::min<uint16_t>(reader.GetNumberOfZones(), 10);
  r.nNbZones = static_cast<int16_t>(zones);
  // A zone is four bytes, so ten zones are exactly the 40 bytes that the reader holds. A file that
  // claims 12 zones is stored as 10, which keeps the copy inside both arrays.
  std::memcpy(r.SINFOZONE, reader.GetZones(), zones * 4u);
  r.dose.areaDose = static_cast<float>(reader.GetDoseProduct());
  r.dose.doseWidth = reader.GetDoseWidth();
  r.dose.doseKind = reader.GetDoseWidthKind();
  r.PixelSize.x = reader.GetImagerPixelSpacingColumn();
  r.PixelSize.y = reader.GetImagerPixelSpacingRow();
  r.PixelRealSize.x = reader.GetPixelSpacingColumn();
  r.PixelRealSize.y = reader.GetPixelSpacingRow();
  CopyField(r.szSerialNumber, reader.GetDetectorId());
  CopyField(r.szMaskDate, reader.GetCalibrationDate());
  const std::string& model = reader.GetModelName();
  // For these four models the detector manufacturer's text also takes part in the lookup. For the
  // others, the first table row whose model name begins with the text decides.
  if (model == "V610" || model == "Panoura 15-16-18" || model == "Yoshida Panoura 19" ||
      model == "Generic panoramic") {
    r.dwHardwareType = HardwareCodeByModelAndDigitizer(model, reader.GetDetectorManufacturerName());
    if (model == "V610")
      CopyField(r.szProgName, reader.GetAnatomicRegionCode());
  } else {
    r.dwHardwareType = HardwareCodeByModel(model);
  }
  std::ostringstream line;
  line << "SEXPOSURE_DATA{"
       << ";unProgNum=" << r.unProgNum << ";szProgName=" << r.szProgName
       << ";ucMode=" << int(r.ucMode) << ";fKv=" << r.fKv << ";fMa=" << r.fMa << ";fS=" << r.fS
       << ";unShotNum=" << r.unShotNum << ";nNbZones=" << r.nNbZones << ";SINFOZONE{";
  // Each zone is shown as two 16-bit numbers, copied out of the raw bytes at offsets 0 and 2 of
  // its four.
  for (int i = 0; i < zones; ++i) {
    int16_t a;
    int16_t b;
    std::memcpy(&a, r.SINFOZONE + i * 4, 2);
    std::memcpy(&b, r.SINFOZONE + i * 4 + 2, 2);
    line << (i == 0 ? "" : ",") << "{" << a << "," << b << "}";
  }
  line << "}"
       << ";SGRAY_DOSE{";
  // Kind 1 stands for an area dose. The reader sets kind 2 when the file gave a dose width, and
  // then the width is traced.
  if (r.dose.doseKind == 1)
    line << r.dose.areaDose << " ( mGy*cm*cm ) }";
  else
    line << r.dose.doseWidth << " ( mGy*mm ) }";
  line << ";PixelSize{" << r.PixelSize.x << "," << r.PixelSize.y << "}"
       << ";PixelRealSize{" << r.PixelRealSize.x << "," << r.PixelRealSize.y << "}"
       << ";szSerialNumber=" << r.szSerialNumber << ";szMaskDate=" << r.szMaskDate
       << ";dwHardwareType=" << r.dwHardwareType << "}";
  VX_TRACE(TraceLog::INFORMATION)("%s", line.str().c_str());
  reader.Close();
  return true;
}

// Expects a reader that is already loaded and leaves it open, so closing it is up to the caller.
// The overload that takes a path does both.
bool LoadDcmCephImage(CCephTagsDicomFile& reader, SImage* image, SCNT_EXPOSURE_DATA* record)
{
  if (image == nullptr || record == nullptr)
    return false;
  // Read before the image is filled because it decides the reduction: with code 4 the samples keep
  // their stored depth, with other codes depths of 13 to 16 bits become 12. The same number is
  // later stored as the hardware type.
  const int32_t hardware = DecimalCode(reader.GetProcessingCode());
  if (!FillSImage(reader, *image, hardware != 4))
    return false;
  SCNT_EXPOSURE_DATA& r = *record;
  r.unProgNum = reader.GetProgramNumber();
  CopyField(r.szProgName, ProgramName(r.unProgNum));
  r.fKv = static_cast<float>(reader.GetKvp());
  r.fMa = static_cast<float>(reader.GetTubeCurrent());
  r.fS = static_cast<float>(reader.GetExposureTime());
  r.unShotNum = 0;
  const double angle = reader.GetPositionerPrimaryAngle();
  // Program 195 alone carries an angle; the others get 0. The fraction is cut toward zero, so
  // -12.7 becomes -12.
  r.nAngle = r.unProgNum == 195 ? static_cast<int16_t>(static_cast<int32_t>(angle)) : 0;
  r.dose.areaDose = static_cast<float>(reader.GetDoseProduct());
  r.dose.doseWidth = 0;
  r.dose.doseKind = 1;
  // For other codes the centre is not written, so it keeps the zeros of the caller's record.
  if (hardware == 4) {
    r.centreX = static_cast<int16_t>(reader.GetCentreX());
    r.centreY = static_cast<int16_t>(reader.GetCentreY());
  }
  r.value66 = 1.0;
  r.value138 = 1.0;
  r.PixelSize.x = reader.GetImagerPixelSpacingColumn();
  r.PixelSize.y = reader.GetImagerPixelSpacingRow();
  CopyField(r.szSerialNumber, reader.GetDetectorId());
  CopyField(r.szMaskDate, reader.GetCalibrationDate());
  // The sign is tested on whole degrees: -12.7 gives 1, while -0.5 is cut to 0 and gives 0.
  r.bRightCeph = static_cast<int32_t>(angle) < 0 ? 1 : 0;
  r.dwHardwareType = static_cast<uint32_t>(hardware);
  std::ostringstream line;
  line << "SCNT_EXPOSURE_DATA{"
       << ";unProgNum=" << r.unProgNum << ";szProgName=" << r.szProgName << ";nAngle=" << r.nAngle
       << ";fKv=" << r.fKv << ";fMa=" << r.fMa << ";fS=" << r.fS << ";unShotNum=" << r.unShotNum
       << ";dwHardwareType=" << r.dwHardwareType << ";SGRAY_DOSE{" << r.dose.areaDose
       << " ( mGy*cm*cm ) }"
       << ";PixelSize{" << r.PixelSize.x << "," << r.PixelSize.y << "}"
       << ";bRightCeph=" << (r.bRightCeph != 0 ? "true" : "false")
       << ";szSerialNumber=" << r.szSerialNumber << ";szMaskDate=" << r.szMaskDate << "}";
  VX_TRACE(TraceLog::INFORMATION)("%s", line.str().c_str());
  return true;
}

bool LoadDcmCephImage(const std::string& path, SImage* image, SCNT_EXPOSURE_DATA* record)
{
  if (image == nullptr || record == nullptr || path.empty())
    return false;
  VX_TRACE(TraceLog::DEBUG)("PanoAdaptation::NewCeph entry");
  CCephTagsDicomFile reader;
  if (!reader.Load(path) || !LoadDcmCephImage(reader, image, record)) {
    VX_TRACE(TraceLog::ERROR)("bLoadDcmCephImage failed");
    return false;
  }
  reader.Close();
  return true;
}

bool LoadDcmZepImage(const std::string& path, SImage* image, SZepAcquisitionData* record)
{
  if (image == nullptr || record == nullptr || path.empty())
    return false;
  CZepTagsDicomFile reader;
  if (!reader.Load(path) || !FillSImage(reader, *image, true)) {
    VX_TRACE(TraceLog::ERROR)("bLoadDcmZepImage failed");
    return false;
  }
  SZepAcquisitionData& r = *record;
  VX_TRACE(TraceLog::INFORMATION)("Get ZEP_TYPE");
  // The reader keeps the processing code as text; the host gets it as a number, 0 when the text
  // does not start with one.
  r.eImageType = DecimalCode(reader.GetZepProcessingCode());
  VX_TRACE(TraceLog::INFORMATION)("Get SInfoPixel");
  r.sInfoPixel.width = reader.GetImagerPixelSpacingColumn();
  r.sInfoPixel.height = reader.GetImagerPixelSpacingRow();
  VX_TRACE(TraceLog::INFORMATION)("Get SerialNumber");
  CopyField(r.strSerialNumber, reader.GetDetectorId());
  VX_TRACE(TraceLog::INFORMATION)("Get MaskingDate");
  CopyField(r.strMaskingDate, reader.GetCalibrationDate());
  VX_TRACE(TraceLog::INFORMATION)("Get Niveaux");
  r.nNiveauMin = static_cast<int16_t>(reader.GetMinLevel());
  r.nNiveauMax = static_cast<int16_t>(reader.GetMaxLevel());
  int32_t padding = reader.GetPixelPaddingValue();
  // FillSImage has already inverted the pixels, so the padding value must be inverted at the same
  // depth or the corner search would look for the wrong sample. At 12 bits, 4095 becomes 4095 -
  // 4095 = 0.
  if (reader.IsInverted()) {
    VX_TRACE(TraceLog::INFORMATION)("Invert pixel padding value");
    padding = static_cast<int32_t>((1u << std::min(image->bitsPerSample, 16)) - 1) - padding;
  }
  VX_TRACE(TraceLog::INFORMATION)("Get PixelPaddingValue =%d", padding);
  // Sample16 reads two bytes per sample, so the search is limited to depths stored that way. For
  // other depths the corner counters are left alone.
  if (image->bitsPerSample > 8 && image->bitsPerSample <= 16) {
    VX_TRACE(TraceLog::INFORMATION)("Retreive InfosCorner information");
    const size_t w = image->width;
    const size_t h = image->height;
    const auto at = [&](size_t row, size_t column) {
      return static_cast<int32_t>(Sample16(image->pixels, row * w + column)) == padding ? 1 : 0;
    };
    SInfosCorner& c = r.sInfosCorner;
    // Counts the padding samples along the first and last rows, each corner taking the half
    // nearest to it. The last row in memory counts as the top. With a width of 5, the left corners
    // take columns 0 and 1, the right ones 4 and 3, and column 2 belongs to neither.
    for (size_t i = 0; i < w / 2; ++i) {
      // These are sums over the whole half, not the length of an unbroken run. They add to what is
      // there, so the record must come in zeroed.
      c.TL.horizontal += at(h - 1, i);
      c.TR.horizontal += at(h - 1, w - 1 - i);
      c.BL.horizontal += at(0, i);
      c.BR.horizontal += at(0, w - 1 - i);
    }
    // The same count down the first and last columns. The corner sample itself is counted in both
    // directions.
    for (size_t i = 0; i < h / 2; ++i) {
      c.TL.vertical += at(h - 1 - i, 0);
      c.TR.vertical += at(h - 1 - i, w - 1);
      c.BL.vertical += at(i, 0);
      c.BR.vertical += at(i, w - 1);
    }
  }
  VX_TRACE(TraceLog::INFORMATION)("End making SExposureData");
  const SInfosCorner& c = r.sInfosCorner;
  std::ostringstream line;
  line << "SZepAcquisitionData{"
       << ";eImageType=" << r.eImageType << ";nNiveauMin=" << r.nNiveauMin
       << ";nNiveauMax=" << r.nNiveauMax << ";sInfoPixel{" << r.sInfoPixel.width << ","
       << r.sInfoPixel.height << "}"
       << ";sInfosCorner(BL/BR/TL/TR): {" << c.BL.horizontal << "," << c.BL.vertical << "}{"
       << c.BR.horizontal << "," << c.BR.vertical << "}{" << c.TL.horizontal << "," << c.TL.vertical
       << "}{" << c.TR.horizontal << "," << c.TR.vertical << "}"
       << ";strSerialNumber=" << r.strSerialNumber << ";strMaskingDate=" << r.strMaskingDate << "}";
  VX_TRACE(TraceLog::INFORMATION)("%s", line.str().c_str());
  reader.Close();
  return true;
}

bool LoadDcmVideoImage(const std::string& path, SImage* image, SVideoAcquisition* record)
{
  if (image == nullptr || record == nullptr || path.empty())
    return false;
  CCommonTagsDicomFile reader;
  if (!reader.Load(path) || !FillSImage(reader, *image, true))
    return false;
  VX_TRACE(TraceLog::INFORMATION)
  ("SVideoAcquisition::Manufacturer = %s", reader.GetManufacturer().c_str());
  VX_TRACE(TraceLog::INFORMATION)
  ("SVideoAcquisition::strModelName = %s", reader.GetModelName().c_str());
  // Joins the codes with commas, none before the first: A1 and B2 give "A1,B2".
  std::string codes;
  for (const std::string& code : reader.GetAnatomicStructureCodes())
    codes += (codes.empty() ? "" : ",") + code;
  const auto textBlock = [](const std::string& text, size_t size) {
    // A fixed block needs no lock: the allocation result is itself the address. The copy includes
    // the NUL, so size must be at least the text's length plus 1.
    auto* block = static_cast<char*>(win32::AllocateMemory(win32::kMemoryFixed, size));
    if (block != nullptr)
      std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
  };
  const std::string& model = reader.GetModelName();
  record->strModelName = textBlock(model, model.size() * 2 + 2);
  // Without codes this is a one-byte block holding an empty string, so a null pointer here means a
  // failed allocation and not a missing value.
  record->strAnatomicCodes = textBlock(codes, codes.size() + 1);
  record->strComments = textBlock(reader.GetImageComments(), reader.GetImageComments().size() + 1);
  reader.Close();
  // The record gets all three texts or none. After a failure the blocks are freed, the record is
  // cleared so that it holds no freed pointers, and the pixels taken by FillSImage are given back.
  if (record->strModelName == nullptr || record->strAnatomicCodes == nullptr ||
      record->strComments == nullptr) {
    for (char* block : {record->strModelName, record->strAnatomicCodes, record->strComments})
      win32::FreeMemory(block);
    *record = SVideoAcquisition{};
    ReleaseImagePixels(*image);
    return false;
  }
  return true;
}

bool LoadDcmIconImage(const std::string& path, SImage* image)
{
  if (image == nullptr || path.empty())
    return false;
  CCommonTagsDicomFile reader;
  if (!reader.Load(path))
    return false;
  // As in FillSImage, the checks come before the first write, so a file without an icon leaves the
  // image unchanged.
  if (reader.GetIconColumns() == 0 || reader.GetIconRows() == 0 ||
      reader.GetIconBuffer() == nullptr)
    return false;
  image->width = reader.GetIconColumns();
  image->height = reader.GetIconRows();
  image->samplesPerPixel = reader.GetIconSamplesPerPixel();
  image->bitsPerSample = reader.GetIconBitsStored();
  image->pixels = reader.TakeIconBuffer();
  const size_t count = static_cast<size_t>(image->width) * image->height;
  // Same order as in FillSImage, reduction before inversion, but the reduction is not optional
  // here.
  if (image->bitsPerSample > 12 && image->bitsPerSample <= 16) {
    VX_TRACE(TraceLog::WARNING)("Convert image bps n->12");
    ReduceTo12Bits(image->pixels, count);
    image->bitsPerSample = 12;
  }
  if (reader.IsIconInverted() && image->bitsPerSample <= 16) {
    VX_TRACE(TraceLog::INFORMATION)("Pixel image invert");
    Invert(image->pixels, count, image->bitsPerSample);
  }
  return true;
}

// Panoramic and cephalometric images share the two digital X-ray classes, so the modality
// separates them: PX is panoramic and every other modality cephalometric. For the other classes
// the modality is not looked at.
ResultKind KindOfResult(const std::string& sopClassUid, const std::string& modality)
{
  if (sopClassUid == "1.2.840.10008.5.1.4.1.1.1.1" ||
      sopClassUid == "1.2.840.10008.5.1.4.1.1.1.1.1")
    return modality == "PX" ? ResultKind::Panoramic : ResultKind::Cephalometric;
  if (sopClassUid == "1.2.840.10008.5.1.4.1.1.1")
    return ResultKind::ComputedRadiography;
  if (sopClassUid == "1.2.840.10008.5.1.4.1.1.1.3" ||
      sopClassUid == "1.2.840.10008.5.1.4.1.1.1.3.1")
    return ResultKind::Intraoral;
  if (sopClassUid == "1.2.840.10008.5.1.4.1.1.77.1.1" ||
      sopClassUid == "1.2.840.10008.5.1.4.1.1.77.1.4")
    return ResultKind::Video;
  return ResultKind::None;
}

// A new kind needs a case here as well as in the switch of LoadDcmResult. Without a size,
// LoadDcmResult gives up before allocating.
size_t ResultRecordSize(ResultKind kind)
{
  switch (kind) {
  case ResultKind::Panoramic:
    return sizeof(SEXPOSURE_DATA);
  case ResultKind::Cephalometric:
    return sizeof(SCNT_EXPOSURE_DATA);
  case ResultKind::ComputedRadiography:
    return sizeof(SIlmoAcquisition);
  case ResultKind::Intraoral:
    return sizeof(SZepAcquisitionData);
  case ResultKind::Video:
    return sizeof(SVideoAcquisition);
  case ResultKind::None:
    break;
  }
  return 0;
}

bool LoadDcmResult(const std::string& path, SImage* image, void*& record, ResultKind& kind)
{
  record = nullptr;
  kind = ResultKind::None;
  if (image == nullptr || path.empty())
    return false;
  {
    // The probe has its own scope, so it is closed and destroyed before a loader opens the same
    // file again.
    CCommonTagsDicomFile probe;
    if (!probe.Load(path))
      return false;
    // The kind stays set when a later step fails, so callers should go by the return value and not
    // by the kind.
    kind = KindOfResult(probe.GetSopClassUid(), probe.GetModality());
    probe.Close();
  }
  const size_t size = ResultRecordSize(kind);
  if (size == 0)
    return false;
  record = AllocateRecord(size);
  if (record == nullptr)
    return false;
  bool converted = false;
  switch (kind) {
  case ResultKind::Panoramic:
    converted = LoadDcmPanoImage(path, image, static_cast<SEXPOSURE_DATA*>(record));
    break;
  case ResultKind::Cephalometric:
    converted = LoadDcmCephImage(path, image, static_cast<SCNT_EXPOSURE_DATA*>(record));
    break;
  case ResultKind::ComputedRadiography:
    converted = LoadDcmCRImage(path, image, static_cast<SIlmoAcquisition*>(record));
    break;
  case ResultKind::Intraoral:
    converted = LoadDcmZepImage(path, image, static_cast<SZepAcquisitionData*>(record));
    break;
  case ResultKind::Video:
    converted = LoadDcmVideoImage(path, image, static_cast<SVideoAcquisition*>(record));
    break;
  case ResultKind::None:
    break;
  }
  // A loader can fail before it took any pixels. The image's pointer must therefore be null or a
  // releasable block on entry, because whatever it holds is freed here.
  if (!converted) {
    FreeBlock(record);
    record = nullptr;
    ReleaseImagePixels(*image);
    return false;
  }
  return true;
}

} // namespace velor::bridge
