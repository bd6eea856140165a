/*
 * Adds four values to those of the common tag reader and hands them out through read-only getters,
 * with the one-byte flag exposed as a bool.
 */
#pragma once

#include "bridge/dicom/CCommonTagsDicomFile.h"

// A computed-radiography result: the kind of image, the holder position and the plate type.
class CCRTagsDicomFile : public CCommonTagsDicomFile
{
public:
  enum ImageKind : int32_t
  {
    Unknown = 0,
    Intraoral = 14,
    Panoramic = 15,
    Cephalometric = 16,
  };

  CCRTagsDicomFile();
  void Reset() override;
  bool Load(const std::string& path) override;

  int32_t GetImageKind() const { return imageKind_; }
  uint16_t GetHolderPosition() const { return holderPosition_; }
  const std::string& GetPlateType() const { return plateType_; }
  bool HasAnatomicStructure() const { return anatomicStructure_ != 0; }

private:
  // Kept as a plain int32_t, so a number outside the enumerators can be held and returned
  // unchanged.
  int32_t imageKind_;
  uint16_t holderPosition_;
  std::string plateType_;
  uint8_t anatomicStructure_;
};
