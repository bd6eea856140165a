#pragma once

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {

// How the parser reads a data set: VRs from the dictionary or from the stream, and the byte
// order of its numbers.
enum DicomTransferMode : int32_t
{
  DicomTransferModeImplicitLittle = 0,
  DicomTransferModeExplicitLittle = 1,
  DicomTransferModeExplicitBig = 2,
};

} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
