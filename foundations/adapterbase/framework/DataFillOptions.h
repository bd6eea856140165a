// The option bits a caller hands to an adapter's Fill.
#pragma once

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule {
using DataFillOptions = uint32_t;

namespace FillOption {
// Merge the icon image into an existing image row (either bit).
constexpr DataFillOptions MergeIconImage = 0x01;
constexpr DataFillOptions MergePixelData = 0x02;
// The DICOM file adapter loads the pixel data for this bit too; the merge reads it as 0x01.
constexpr DataFillOptions LoadPixelDataIcon = 0x10;
// The TIFF and JPEG adapters load and decode the pixel data for either bit.
constexpr DataFillOptions LoadPixelData = 0x100;
constexpr DataFillOptions LoadPixelDataAlternate = 0x200;
} // namespace FillOption
} // namespace VemraDental::DataModule::DataAdapterModule
