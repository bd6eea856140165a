// The Load and Reset of the four result kinds.
#include <cstring>

#include "bridge/dicom/CCRTagsDicomFile.h"
#include "bridge/dicom/CCephTagsDicomFile.h"
#include "bridge/dicom/CPANOTagsDicomFile.h"
#include "bridge/dicom/CZepTagsDicomFile.h"
#include "foundations/core/StringUtils.h"
#include "foundations/core/TraceLog.h"
#include "platform/dcmacc/DcmAcc.h"

namespace {

// Copies a value of at most capacity bytes to the start of a field; a longer value is refused
// (false) rather than cut. An empty value copies nothing: an empty value's bytes have no address.
bool CopyValue(const DCT_Node& node, void* field, size_t capacity)
{
  // The length is checked before anything is written, so a refused value leaves the field as it
  // was. No NUL is added: a caller that needs one passes a smaller capacity, as the region code
  // does with 31 of 32 bytes.
  const uint32_t length = node.ValueLength();
  if (length > capacity)
    return false;
  if (length > 0)
    std::memcpy(field, node.ValueBytes(), length);
  return true;
}

} // namespace

CPANOTagsDicomFile::CPANOTagsDicomFile()
{
  // The qualified call names the version that runs. During construction, a virtual call would not
  // reach an override in a derived class anyway.
  CPANOTagsDicomFile::Reset();
}

void CPANOTagsDicomFile::Reset()
{
  CCommonTagsDicomFile::Reset();
  programNumber_ = 0;
  numberOfZones_ = 0;
  std::memset(zones_, 0, sizeof zones_);
  std::memset(anatomicRegionCode_, 0, sizeof anatomicRegionCode_);
  // Kind 1, the area dose, holds until Load finds a dose width.
  doseWidthKind_ = 1;
  doseWidth_ = 0;
}

bool CPANOTagsDicomFile::Load(const std::string& path)
{
  // The base Load comes first because the reads below work on the tree behind Root().
  if (!CCommonTagsDicomFile::Load(path))
    return false;
  ReadUS(0x0009, 0x1121, "Program number", programNumber_);
  numberOfZones_ = 0;
  ReadUS(0x0009, 0x1123, "Number of zones", numberOfZones_);
  VX_TRACE(TraceLog::DEBUG)("Search for zones");
  VX_TRACE(TraceLog::DEBUG)("CPANOTagsDicomFile");
  // A zone list longer than its 40 bytes is refused rather than cut inside a zone.
  if (DCT_Node* zones = Root()->FindNode(0x0009, 0x1124)) {
    if (!CopyValue(*zones, zones_, kZoneBytes))
      VX_TRACE(TraceLog::ERROR)("Zones of %u bytes do not fit, not read", zones->ValueLength());
  }
  VX_TRACE(TraceLog::INFORMATION)("Search of anatomic region's dicom Id");
  VX_TRACE(TraceLog::INFORMATION)("CPANOTagsDicomFile");
  // The code value is looked up under the region's node and not from the root, since the same tag
  // can occur in other sequences.
  if (DCT_Node* region = Root()->FindNode(0x0008, 0x2218)) {
    // The last byte of the field stays its terminating zero.
    if (DCT_Node* code = region->FindNode(0x0008, 0x0100)) {
      if (!CopyValue(*code, anatomicRegionCode_, kCodeBytes - 1))
        VX_TRACE(TraceLog::ERROR)
      ("Anatomic region code of %u bytes does not fit, not read", code->ValueLength());
    }
  }
  VX_TRACE(TraceLog::INFORMATION)
  ("GetAnatomicRegionId : Anatomic region is %.127s", anatomicRegionCode_);
  VX_TRACE(TraceLog::DEBUG)("Search for Dose Width");
  double width = 0;
  // The file's number is divided by 1000, so 2500 gives a width of 2.5. Kind 2 tells
  // LoadDcmPanoImage to trace the width instead of the area dose.
  if (ReadDecimal(0x0018, 0x1405, "Relative X-Ray Exposure", width)) {
    doseWidthKind_ = 2;
    doseWidth_ = static_cast<float>(width / 1000);
  }
  // A missing name becomes empty, so none is kept from an earlier load. An empty text matches
  // every digitizer in the machine table, which leaves the choice to the model name.
  if (!ReadText(0x0018, 0x702B, "detectorManufacturerName", detectorManufacturer_))
    detectorManufacturer_.clear();
  VX_TRACE(TraceLog::INFORMATION)("Dose Width %g", static_cast<double>(doseWidth_));
  return true;
}

CCephTagsDicomFile::CCephTagsDicomFile()
{
  CCephTagsDicomFile::Reset();
}

void CCephTagsDicomFile::Reset()
{
  CCommonTagsDicomFile::Reset();
  programNumber_ = 0;
  angle_ = 0;
  centre_[0] = centre_[1] = 0;
}

bool CCephTagsDicomFile::Load(const std::string& path)
{
  if (!CCommonTagsDicomFile::Load(path))
    return false;
  ReadUS(0x0009, 0x1121, "Program Number", programNumber_);
  ReadDecimal(0x0018, 0x1510, "PositionerPrimaryAngle", angle_);
  // Both coordinates come from one tag. LoadDcmCephImage passes them on for hardware code 4.
  ReadUSPair(0x0009, 0x1159, centre_);
  return true;
}

CZepTagsDicomFile::CZepTagsDicomFile()
{
  CZepTagsDicomFile::Reset();
}

void CZepTagsDicomFile::Reset()
{
  CCommonTagsDicomFile::Reset();
  minLevel_ = maxLevel_ = 0;
  paddingValue_ = 0;
}

bool CZepTagsDicomFile::Load(const std::string& path)
{
  if (!CCommonTagsDicomFile::Load(path))
    return false;
  // Kept as text here; LoadDcmZepImage turns it into the image type number.
  ReadText(0x0018, 0x1401, "AcquisitionDeviceProcessingCode", zepProcessingCode_);
  ReadUS(0x0009, 0x1134, "Zep Max", maxLevel_);
  ReadUS(0x0009, 0x1133, "Zep Min", minLevel_);
  ReadUS(0x0028, 0x0120, "Pixel padding value", paddingValue_);
  // The sensors pad with 4095 whatever the file says.
  paddingValue_ = 4095;
  return true;
}

CCRTagsDicomFile::CCRTagsDicomFile()
{
  CCRTagsDicomFile::Reset();
}

void CCRTagsDicomFile::Reset()
{
  CCommonTagsDicomFile::Reset();
  imageKind_ = Unknown;
  holderPosition_ = 0;
  anatomicStructure_ = 0;
}

bool CCRTagsDicomFile::Load(const std::string& path)
{
  if (!CCommonTagsDicomFile::Load(path))
    return false;
  // Just the presence of the sequence is recorded, not its content. It must be known before the
  // body part is judged, because it decides between the two JAW cases.
  anatomicStructure_ = Root()->FindNode(0x0008, 0x2228) != nullptr ? 1 : 0;
  VX_TRACE(TraceLog::INFORMATION)
  ("(0x0008,0x2228) Primary Anatomic Structure Sequence%s",
   anatomicStructure_ != 0 ? " Found" : " NotFound");
  std::string bodyPart;
  // SKULL gives a cephalometric image; JAW gives an intraoral one with the anatomic structure
  // sequence and a panoramic one without it. The comparison is exact, and another body part leaves
  // the kind as it was, Unknown after Reset.
  if (ReadText(0x0018, 0x0015, "Body Part Examined", bodyPart)) {
    if (bodyPart == "SKULL")
      imageKind_ = Cephalometric;
    else if (bodyPart == "JAW")
      imageKind_ = anatomicStructure_ != 0 ? Intraoral : Panoramic;
  }
  VX_TRACE(TraceLog::INFORMATION)("ImageKind (unknown=0, io=14, pano=15, ceph=16)=%d", imageKind_);
  ReadUS(0x0009, 0x117C, "HolderPosition", holderPosition_);
  ReadText(0x0018, 0x1260, "PlateType", plateType_);
  return true;
}
