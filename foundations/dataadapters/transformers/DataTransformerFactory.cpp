/*
 * Both functions return null whatever the row, transfer syntax or layout, so a caller gets no
 * encoder or decoder here and must test the pointer before using it.
 */
#include "foundations/dataadapters/transformers/DataTransformerFactory.h"

namespace VemraDental::DataModule::DataTransformerModule {
std::unique_ptr<DataTransformerEncoder> CreateDataTransformerEncoder(ImageDataRow* /*row*/,
                                                                     int32_t /*transferSyntax*/)
{
  return nullptr;
}

std::unique_ptr<DataTransformerDecoder> CreateDataTransformerDecoder(ImageDataRow* /*row*/,
                                                                     int32_t /*rowAlignment*/,
                                                                     int32_t /*interleave*/)
{
  return nullptr;
}
} // namespace VemraDental::DataModule::DataTransformerModule
