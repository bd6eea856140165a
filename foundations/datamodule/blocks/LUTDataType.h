// One look-up table: its descriptor (entries, first mapped value, bits), explanation, data and
// type. Modality, VOI and palette colour tables share it.
#pragma once

#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedNumberDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/NumericEnumerations.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

class LUTDataType
{
public:
  // A descriptor's entry count of 0 stands for 65536 entries.
  static constexpr int32_t MaxEntries = 65536;

  LUTDataType() = default;
  LUTDataType(const LUTDataType& other) { *this = other; }
  LUTDataType& operator=(const LUTDataType& other);
  virtual ~LUTDataType() { Clear(); }

  // The data goes to a new empty block; the group present flag stays.
  void Clear();
  bool IsNull() const { return LUTData.IsNull(); }
  bool IsPresent() const { return groupPresent_ && LUTData.IsPresent(); }
  void SetPresent(bool b)
  {
    groupPresent_ = b;
    LUTData.SetPresent(b);
  }
  // The descriptor in words, for logs.
  std::string ToDescription() const
  {
    return std::to_string(NumberOfEntries.GetValue()) + " entries from " +
           std::to_string(FirstMappedValue.GetValue()) + ", " +
           std::to_string(BitsStored.GetValue()) + " bits";
  }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  // Takes the three descriptor values as read (the entry count as an unsigned 16-bit value) and
  // marks the group present.
  void SetDescriptor(uint16_t entries, int32_t firstMapped, int32_t bitsStored);
  // The descriptor to write; false when the entry count is not 1 to 65536.
  bool GetDescriptor(uint16_t& entries, int32_t& firstMapped, int32_t& bitsStored) const;
  static int32_t EntryCountFromDescriptor(uint16_t entries);
  // 65536 writes as 0; false for counts outside 1 to 65536.
  static bool EntryCountToDescriptor(int32_t count, uint16_t& entries);

  // Tables of 8-bit entries that came as 16-bit words keep the low byte of each word: entry i is
  // byte 2i of the little-endian data. The bytes go to a new block, so values sharing the old
  // one keep their view. Answers whether the data was converted.
  bool NarrowWordData();

  NumberDataType<int> NumberOfEntries;
  NumberDataType<int> FirstMappedValue;
  NumberDataType<int> BitsAllocated;
  NumberDataType<int> BitsStored;
  NumberDataType<int> HighBit;
  CodedNumberDataType<::VemraDental::DataModule::PixelRepresentation::Enum> PixelRepresentation;
  WStringDataType Explanation;
  PointerDataType LUTData;
  CodedStringDataType<ModalityLUTType::Enum> LUTType;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
