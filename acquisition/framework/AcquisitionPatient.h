// The patient object of a device (object kind 3): keeps the patient row of the module's data set,
// writes the host's patient values into it and routes capability calls on other ids to the study
// object and through it to the channels.
#pragma once

#include <cstdint>

#include "acquisition/framework/AcquisitionStudy.h"
#include "acquisition/interface/ObjectId.h"

namespace VemraDental::DataModule {
class PatientDataRow;
class PatientDataSet;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

class AcquisitionDevice;

class AcquisitionPatient
{
public:
  AcquisitionPatient(ObjectId patientId, ObjectId studyId);
  AcquisitionPatient(const AcquisitionPatient&) = delete;
  AcquisitionPatient& operator=(const AcquisitionPatient&) = delete;
  ~AcquisitionPatient();

  bool Setup(AcquisitionDevice* device, VemraDental::DataModule::PatientDataSet* dataSet);
  bool Reset(AcquisitionDevice* device);
  void Release();
  int32_t GetCapability(AcquisitionDevice* device, ObjectId objectId, int32_t capability,
                        int32_t valueType, void* buffer, int32_t elementSize, int32_t count);
  int32_t SetCapability(AcquisitionDevice* device, ObjectId objectId, int32_t capability,
                        int32_t valueType, void* value, int32_t elementSize, int32_t count);

  ObjectId GetPatientId() const { return patientId_; }
  AcquisitionStudy& GetStudy() { return study_; }
  VemraDental::DataModule::PatientDataRow* GetPatientRow() const { return patientRow_; }
  VemraDental::DataModule::PatientDataSet* GetDataSet() const { return dataSet_; }

private:
  ObjectId patientId_;
  VemraDental::DataModule::PatientDataRow* patientRow_ = nullptr;
  VemraDental::DataModule::PatientDataSet* dataSet_ = nullptr;
  AcquisitionStudy study_;
};

} // namespace velor::acquisition
