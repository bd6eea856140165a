#pragma once

#include "bridge/dicom/CCommonTagsDicomFile.h"

// A cephalometric result: program number, positioner angle and the centre coordinates.
class CCephTagsDicomFile : public CCommonTagsDicomFile
{
public:
  CCephTagsDicomFile();
  void Reset() override;
  bool Load(const std::string& path) override;

  uint16_t GetProgramNumber() const { return programNumber_; }
  double GetPositionerPrimaryAngle() const { return angle_; }
  uint16_t GetCentreX() const { return centre_[0]; }
  uint16_t GetCentreY() const { return centre_[1]; }

private:
  uint16_t programNumber_;
  double angle_;
  uint16_t centre_[2];
};
