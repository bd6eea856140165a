// The DICOMDIR adapter base over a scripted back end: Fill of a directory with two patients,
// the refusal of another data set kind, and the order of the directory writer's steps.
#include "foundations/dicom/reading/DicomDirDataAdapter.h"

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

// Each override that opens, closes, reads or creates appends one text to steps, so a test can
// compare the whole call order of the base class with a list. IsDicomDir records nothing and so
// never shows up in those lists.
class ScriptedDirDataAdapter : public DicomDirDataAdapter
{
public:
  ScriptedDirDataAdapter() : DicomDirDataAdapter("DICOMDIR") {}

  bool IsDicomDir() override { return true; }
  bool OpenDirectory(int32_t mode) override
  {
    // The mode is stored through the base as well as recorded, because the write test reads it
    // back with GetOpenMode after the directory was closed.
    SetOpenMode(mode);
    steps.push_back("open " + std::to_string(mode));
    return true;
  }
  bool CloseDirectory() override
  {
    steps.push_back("close");
    return true;
  }
  // One patient, study, series and image per name.
  bool ReadDirectory(PatientDataSet* target) override
  {
    steps.push_back("read");
    for (const char* id : {"P1", "P2"}) {
      // Rows are made by the data set first and linked afterwards from the top down: patient,
      // study, series, image. Only the patient gets an identifier.
      PatientDataRow* patient = target->NewPatientRow();
      patient->PatientID.SetText(id);
      StudyDataRow* study = target->NewStudyRow();
      SeriesDataRow* series = target->NewSeriesRow(SOPClass::ComputedRadiographyImageStorage);
      InstanceDataRow* image = target->NewInstanceRow(SOPClass::ComputedRadiographyImageStorage);
      // The first refused row ends the read with false, and the rows below it are not added.
      if (!target->AddPatientRow(patient, false) || !target->AddStudyRow(patient, study, false) ||
          !target->AddSeriesRow(study, series, false) ||
          !target->AddInstanceRow(series, image, false))
        return false;
    }
    return true;
  }
  bool CreateDirectory(int32_t profile) override
  {
    steps.push_back("create " + std::to_string(profile));
    return createSucceeds;
  }

  std::vector<std::string> steps;
  // Set to false, this makes CreateDirectory fail after its step was recorded, which shows what
  // the base does next.
  bool createSucceeds = true;
};

TEST(DicomDirDataAdapterTest, FillGivesEveryInstanceOfTheDirectory)
{
  ScriptedDirDataAdapter adapter;
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  DataFillOptions options = 0;
  // One variable serves all four trailing arguments of Fill, since the scripted ReadDirectory
  // looks at none of them.
  int32_t unused = 0;
  ASSERT_TRUE(adapter.Fill(&dataSet, instances, &options, unused, unused, unused, unused));
  EXPECT_EQ(instances.Count(), 2u);
  DataCollection<DataRow*> patients;
  dataSet.GetPatientRows(patients);
  EXPECT_EQ(patients.Count(), 2u);
  // The steps are compared before the second fill because nothing clears them: a second fill
  // appends its own three.
  EXPECT_EQ(adapter.steps, (std::vector<std::string>{"open 0", "read", "close"}));
  // A second fill starts from a cleared data set.
  ASSERT_TRUE(adapter.Fill(&dataSet, instances, &options, unused, unused, unused, unused));
  // Two and not four: neither the rows nor the instance list of the first fill are carried over.
  EXPECT_EQ(instances.Count(), 2u);
}

TEST(DicomDirDataAdapterTest, OnlyPatientDataSetsAreFilled)
{
  ScriptedDirDataAdapter adapter;
  DataSet other(DataSetKindDicomServers);
  EXPECT_FALSE(adapter.FillRows(&other));
  EXPECT_FALSE(adapter.FillRows(nullptr));
  // No step at all means that the kind of the data set is checked before the directory is opened.
  EXPECT_TRUE(adapter.steps.empty());
}

TEST(DicomDirDataAdapterTest, WritingOpensCreatesAndCloses)
{
  ScriptedDirDataAdapter adapter;
  EXPECT_TRUE(adapter.UpdateDirectory(4));
  // Writing opens in mode 1, and the profile 4 reaches CreateDirectory unchanged.
  EXPECT_EQ(adapter.steps, (std::vector<std::string>{"open 1", "create 4", "close"}));
  EXPECT_EQ(adapter.GetOpenMode(), 1);
  // A failed creation leaves the directory open.
  ScriptedDirDataAdapter failing;
  failing.createSucceeds = false;
  EXPECT_FALSE(failing.UpdateDirectory(1));
  // There is no "close" after the failed "create 1".
  EXPECT_EQ(failing.steps, (std::vector<std::string>{"open 1", "create 1"}));
  EXPECT_TRUE(failing.PrepareWrite(nullptr, nullptr));
}

} // namespace
