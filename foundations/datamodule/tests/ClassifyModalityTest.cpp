/*
 * Checks the classification of an instance by a table of cases. For each case a small patient
 * hierarchy is built, the fields that the classifier may read are filled in, and the resulting
 * code is compared. The codes reached are gathered and compared with a fixed list at the end, so
 * dropping the last case for a code fails the test. A second test covers null, unattached and
 * refused instances.
 */
#include "foundations/datamodule/dataset/ClassifyModality.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using namespace VemraDental::DataModule;

namespace {
using Text = std::optional<std::string>;

struct Case
{
  // The number of a SOPClass::Enum value; it also decides which row classes the data set creates.
  int sopClass;
  Text model;      // equipment model name; nullopt: null
  Text detector;   // detector model name (DX equipment only)
  Text processing; // acquisition device processing code
  Text creator;    // private creator
  Text plate;      // CR plate type
  int modality;    // series Modality preset override; -1 keeps the preset
  bool equipment;  // an equipment row is linked
  int expected;
};
// Stands for a field that is left null, which differs from an empty text.
const Text N = std::nullopt;
// Neighbouring rows differ in one input to pin down a rule. Model names are case-sensitive: "Vemra
// 510C" gives 2 but "vemra 510c" falls back to 1. For class 51 an unknown model gives 8, like a
// null one. The processing code matters in its exact form there: "Vemra Zep 460" gives 19 with "2"
// but 15 with "02".
const Case kCases[] = {
    {56, "V610", N, N, N, N, -1, true, 0},
    {46, "V610", N, N, N, N, -1, true, 7},
    {47, N, N, N, N, N, -1, true, 1},
    {47, "V610", N, N, N, N, Modality::PX, true, 6},
    {47, "V610", N, N, N, N, -1, true, 4},
    {47, "Vemra 510", N, N, N, N, Modality::PX, true, 5},
    {47, "Vemra 510", N, N, N, N, -1, true, 1},
    {47, "Unknown pano", N, N, N, N, Modality::PX, true, 1},
    {47, "Vemra 510C", "Zeiss-Kowa lens", N, N, N, -1, true, 2},
    {47, "Vemra 510C", "Vemra lens", "0", N, N, -1, true, 3},
    {47, "Vemra 510C", N, " 3", N, N, -1, true, 3},
    {47, "Vemra 510C", N, "07", N, N, -1, true, 2},
    {47, "Vemra 510C", N, N, N, N, -1, true, 2},
    {47, "vemra 510c", N, N, N, N, -1, true, 1},
    {47, "V610", N, N, N, N, -1, false, 1},
    {50, "Zep 3", N, N, N, N, -1, true, 23},
    {51, N, N, N, N, N, -1, true, 8},
    {51, "Zep 9", N, N, N, N, -1, true, 8},
    {51, "Zep 3", N, "2", N, N, -1, true, 9},
    {51, "Zep 4", N, N, N, N, -1, true, 10},
    {51, "Zep 5 HS", N, N, N, N, -1, true, 11},
    {51, "Zep 5 HR", N, N, N, N, -1, true, 12},
    {51, "Vemra Zep 450", N, N, N, N, -1, true, 13},
    {51, "Zep 6 ACCESS", N, "1", N, N, -1, true, 14},
    {51, "Vemra Zep 460", N, "02", N, N, -1, true, 15},
    {51, "Vemra Zep 360", N, N, N, N, -1, true, 16},
    {51, "Zep 6", N, "2", N, N, -1, true, 17},
    {51, "Vemra Zep 350", N, "2", N, N, -1, true, 18},
    {51, "Vemra Zep 460", N, "2", N, N, -1, true, 19},
    {51, "Vemra Zep 360", N, "2", N, N, -1, true, 20},
    {51, "Vemra Zep 470", N, "2", N, N, -1, true, 22},
    {51, "Vemra Zep 480", N, N, N, N, -1, true, 22},
    {103, "Unknown camera", N, N, "SOLVEX", N, -1, true, 24},
    {98, N, N, N, "SOLVEX", N, -1, true, 24},
    {103, "ZMB", N, N, "SOLVEX", N, -1, true, 25},
    {98, "Frame Grabber", N, N, "SOLVEX", N, -1, true, 25},
    {103, "ZMB", N, N, "solvex", N, -1, true, 26},
    {103, "ZMB", N, N, N, N, -1, true, 26},
    {62, "ZMB", N, N, N, N, -1, true, 27},
    {45, N, N, N, N, "Vemra IO", -1, true, 30},
    {45, N, N, N, N, "Vemra PANO", -1, true, 31},
    {45, N, N, N, N, "Vemra CEPH", -1, true, 32},
    {45, N, N, N, N, "Other plate", -1, true, 33},
    {45, N, N, N, N, N, -1, true, 33},
    {52, "V640", N, N, N, N, -1, true, 35},
    {53, "V610", N, N, N, N, -1, true, 35},
    {87, "V640", N, N, N, N, -1, true, 38},
    {87, "V700", N, N, N, N, -1, true, 34},
    {52, "V640", N, N, N, N, -1, false, 34},
};

TEST(ClassifyModalityTest, DecisionTable)
{
  std::set<int> reached;
  for (const Case& c : kCases) {
    // A fresh data set for each case keeps rows of earlier cases out of the result.
    PatientDataSet set;
    const auto sop = static_cast<SOPClass::Enum>(c.sopClass);
    PatientDataRow* patient = set.NewPatientRow();
    StudyDataRow* study = set.NewStudyRow();
    SeriesDataRow* series = set.NewSeriesRow(sop);
    InstanceDataRow* instance = set.NewInstanceRow(sop);
    // The parents go in first, since each row is added under a row already in the set.
    ASSERT_TRUE(set.AddPatientRow(patient, false) && set.AddStudyRow(patient, study, false) &&
                set.AddSeriesRow(study, series, false) &&
                set.AddInstanceRow(series, instance, false));
    // A new series row has a preset modality from its SOP class, so it is overridden just where
    // the case asks for it.
    if (c.modality >= 0)
      series->Modality.SetValue(static_cast<Modality::Enum>(c.modality));
    // Without this row there is no model name to read: class 52 with "V640" gives 35 when
    // equipment is linked and 34 when it is not.
    if (c.equipment) {
      EquipmentDataRow* equipment = set.NewEquipmentRow(sop);
      if (c.model)
        equipment->ManufacturersModelName.SetValue(*c.model);
      // The detector name exists on DX equipment alone. For other row classes the cast yields null
      // and the case's value is silently ignored, as with the three casts below.
      if (auto* dx = dynamic_cast<DxEquipmentDataRow*>(equipment); dx && c.detector)
        dx->DetectorManufacturersModelName.SetValue(*c.detector);
      ASSERT_TRUE(set.AddEquipmentRow(series, equipment, false));
    }
    if (auto* dx = dynamic_cast<DxImageDataRow*>(instance); dx && c.processing)
      dx->AcquisitionDeviceProcessingCode.SetValue(*c.processing);
    if (auto* image = dynamic_cast<ImageDataRow*>(instance); image && c.creator)
      image->Solvex_PrivateCreatorID.SetValue(*c.creator);
    if (auto* cr = dynamic_cast<CrSeriesDataRow*>(series); cr && c.plate)
      cr->PlateType.SetValue(*c.plate);

    const ClassifiedModality code = ClassifyModality(instance);
    EXPECT_EQ(code, c.expected) << "SOP class " << c.sopClass << ", model "
                                << c.model.value_or("(null)");
    reached.insert(code);
  }
  // The codes 21, 28, 29, 36 and 37 are absent because no case yields them. A new case with a new
  // code needs an entry here too.
  const std::set<int> all = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 38};
  EXPECT_EQ(reached, all);
}

TEST(ClassifyModalityTest, NullAndDetachedInstances)
{
  EXPECT_EQ(ClassifyModality(nullptr), 0);
  PatientDataSet set;
  // The row is created but not added, so it has no series or equipment to ask.
  InstanceDataRow* instance = set.NewInstanceRow(SOPClass::DigitalXRayImageStorage_ForProcessing);
  EXPECT_EQ(ClassifyModality(instance), 1) << "no series, no equipment: model null";
  instance->SOPClass.Clear();
  // Without a SOP class there is nothing to decide by, and the result is 0, as for a null pointer.
  EXPECT_EQ(ClassifyModality(instance), 0);

  // A CR image under a plain series row.
  PatientDataRow* patient = set.NewPatientRow();
  StudyDataRow* study = set.NewStudyRow();
  SeriesDataRow* plain = set.NewSeriesRow(SOPClass::Enum(0));
  // Clearing the class leaves an untyped series row, which has no plate type field.
  plain->SOPClass.Clear();
  InstanceDataRow* image = set.NewInstanceRow(SOPClass::ComputedRadiographyImageStorage);
  ASSERT_TRUE(set.AddPatientRow(patient, false) && set.AddStudyRow(patient, study, false) &&
              set.AddSeriesRow(study, plain, false));
  EXPECT_FALSE(set.AddInstanceRow(plain, image, false)) << "typed instance, plain series";
  // The refused image can still be classified: it gets 33, the code that the table gives for a
  // null plate type.
  EXPECT_EQ(ClassifyModality(image), 33);
}
} // namespace
