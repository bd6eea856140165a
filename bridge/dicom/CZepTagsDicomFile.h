#pragma once

#include "bridge/dicom/CCommonTagsDicomFile.h"

// An intraoral sensor result: the sensor's levels, the padding value and its processing code.
class CZepTagsDicomFile : public CCommonTagsDicomFile
{
public:
  CZepTagsDicomFile();
  void Reset() override;
  bool Load(const std::string& path) override;

  uint16_t GetMinLevel() const { return minLevel_; }
  uint16_t GetMaxLevel() const { return maxLevel_; }
  uint16_t GetPixelPaddingValue() const { return paddingValue_; }
  const std::string& GetZepProcessingCode() const { return zepProcessingCode_; }

private:
  uint16_t minLevel_;
  uint16_t maxLevel_;
  uint16_t paddingValue_;
  std::string zepProcessingCode_;
};
