#pragma once

#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/core/ZipMap.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"

class TiXmlDocument;

namespace VemraDental::DataModule {
class PatientDataRow;
class StudyDataRow;
class SeriesDataRow;
class EquipmentDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::ZipModule {

// The data set of one instance as a zip package: "patient.xml", "study.xml", "series.xml",
// "equipment.xml" and "instance.xml", plus one entry per custom data item of a grayscale
// presentation state. Every failure is a false answer; no error code is set.
class ZipDataAdapter : public DataAdapter
{
public:
  explicit ZipDataAdapter(const std::string& packagePath);
  ~ZipDataAdapter() override;

  // Reads the package at the adapter's path; a non-zero sopClass overrides the stored class.
  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  // Writes the instance with its patient, study, series and equipment to the package at path.
  bool WriteInstanceWithParents(InstanceDataRow* instance, const std::string& path,
                                const TransferSyntax::Enum* transferSyntax,
                                const std::vector<int32_t>* removedAttributes) override;

  static bool IsPackageXmlEntryName(const std::string& name);

private:
  bool OpenPackage(int32_t mode, const std::string& path);
  bool ClosePackage(int32_t mode, const std::string& path);
  bool LoadXmlEntry(const std::string& name, TiXmlDocument& document) const;

  bool WritePatientEntry(PatientDataRow* row);
  bool WriteStudyEntry(StudyDataRow* row);
  bool WriteSeriesEntry(SeriesDataRow* row);
  bool WriteEquipmentEntry(EquipmentDataRow* row);
  bool WriteInstanceEntry(InstanceDataRow* row);

  bool ReadPatientEntry(PatientDataRow* row);
  bool ReadStudyEntry(StudyDataRow* row);
  bool ReadSeriesEntry(SeriesDataRow* row);
  bool ReadEquipmentEntry(EquipmentDataRow* row);
  bool ReadInstanceEntry(InstanceDataRow* row);
  bool ReadInstanceSopClassEntry(SOPClass::Enum& sopClass);

  std::string packagePath_;
  ZipMap package_;
};

} // namespace VemraDental::DataModule::DataAdapterModule::ZipModule
