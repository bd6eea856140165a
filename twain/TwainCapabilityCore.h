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
    // For a range too wide to list: decides which values MSG_SET takes instead of allowed.
    bool (*accepts)(const std::vector<uint8_t>& value) = nullptr;
  };

  static constexpr int kCapabilityCount = 19;

  // Writes the table with every value at its default; every MSG_OPENDS starts from here.
  // outputBits is the configured bit depth of the images, resolution their dots per inch as far
  // as the source knows it before an acquisition.
  void InitCapabilityTable(TW_UINT16 outputBits, float resolution);
  // The resolution of the images now waiting: what ICAP_XRESOLUTION and ICAP_YRESOLUTION report.
  void SetResolution(float resolution);
  // The extent of the image to come or last delivered, in inches, with the resolution that turns
  // it into pixels. Until an image is known it is the largest plate the scanners read; the
  // frame, ICAP_PHYSICALWIDTH and ICAP_PHYSICALHEIGHT all report it.
  void SetImageExtent(float widthInches, float heightInches, float resolution);
  // That extent as the frame of DAT_IMAGELAYOUT, in the current ICAP_UNITS.
  TW_FRAME Frame() const;
  // Empties the table, so that every capability triplet fails until the next open.
  void ReleaseCapabilityTable();

  TW_UINT16 GetCapability(TW_CAPABILITY* capability);
  TW_UINT16 GetCurrentCapability(TW_CAPABILITY* capability);
  TW_UINT16 GetDefaultCapability(TW_CAPABILITY* capability);
  TW_UINT16 SetCapability(TW_CAPABILITY* capability);
  TW_UINT16 ResetCapability(TW_CAPABILITY* capability);
  // A one-value TWTY_INT32 container holding the TWQC_ flags of the capability.
  TW_UINT16 QuerySupport(TW_CAPABILITY* capability);
  // Every capability back to its default (MSG_RESETALL).
  TW_UINT16 ResetAllCapabilities();

  // The negotiated values the transfers follow; the defaults while the table is empty.
  TW_UINT16 TransferMechanism() const;
  // -1 for any number of images, else how many the application takes per acquisition.
  TW_INT16 TransferCount() const;

  // Bits per sample that a transfer mechanism delivers of samples of imageBits: the native
  // bitmap holds 8-bit samples; the memory transfer the samples as they are, deeper ones in
  // 16-bit words. DAT_IMAGEINFO and ICAP_BITDEPTH both report it.
  static TW_UINT16 DeliveredBits(TW_UINT16 mechanism, uint32_t imageBits);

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
  const Entry* Find(TW_UINT16 cap) const;
  uint16_t CurrentUInt16(TW_UINT16 cap, uint16_t absent) const;
  // The values that follow others: the bit depth the mechanism delivers, the physical size in
  // the current units.
  void RefreshDependentValues();
  // The extent in the current units.
  void ExtentInUnits(float& width, float& height) const;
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
  TW_UINT16 outputBits_ = 8;
  // The largest plate (a cephalometric plate of 30 x 24 cm, landscape) until an image is known.
  float extentWidth_ = 300.0f / 25.4f;
  float extentHeight_ = 240.0f / 25.4f;
  // 0: the resolution the capabilities report.
  float extentResolution_ = 0.0f;
};
