// The orientation letters of one image axis, at ranks 0 to 2.
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"

#include <string>

namespace VemraDental::DataModule {

class PatientOrientationSetDataType
{
public:
  using DirectionList = MultiCodedStringDataType<CodedStringDataType<PatientOrientation::Enum>,
                                                 PatientOrientationRank::Enum>;
  static constexpr uint32_t RankCount = 3;

  PatientOrientationSetDataType() = default;
  PatientOrientationSetDataType(const PatientOrientationSetDataType& other) { *this = other; }
  PatientOrientationSetDataType& operator=(const PatientOrientationSetDataType& other);
  virtual ~PatientOrientationSetDataType() { Directions.Clear(); }

  // Leaves the three ranks present and null.
  virtual void Clear();
  bool IsNull() const;
  // The letters of the set ranks, run together.
  std::string ToString() const;
  std::string ToDescription() const;
  // One letter per rank from the first three characters.
  void FromString(const std::string& text);

  DirectionList Directions;
};

// Axis lists parse and write one set per value.
inline void ParseMultiValueElement(PatientOrientationSetDataType& element, const std::string& piece)
{
  element.FromString(piece);
}

} // namespace VemraDental::DataModule
