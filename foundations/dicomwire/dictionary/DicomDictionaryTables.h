#pragma once

#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDictionary;

// Each table function adds its rows in id order through DicomDictionary::AddAttribute and
// returns false at the first row refused (no later row is added), true after its last row.
bool InitDicomDictionaryTable1(DicomDictionary& dictionary); // entry 0, groups 0000-0012
bool InitDicomDictionaryTable2(DicomDictionary& dictionary); // group 0018 up to (0018,601C)
bool InitDicomDictionaryTable3(DicomDictionary& dictionary); // group 0018 from (0018,601E)
bool InitDicomDictionaryTable4(DicomDictionary& dictionary); // groups 0020-003A
bool InitDicomDictionaryTable5(DicomDictionary& dictionary); // groups 0040-0054
bool InitDicomDictionaryTable6(DicomDictionary& dictionary); // groups 0060-3004
bool InitDicomDictionaryTable7(DicomDictionary& dictionary); // groups 3006 and 3008
bool InitDicomDictionaryTable8(DicomDictionary& dictionary); // group 300A
bool InitDicomDictionaryTable9(DicomDictionary& dictionary); // groups 300C-FFFE, private 0009

// Runs the nine tables in order and stops at the first that fails; true when all nine succeed.
bool InitDicomDictionary(DicomDictionary& dictionary);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
