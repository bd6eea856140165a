// The pixel-data transformer of a transfer syntax; the caller owns what it gets.
#pragma once

#include "foundations/adapterbase/transformers/DataTransformerDecoder.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"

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
// The transfer syntax that a file whose pixel data the encoder (made for `transferSyntax`) writes
// from the row's frames must name: for JPEG the syntax of the process its streams follow at the
// frames' depth; the code itself for the other encoders, and for a row without frames.
int32_t WrittenTransferSyntax(const DataTransformerEncoder* encoder, ImageDataRow* row,
                              int32_t transferSyntax);
} // namespace VemraDental::DataModule::DataTransformerModule
