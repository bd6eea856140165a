#pragma once

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {

// What an element object or a parsed record stands for. Items and the two end markers come
// only from item elements and from element walks.
enum DicomDataElementKind : int32_t
{
  DicomElementKindElement = 0,
  DicomElementKindSequence = 1,
  DicomElementKindItem = 2,
  DicomElementKindEndOfSequence = 3,
  DicomElementKindEndOfItem = 4,
};

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
