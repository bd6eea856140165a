#pragma once

// The records the bridge exchanges with the older imaging host. All of them are packed (no
// alignment padding), little-endian, and zero-initialised before they are filled; texts are
// NUL-terminated 8-bit texts, "float" a 32-bit and "double" a 64-bit IEEE number. Every offset
// the host relies on is checked below.
//
// Records that hold pointers (SImage, SVideoAcquisition, SACQUISITION_INPUT_PARAM_V1, the name
// record and the version node) were 32-bit on the host's original platform; on x86-64 each
// pointer takes 8 bytes, so these records are pointer-sized here:
//   SImage                       24 bytes: four 32-bit fields, then the pixel pointer at 16
//   SVideoAcquisition            24 bytes: three pointers
//   SACQUISITION_INPUT_PARAM_V1 104 bytes: the 32-bit version, 4 bytes of alignment, 12 pointers
//   velor::bridge::PersonName    40 bytes: five pointers
//   velor::bridge::VersionNode   32 bytes: four pointers

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The image itself: geometry, sample layout and the pixel buffer (a locked movable global block
// that the host owns once the record is sent). Samples follow row after row: one byte each for 8
// bits per sample, two (little-endian) for 10 to 16 bits, four for 32.
struct SImage
{
  uint32_t width;
  uint32_t height;
  uint32_t samplesPerPixel;
  int32_t bitsPerSample;
  void* pixels;
};

struct SInfoPixel
{
  double width;
  double height;
};

// The computed-radiography result record.
struct SIlmoAcquisition
{
  uint8_t reserved0[4];
  int32_t eImageType; // 0 unknown, 14 intraoral, 15 panoramic, 16 cephalometric
  SInfoPixel sInfoPixel;
  uint8_t reserved24[64];
  int16_t sHolderPlace;
  uint8_t reserved90[192];
  char Manufacturer[64];
  char strModelName[64];
  uint8_t reserved410[6];
};

struct SPixelSize
{
  double x;
  double y;
};

struct SGRAY_DOSE
{
  float areaDose;   // mGy*cm*cm
  float doseWidth;  // mGy*mm
  int32_t doseKind; // 1 no dose width, 2 dose width
};

// The panoramic result record.
struct SEXPOSURE_DATA
{
  uint16_t unProgNum;
  char szProgName[30];
  uint8_t ucMode;
  float fKv;
  float fMa;
  float fS;
  uint32_t unShotNum;
  int16_t nNbZones;
  uint8_t SINFOZONE[40]; // up to ten zones of two 16-bit values
  SGRAY_DOSE dose;
  SPixelSize PixelSize;
  SPixelSize PixelRealSize;
  char szSerialNumber[65];
  char szMaskDate[11];
  uint32_t dwHardwareType;
};

// The cephalometric result record.
struct SCNT_EXPOSURE_DATA
{
  uint16_t unProgNum;
  char szProgName[30];
  float fKv;
  float fMa;
  float fS;
  uint32_t unShotNum;
  int16_t nAngle;
  SGRAY_DOSE dose;
  int16_t centreX;
  int16_t centreY;
  double value66; // always 1.0
  uint8_t reserved74[64];
  double value138; // always 1.0
  uint8_t reserved146[50];
  SPixelSize PixelSize;
  char szSerialNumber[65];
  char szMaskDate[11];
  uint8_t bRightCeph;
  uint32_t dwHardwareType;
};

// Padding samples counted along the first half of one image edge pair.
struct SInfosCornerPair
{
  int32_t horizontal;
  int32_t vertical;
};

struct SInfosCorner
{
  SInfosCornerPair TL;
  SInfosCornerPair TR;
  SInfosCornerPair BL;
  SInfosCornerPair BR;
};

// The intraoral sensor result record.
struct SZepAcquisitionData
{
  int32_t eImageType;
  uint8_t reserved4[4];
  SInfoPixel sInfoPixel;
  char strSerialNumber[16];
  char strMaskingDate[10];
  int16_t nNiveauMin;
  int16_t nNiveauMax;
  uint8_t reserved54[2];
  SInfosCorner sInfosCorner;
  uint8_t reserved88[48];
};

// The video result record: three fixed global blocks holding texts, owned by the host.
struct SVideoAcquisition
{
  char* strModelName;
  char* strAnatomicCodes;
  char* strComments;
};

// The host's patient record, passed to the prepare-acquisition export. Texts are in the
// system's ANSI code page. Its size beyond the patient ID is the host's; the bridge reads at
// most 64 bytes of every text.
struct SHOST_PATIENT_PARAM
{
  uint8_t reserved0[2];
  char givenName[64];
  char familyName[64];
  char patientId[64];
};

#pragma pack(pop)

namespace velor::bridge {

// Five person-name parts: family, given, middle, prefix, suffix; null means not given.
struct PersonName
{
  const char* parts[5];
};

// One entry of the version list: name, version, date and the next entry (null at the end).
// Texts and nodes belong to the bridge.
struct VersionNode
{
  char* name;
  char* version;
  char* date;
  VersionNode* next;
};

inline constexpr size_t kTextFieldSize = 64;

} // namespace velor::bridge

// The acquisition input record. Every pointer may be null: the value is not given.
struct SACQUISITION_INPUT_PARAM_V1
{
  int32_t version; // 1
  const velor::bridge::PersonName* patientName;
  const char* patientId;
  const int32_t* birthDate; // year, month, day, hours, minutes, seconds
  const int32_t* sex;
  const char* studyInstanceUid;
  const char* studyId;
  const char* accessionNumber;
  const char* studyDescription;
  const char* institutionName;
  const char* institutionAddress;
  const velor::bridge::PersonName* referringPhysicianName;
  const char* departmentName;
};

static_assert(sizeof(SImage) == 24);
static_assert(offsetof(SImage, width) == 0);
static_assert(offsetof(SImage, height) == 4);
static_assert(offsetof(SImage, samplesPerPixel) == 8);
static_assert(offsetof(SImage, bitsPerSample) == 12);
static_assert(offsetof(SImage, pixels) == 16);

static_assert(sizeof(SIlmoAcquisition) == 416);
static_assert(offsetof(SIlmoAcquisition, eImageType) == 4);
static_assert(offsetof(SIlmoAcquisition, sInfoPixel) + offsetof(SInfoPixel, width) == 8);
static_assert(offsetof(SIlmoAcquisition, sInfoPixel) + offsetof(SInfoPixel, height) == 16);
static_assert(offsetof(SIlmoAcquisition, sHolderPlace) == 88);
static_assert(offsetof(SIlmoAcquisition, Manufacturer) == 282);
static_assert(offsetof(SIlmoAcquisition, strModelName) == 346);

static_assert(sizeof(SEXPOSURE_DATA) == 215);
static_assert(offsetof(SEXPOSURE_DATA, unProgNum) == 0);
static_assert(offsetof(SEXPOSURE_DATA, szProgName) == 2);
static_assert(offsetof(SEXPOSURE_DATA, ucMode) == 32);
static_assert(offsetof(SEXPOSURE_DATA, fKv) == 33);
static_assert(offsetof(SEXPOSURE_DATA, fMa) == 37);
static_assert(offsetof(SEXPOSURE_DATA, fS) == 41);
static_assert(offsetof(SEXPOSURE_DATA, unShotNum) == 45);
static_assert(offsetof(SEXPOSURE_DATA, nNbZones) == 49);
static_assert(offsetof(SEXPOSURE_DATA, SINFOZONE) == 51);
static_assert(offsetof(SEXPOSURE_DATA, dose) + offsetof(SGRAY_DOSE, areaDose) == 91);
static_assert(offsetof(SEXPOSURE_DATA, dose) + offsetof(SGRAY_DOSE, doseWidth) == 95);
static_assert(offsetof(SEXPOSURE_DATA, dose) + offsetof(SGRAY_DOSE, doseKind) == 99);
static_assert(offsetof(SEXPOSURE_DATA, PixelSize) + offsetof(SPixelSize, x) == 103);
static_assert(offsetof(SEXPOSURE_DATA, PixelSize) + offsetof(SPixelSize, y) == 111);
static_assert(offsetof(SEXPOSURE_DATA, PixelRealSize) + offsetof(SPixelSize, x) == 119);
static_assert(offsetof(SEXPOSURE_DATA, PixelRealSize) + offsetof(SPixelSize, y) == 127);
static_assert(offsetof(SEXPOSURE_DATA, szSerialNumber) == 135);
static_assert(offsetof(SEXPOSURE_DATA, szMaskDate) == 200);
static_assert(offsetof(SEXPOSURE_DATA, dwHardwareType) == 211);

static_assert(sizeof(SCNT_EXPOSURE_DATA) == 293);
static_assert(offsetof(SCNT_EXPOSURE_DATA, szProgName) == 2);
static_assert(offsetof(SCNT_EXPOSURE_DATA, fKv) == 32);
static_assert(offsetof(SCNT_EXPOSURE_DATA, fMa) == 36);
static_assert(offsetof(SCNT_EXPOSURE_DATA, fS) == 40);
static_assert(offsetof(SCNT_EXPOSURE_DATA, unShotNum) == 44);
static_assert(offsetof(SCNT_EXPOSURE_DATA, nAngle) == 48);
static_assert(offsetof(SCNT_EXPOSURE_DATA, dose) + offsetof(SGRAY_DOSE, areaDose) == 50);
static_assert(offsetof(SCNT_EXPOSURE_DATA, dose) + offsetof(SGRAY_DOSE, doseWidth) == 54);
static_assert(offsetof(SCNT_EXPOSURE_DATA, dose) + offsetof(SGRAY_DOSE, doseKind) == 58);
static_assert(offsetof(SCNT_EXPOSURE_DATA, centreX) == 62);
static_assert(offsetof(SCNT_EXPOSURE_DATA, centreY) == 64);
static_assert(offsetof(SCNT_EXPOSURE_DATA, value66) == 66);
static_assert(offsetof(SCNT_EXPOSURE_DATA, reserved74) == 74);
static_assert(offsetof(SCNT_EXPOSURE_DATA, value138) == 138);
static_assert(offsetof(SCNT_EXPOSURE_DATA, reserved146) == 146);
static_assert(offsetof(SCNT_EXPOSURE_DATA, PixelSize) + offsetof(SPixelSize, x) == 196);
static_assert(offsetof(SCNT_EXPOSURE_DATA, PixelSize) + offsetof(SPixelSize, y) == 204);
static_assert(offsetof(SCNT_EXPOSURE_DATA, szSerialNumber) == 212);
static_assert(offsetof(SCNT_EXPOSURE_DATA, szMaskDate) == 277);
static_assert(offsetof(SCNT_EXPOSURE_DATA, bRightCeph) == 288);
static_assert(offsetof(SCNT_EXPOSURE_DATA, dwHardwareType) == 289);

static_assert(sizeof(SZepAcquisitionData) == 136);
static_assert(offsetof(SZepAcquisitionData, eImageType) == 0);
static_assert(offsetof(SZepAcquisitionData, sInfoPixel) + offsetof(SInfoPixel, width) == 8);
static_assert(offsetof(SZepAcquisitionData, sInfoPixel) + offsetof(SInfoPixel, height) == 16);
static_assert(offsetof(SZepAcquisitionData, strSerialNumber) == 24);
static_assert(offsetof(SZepAcquisitionData, strMaskingDate) == 40);
static_assert(offsetof(SZepAcquisitionData, nNiveauMin) == 50);
static_assert(offsetof(SZepAcquisitionData, nNiveauMax) == 52);
static_assert(offsetof(SZepAcquisitionData, sInfosCorner) + offsetof(SInfosCorner, TL) == 56);
static_assert(offsetof(SZepAcquisitionData, sInfosCorner) + offsetof(SInfosCorner, TR) == 64);
static_assert(offsetof(SZepAcquisitionData, sInfosCorner) + offsetof(SInfosCorner, BL) == 72);
static_assert(offsetof(SZepAcquisitionData, sInfosCorner) + offsetof(SInfosCorner, BR) == 80);

static_assert(sizeof(SVideoAcquisition) == 3 * sizeof(void*));

static_assert(offsetof(SHOST_PATIENT_PARAM, givenName) == 2);
static_assert(offsetof(SHOST_PATIENT_PARAM, familyName) == 66);
static_assert(offsetof(SHOST_PATIENT_PARAM, patientId) == 130);

static_assert(sizeof(SACQUISITION_INPUT_PARAM_V1) == 8 + 12 * sizeof(void*));
static_assert(sizeof(velor::bridge::PersonName) == 5 * sizeof(void*));
static_assert(sizeof(velor::bridge::VersionNode) == 4 * sizeof(void*));
