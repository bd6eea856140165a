// The pixel-data transformer of a transfer syntax; the caller owns what it gets.
#pragma once

#include "foundations/dataadapters/transformers/DataTransformerDecoder.h"
#include "foundations/dataadapters/transformers/DataTransformerEncoder.h"

#include <cstdint>
#include <memory>

namespace VemraDental::DataModule {
class ImageDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataTransformerModule {
// Codes 1, 2, 4 flat; 5, 6, 12, 22 JPEG; 25, 26 JPEG 2000; 29 TIFF; null for any other code.
std::unique_ptr<DataTransformerEncoder> CreateDataTransformerEncoder(ImageDataRow* row,
                                                                     int32_t transferSyntax);
// By the row's TransferSyntax value (file meta information), with the same code groups; null when
// that value is null.
std::unique_ptr<DataTransformerDecoder>
CreateDataTransformerDecoder(ImageDataRow* row, int32_t rowAlignment, int32_t interleave);
} // namespace VemraDental::DataModule::DataTransformerModule
