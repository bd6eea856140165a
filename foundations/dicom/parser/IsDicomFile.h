#pragma once

#include "foundations/core/Status.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <filesystem>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// True for a Part-10 file ("DICM" after the 128-byte preamble) and, when bare data sets are
// allowed, for a file of at least 132 bytes that starts with the group length element of group
// 0002 or 0008.
bool IsDicomFile(const std::filesystem::path& path, bool allowRawDataSet);
// IsDicomFile with the reason a file is not one.
velor::core::Status CheckDicomFile(const std::filesystem::path& path, bool allowRawDataSet);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
