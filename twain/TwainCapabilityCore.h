#pragma once

#include <cstdint>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"

// The source's fixed table of capabilities and the DAT_CAPABILITY handlers. Every enumeration
// lists at least its current value, and only values the source delivers are accepted: the pixel
// type, the bit depth and the resolution describe the images as they come out of the acquisition.
class TwainCapabilityCore
{
public:
  struct Entry
  {
    TW_UINT16 cap = 0;
    TW_UINT16 itemType = 0;
    TW_UINT16 getContainer = 0;
    TW_UINT16 currentContainer = 0;
    TW_UINT32 supported = 0;
    // Values in the size of the item type; FIX32 values as 32-bit floats.
    std::vector<uint8_t> allowed;
    std::vector<uint8_t> defaultValue;
    std::vector<uint8_t> current;
  };

  static constexpr int kCapabilityCount = 19;

  // Writes the table with every value at its default; every MSG_OPENDS starts from here.
  // outputBits is the configured bit depth of the images, resolution their dots per inch as far
  // as the source knows it before an acquisition.
  void InitCapabilityTable(TW_UINT16 outputBits, float resolution);
  // The resolution of the images now waiting: what ICAP_XRESOLUTION and ICAP_YRESOLUTION report.
  void SetResolution(float resolution);
  // Empties the table, so that every capability triplet fails until the next open.
  void ReleaseCapabilityTable();

  TW_UINT16 GetCapability(TW_CAPABILITY* capability);
  TW_UINT16 GetCurrentCapability(TW_CAPABILITY* capability);
  TW_UINT16 GetDefaultCapability(TW_CAPABILITY* capability);
  TW_UINT16 SetCapability(TW_CAPABILITY* capability);
  TW_UINT16 ResetCapability(TW_CAPABILITY* capability);
  // A one-value TWTY_INT32 container holding the TWQC_ flags of the capability.
  TW_UINT16 QuerySupport(TW_CAPABILITY* capability);

  static uint32_t ItemSize(TW_UINT16 itemType);

  // The TWAIN condition code of the last handler call that failed: TWCC_CAPUNSUPPORTED,
  // TWCC_CAPBADOPERATION, TWCC_BADVALUE, TWCC_LOWMEMORY, or TWCC_SEQERROR before the opening.
  TW_UINT16 GetConditionCode() const { return conditionCode_; }

private:
  enum class Source
  {
    Current,
    Default,
    Allowed
  };

  Entry* FindSupporting(const TW_CAPABILITY* capability, TW_UINT32 queryBit);
  TW_UINT16 Answer(const char* handler, TW_CAPABILITY* capability, TW_UINT32 queryBit,
                   Source source);
  TW_UINT16 Fail(TW_UINT16 conditionCode);
  TW_UINT16 BuildContainer(const Entry& entry, TW_UINT16 containerType, Source source,
                           TW_CAPABILITY* capability);
  TW_UINT16 BuildOneValue(const Entry& entry, const std::vector<uint8_t>& value,
                          TW_CAPABILITY* capability);
  TW_UINT16 BuildEnumeration(const Entry& entry, TW_CAPABILITY* capability);
  TW_UINT16 BuildArray(const Entry& entry, const std::vector<uint8_t>& values,
                       TW_CAPABILITY* capability);

  std::vector<Entry> table_;
  TW_UINT16 conditionCode_ = TWCC_SUCCESS;
};
