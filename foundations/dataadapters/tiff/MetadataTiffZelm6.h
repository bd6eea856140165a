// The metadata record that the maker's imaging software keeps in the ImageDescription field of
// its TIFF files: acquisition date, comment, sensor model and tooth numbers. Every stored version
// of the record is brought to the current layout and copied into one fixed metadata area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/datamodule/vocabularies/SOPClass.h"

namespace VemraDental::DataModule {
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
class InstanceDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {

class MetadataTiffZelm6
{
public:
  // The metadata area: date at 0 (8 characters), comment at 9 (256 bytes), sensor model at 266
  // (50 bytes), four tooth numbers at 317 (2 characters each); the bytes between are zero.
  static constexpr size_t kAreaSize = 325;
  static constexpr size_t kDateOffset = 0;
  static constexpr size_t kDateSize = 8;
  static constexpr size_t kCommentOffset = 9;
  static constexpr size_t kCommentSize = 256;
  static constexpr size_t kModelOffset = 266;
  static constexpr size_t kModelSize = 50;
  static constexpr size_t kTeethOffset = 317;
  static constexpr size_t kToothCount = 4;

  MetadataTiffZelm6();
  virtual ~MetadataTiffZelm6();

  // Reads the record of the TIFF file at path (the raw bytes of its ImageDescription field);
  // false, and the metadata invalid, when the file has none or it cannot be converted.
  bool Read(const std::string& path);
  // The parse step of Read, on a record already taken from a file: the record kind comes from
  // the first letter of the file name in path; the image size chooses default pixel spacings of
  // old sensor records, and 16 bits per sample mark the oldest camera layout.
  bool Parse(const std::string& path, const std::string& record, int32_t width, int32_t height,
             int32_t bitsPerSample);

  bool IsValid() const { return valid_; }
  // Empty when the metadata are not valid.
  std::string GetSensorModel() const;
  // Secondary capture, VL photographic for a camera record, intra-oral for processing for a
  // sensor record.
  SOPClass::Enum GetSOPClass() const;
  // The acquisition date (8 characters), the comment and the tooth position texts of the area.
  std::string GetDateText() const;
  std::string GetCommentText() const;
  std::string GetToothText(size_t position) const;

  // Writes the metadata into the rows read from the file; the AND of every step, false when the
  // metadata are not valid or the patient row is missing.
  bool Apply(PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
             EquipmentDataRow* equipment, InstanceDataRow* instance);

  const std::array<uint8_t, kAreaSize>& GetArea() const { return area_; }

private:
  void ClearArea();
  std::string AreaText(size_t offset, size_t size) const;

  std::array<uint8_t, kAreaSize> area_{};
  bool valid_ = false;
};

} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
