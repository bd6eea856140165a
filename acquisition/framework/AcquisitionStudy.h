// The study object of a device (object kind 4): keeps the study row, writes the host's study
// values into it, and owns the list of attached channels, whose series hang below the study.
#pragma once

#include <cstdint>
#include <vector>

#include "acquisition/interface/ObjectId.h"

namespace VemraDental::DataModule {
class PatientDataRow;
class PatientDataSet;
class StudyDataRow;
} // namespace VemraDental::DataModule

namespace velor::acquisition {

class AcquisitionChannel;
class AcquisitionDevice;

class AcquisitionStudy
{
public:
  explicit AcquisitionStudy(ObjectId studyId);
  AcquisitionStudy(const AcquisitionStudy&) = delete;
  AcquisitionStudy& operator=(const AcquisitionStudy&) = delete;

  bool Setup(AcquisitionDevice* device, VemraDental::DataModule::PatientDataSet* dataSet,
             VemraDental::DataModule::PatientDataRow* patientRow);
  bool Reset(AcquisitionDevice* device, VemraDental::DataModule::PatientDataSet* dataSet,
             VemraDental::DataModule::PatientDataRow* patientRow);
  void Release();
  int32_t GetCapability(ObjectId objectId, int32_t capability, int32_t valueType, void* buffer,
                        int32_t elementSize, int32_t count);
  int32_t SetCapability(AcquisitionDevice* device, ObjectId objectId, int32_t capability,
                        int32_t valueType, void* value, int32_t elementSize, int32_t count);

  ObjectId GetStudyId() const { return studyId_; }
  VemraDental::DataModule::StudyDataRow* GetStudyRow() const { return studyRow_; }
  VemraDental::DataModule::PatientDataSet* GetDataSet() const { return dataSet_; }
  std::vector<AcquisitionChannel*>& Channels() { return channels_; }
  AcquisitionChannel* FindChannel(ObjectId channelId) const;

private:
  ObjectId studyId_;
  VemraDental::DataModule::PatientDataSet* dataSet_ = nullptr;
  VemraDental::DataModule::StudyDataRow* studyRow_ = nullptr;
  std::vector<AcquisitionChannel*> channels_;
};

} // namespace velor::acquisition
