/*
 * Connects the image codec interface to the DICOM reading and writing functions. Loading goes
 * either to the main image or to the embedded icon, depending on the flags, while saving hands an
 * open file to the Secondary Capture writer. The description and icon queries parse the file
 * afresh on each call, so no parsed state is kept between calls.
 */
#include "foundations/vxcodec/dicom/VXImageCodec_Dicom.h"

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/dicom/DicomImageFile.h"
#include "foundations/vxcodec/dicom/DicomSecondaryCapture.h"

using namespace velor::vxcodec;

const char* const* VXImageCodec_Dicom::Extensions() const
{
  static const char* const kExtensions[] = {"dcm", "dicom", "pano",   "zep",    "ceph", "zmb",
                                            "sc",  "io",    "crceph", "crpano", "crio", nullptr};
  return kExtensions;
}

const VXImageCodecSignature* const* VXImageCodec_Dicom::Signatures() const
{
  static const uint8_t kMagic[] = {0x44, 0x49, 0x43, 0x4D};
  // The four bytes are compared at offset 128, after the preamble of a DICOM file, so a match
  // needs at least 132 bytes.
  static const VXImageCodecSignature kMagicSignature = {128, 4, kMagic};
  static const VXImageCodecSignature* const kSignatures[] = {&kMagicSignature, nullptr};
  return kSignatures;
}

bool VXImageCodec_Dicom::Load(VXImage* image, const std::string& path,
                              VXImageProgressCallback callback, void* user, int flags)
{
  // A thumbnail request takes the icon path, which receives neither the callback nor its user
  // pointer.
  if ((flags & velor::vxcodec::kLoadThumbnail) != 0)
    return LoadThumbnail(image, path);
  return DicomLoadImage(path, image, callback, user);
}

bool VXImageCodec_Dicom::Save(VXBuffer2D* buffer, const std::string& path,
                              VXImageProgressCallback callback, void* user, int /*flags*/)
{
  if (buffer == nullptr || path.empty())
    return false;
  FILE* file = FileOpenUtf8(path, "wb");
  if (file == nullptr)
    return false;
  const bool written = DicomWriteSecondaryCapture(user, file, buffer, callback);
  // The close runs even after a failed write, and its result counts because buffered bytes may
  // reach the disk only here.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

bool VXImageCodec_Dicom::ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                                  int /*flags*/)
{
  if (description == nullptr)
    return false;
  // Reset before the file is opened, so a failed open or parse does not leave an earlier file's
  // values behind.
  ResetImageFileInfo(description);
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  DicomFileImage parsed;
  if (!DicomReadImageFile(file.get(), parsed, false, false))
    return false;
  const DicomImageRecord& record = parsed.image;
  *description =
      VXBuffer2DInfo(record.columns, record.rows, record.samplesPerPixel, record.bitsStored, true);
  return true;
}

bool VXImageCodec_Dicom::HasThumbnail(const std::string& path)
{
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  DicomFileImage parsed;
  // The parse result is not consulted; the icon record alone decides the answer.
  DicomReadImageFile(file.get(), parsed, false, true);
  return velor::vxcodec::DicomIconIsUsable(parsed.icon);
}

bool VXImageCodec_Dicom::LoadThumbnail(VXImage* image, const std::string& path)
{
  if (image == nullptr || path.empty())
    return false;
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return false;
  DicomFileImage parsed;
  DicomReadImageFile(file.get(), parsed, false, true);
  const DicomImageRecord& icon = parsed.icon;
  // Comparing only the first 13 characters also matches a value with trailing padding. Palette
  // icons are refused here, before any pixels are decoded.
  if (!velor::vxcodec::DicomIconIsUsable(icon) ||
      icon.photometric.compare(0, 13, "PALETTE COLOR") == 0)
    return false;
  return velor::vxcodec::DicomLoadRecord(icon, parsed.bigEndian, *image, nullptr, nullptr);
}
