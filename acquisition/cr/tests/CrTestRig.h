// What the channel tests share: a DICOM store that records what each written instance holds
// (the real file adapter joins later) and a module over a device, opened in a temporary root.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/framework/AcquisitionDevice.h"
#include "acquisition/framework/AcquisitionTestHooks.h"
#include "acquisition/framework/PluginModule.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "platform/win32/FileOps.h"

namespace velor::testing {

// Shows a test what reached the DICOM store without any real DICOM file being encoded. While a
// RecordingStore exists it is the installed store: its Write copies values from the instance, and
// from the series and equipment that the device's data set links to it, into a WrittenImage, then
// writes a short text file or fails as told. One mutex guards the list that Write fills and Images
// copies out. Notified events take a separate path: RecordEvent appends them to a list shared by
// the whole test program.
struct WrittenImage
{
  std::string fileName;
  std::string seriesUid;
  // Stays -1 when the data set yields no series for the instance, so a test can see that nothing
  // was read.
  int seriesNumber = -1;
  int instanceNumber = -1;
  int acquisitionNumber = -1;
  std::string bodyPart;
  std::string plateType;
  std::string anatomy;
  std::vector<double> imagerPixelSpacing;
  bool pixelSpacingNull = true;
  bool holderPositionNull = true;
  int holderPosition = 0;
  std::string manufacturer;
  std::string model;
};

class RecordingStore : public acquisition::DicomFileStoreForTesting
{
public:
  // Only a reference to the device is kept, so the device must outlive the store.
  explicit RecordingStore(acquisition::AcquisitionDevice& device) : device_(device)
  {
    acquisition::SetDicomFileStoreForTesting(this);
  }
  // Leaves no store installed, not the one before, so two stores must not overlap.
  ~RecordingStore() override { acquisition::SetDicomFileStoreForTesting(nullptr); }

  bool CanCreate() override { return true; }
  bool Write(VemraDental::DataModule::InstanceDataRow* instance,
             const std::string& fileName) override
  {
    using namespace VemraDental::DataModule;
    WrittenImage image;
    image.fileName = fileName;
    image.instanceNumber = instance->InstanceNumber.GetValue();
    if (auto* row = dynamic_cast<ImageDataRow*>(instance))
      image.acquisitionNumber = row->AcquisitionNumber.GetValue();
    if (auto* cr = dynamic_cast<CrImageDataRow*>(instance)) {
      // Null axes are skipped, so the vector holds zero to two values; with only one, its index no
      // longer tells row from column.
      for (unsigned i = 0; i < 2; ++i)
        if (!cr->ImagerPixelSpacing.GetValueAt(static_cast<PixelAxes::Enum>(i)).IsNull())
          image.imagerPixelSpacing.push_back(
              cr->ImagerPixelSpacing.GetValueAt(static_cast<PixelAxes::Enum>(i)).GetValue());
      image.pixelSpacingNull = cr->PixelSpacing.IsNull();
      image.holderPositionNull = cr->Ilmo_HolderPosition.IsNull();
      // Read even when null; the number counts only while holderPositionNull is false.
      image.holderPosition = cr->Ilmo_HolderPosition.GetValue();
      const auto& structure = cr->PrimaryAnatomicStructureSequence.GetValueAt(0);
      if (!structure.IsNull())
        image.anatomy = structure.CodeValue.GetText(velor::core::Charset::Utf8) + "/" +
                        structure.CodingSchemeDesignator.GetText(velor::core::Charset::Utf8) + "/" +
                        structure.CodeMeaning.GetText(velor::core::Charset::Utf8);
    }
    PatientDataSet* dataSet = device_.GetPatientDataSet();
    SeriesDataRow* series = nullptr;
    if (dataSet && dataSet->GetSeriesOfInstance(instance, series) && series) {
      image.seriesUid = series->SeriesInstanceUID.GetValue();
      image.seriesNumber = series->SeriesNumber.GetValue();
      image.bodyPart = series->BodyPartExamined.IsNull() ? "" : series->BodyPartExamined.ToString();
      if (auto* cr = dynamic_cast<CrSeriesDataRow*>(series))
        image.plateType = cr->PlateType.GetText(velor::core::Charset::Utf8);
      EquipmentDataRow* equipment = nullptr;
      if (dataSet->GetEquipmentOfSeries(series, equipment) && equipment) {
        image.manufacturer = equipment->Manufacturer.GetText(velor::core::Charset::Utf8);
        image.model = equipment->ManufacturersModelName.GetText(velor::core::Charset::Utf8);
      }
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Recorded before the failure check, so a refused write is listed too.
    images_.push_back(image);
    if (failWrites) {
      win32::SetLastError(win32::ERROR_ACCESS_DENIED);
      return false;
    }
    std::ofstream(win32::NativePath(fileName)) << "DICOM stand-in";
    return true;
  }

  // Hands out a copy, which stays valid while further writes extend the list.
  std::vector<WrittenImage> Images()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return images_;
  }

  bool failWrites = false;

private:
  acquisition::AcquisitionDevice& device_;
  std::mutex lock_;
  std::vector<WrittenImage> images_;
};

// Lives until the program ends, so the events of one test are still there in the next unless
// cleared.
inline std::vector<std::pair<int32_t, int32_t>>& NotifiedEvents()
{
  static std::vector<std::pair<int32_t, int32_t>> events;
  return events;
}

inline void RecordEvent(int32_t objectId, int32_t event)
{
  NotifiedEvents().emplace_back(objectId, event);
}

} // namespace velor::testing
