/*
 * Extends the common reader with the panoramic tags. Load runs the base Load first and then fills
 * the fields, which the getters hand out without checks. Construction calls Reset, so a reader
 * that has loaded nothing gives zeros and dose kind 1.
 */
#pragma once

#include "bridge/dicom/CCommonTagsDicomFile.h"

// A panoramic result: program number, zones, anatomic region, dose width and the detector's
// manufacturer.
class CPANOTagsDicomFile : public CCommonTagsDicomFile
{
public:
  CPANOTagsDicomFile();
  void Reset() override;
  bool Load(const std::string& path) override;

  uint16_t GetProgramNumber() const { return programNumber_; }
  uint16_t GetNumberOfZones() const { return numberOfZones_; }
  const uint8_t* GetZones() const { return zones_; }
  // NUL-terminated, at most 31 characters.
  const char* GetAnatomicRegionCode() const { return anatomicRegionCode_; }
  int32_t GetDoseWidthKind() const { return doseWidthKind_; }
  float GetDoseWidth() const { return doseWidth_; }
  const std::string& GetDetectorManufacturerName() const { return detectorManufacturer_; }

  // Room for ten zones of four bytes, the same ten that LoadDcmPanoImage copies at most.
  static constexpr size_t kZoneBytes = 40;
  static constexpr size_t kCodeBytes = 32;

private:
  uint16_t programNumber_;
  uint16_t numberOfZones_;
  uint8_t zones_[kZoneBytes];
  char anatomicRegionCode_[kCodeBytes];
  int32_t doseWidthKind_;
  float doseWidth_;
  std::string detectorManufacturer_;
};
