/*
 * Converts between a LUT descriptor and the separate values kept for it, and copies, clears and
 * narrows the table data. SetDescriptor and GetDescriptor both go through the static entry count
 * helpers, so the 0 for 65536 rule sits in one place. The table itself lives in a shared block,
 * which NarrowWordData replaces instead of changing.
 */
#include "foundations/datamodule/blocks/LUTDataType.h"

#include <string>

namespace VemraDental::DataModule {

LUTDataType& LUTDataType::operator=(const LUTDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  // Copied by hand because Clear leaves the flag alone.
  groupPresent_ = other.groupPresent_;
  NumberOfEntries = other.NumberOfEntries;
  FirstMappedValue = other.FirstMappedValue;
  BitsAllocated = other.BitsAllocated;
  BitsStored = other.BitsStored;
  HighBit = other.HighBit;
  PixelRepresentation = other.PixelRepresentation;
  Explanation = other.Explanation;
  LUTData = other.LUTData;
  LUTType = other.LUTType;
  return *this;
}

void LUTDataType::Clear()
{
  NumberOfEntries.Clear();
  FirstMappedValue.Clear();
  BitsAllocated.Clear();
  BitsStored.Clear();
  HighBit.Clear();
  PixelRepresentation.Clear();
  Explanation.Clear();
  LUTData.Reset();
  LUTType.Clear();
}

int32_t LUTDataType::EntryCountFromDescriptor(uint16_t entries)
{
  return entries == 0 ? MaxEntries : entries;
}

bool LUTDataType::EntryCountToDescriptor(int32_t count, uint16_t& entries)
{
  entries = 0;
  if (count < 1 || count > MaxEntries)
    return false;
  // 65536 is one more than 16 bits can hold, so it goes out as 0; 256 goes out as 256.
  entries = count == MaxEntries ? 0 : static_cast<uint16_t>(count);
  return true;
}

void LUTDataType::SetDescriptor(uint16_t entries, int32_t firstMapped, int32_t bitsStored)
{
  NumberOfEntries.SetValue(EntryCountFromDescriptor(entries));
  FirstMappedValue.SetValue(firstMapped);
  // Derived, not read: 8 stored bits give 8 allocated and high bit 7, 12 give 16 and 11.
  BitsAllocated.SetValue(bitsStored < 9 ? 8 : 16);
  BitsStored.SetValue(bitsStored);
  HighBit.SetValue(bitsStored - 1);
  groupPresent_ = true;
}

bool LUTDataType::GetDescriptor(uint16_t& entries, int32_t& firstMapped, int32_t& bitsStored) const
{
  firstMapped = FirstMappedValue.GetValue();
  bitsStored = BitsStored.GetValue();
  return EntryCountToDescriptor(NumberOfEntries.GetValue(), entries);
}

bool LUTDataType::NarrowWordData()
{
  if (!LUTData.IsWordData() || BitsAllocated.GetValue() > 8)
    return false;
  const int32_t entries = NumberOfEntries.GetValue();
  const uint8_t* words = LUTData.GetData();
  // Each entry needs two bytes, so 256 entries need at least 512; a shorter table is left
  // untouched.
  if (entries < 1 || words == nullptr || LUTData.GetSize() / 2 < static_cast<uint32_t>(entries))
    return false;
  std::string bytes(static_cast<size_t>(entries), '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(words[2 * i]);
  // AssignBytes ends in AttachBuffer, which clears the present flag, so it is saved here and put
  // back afterwards.
  const bool present = LUTData.IsPresent();
  LUTData.AssignBytes(bytes);
  LUTData.SetPresent(present);
  LUTData.SetWordData(false);
  return true;
}

} // namespace VemraDental::DataModule
