#pragma once

#include <cstdint>
#include <string>

#include "bridge/records/HostRecords.h"

class CCommonTagsDicomFile;
class CCephTagsDicomFile;

// Turning a DICOM result file into the host's records: the image (SImage) and the result record
// of the device kind. Every conversion fills records the caller allocated (zero-initialised);
// on success the SImage's pixel buffer belongs to the caller.
namespace velor::bridge {

// Result kinds of the general conversion.
enum class ResultKind : int32_t
{
  None = 0,
  Panoramic = 3,
  Cephalometric = 6,
  Intraoral = 8,
  Video = 9,
  ComputedRadiography = 13,
};

// Fills the image from a loaded reader and takes over its pixel buffer; with reduce, samples
// deeper than 12 bits are scaled to 12; MONOCHROME1 samples are inverted. False (the record
// unchanged) without pixels or with zero rows or columns.
bool FillSImage(CCommonTagsDicomFile& reader, SImage& image, bool reduce);

// Frees the SImage's pixel buffer, when it has one.
void ReleaseImagePixels(SImage& image);

bool LoadDcmCRImage(const std::string& path, SImage* image, SIlmoAcquisition* record);
bool LoadDcmPanoImage(const std::string& path, SImage* image, SEXPOSURE_DATA* record);
bool LoadDcmCephImage(const std::string& path, SImage* image, SCNT_EXPOSURE_DATA* record);
bool LoadDcmCephImage(CCephTagsDicomFile& reader, SImage* image, SCNT_EXPOSURE_DATA* record);
bool LoadDcmZepImage(const std::string& path, SImage* image, SZepAcquisitionData* record);
bool LoadDcmVideoImage(const std::string& path, SImage* image, SVideoAcquisition* record);
bool LoadDcmIconImage(const std::string& path, SImage* image);

// The kind a file's SOP class and modality give.
ResultKind KindOfResult(const std::string& sopClassUid, const std::string& modality);
// The size of a kind's result record; 0 for None.
size_t ResultRecordSize(ResultKind kind);

// Loads the file, picks its kind, allocates the kind's record (a locked, zero-initialised
// movable block) and converts. On failure nothing is left allocated and record is null.
bool LoadDcmResult(const std::string& path, SImage* image, void*& record, ResultKind& kind);

} // namespace velor::bridge
