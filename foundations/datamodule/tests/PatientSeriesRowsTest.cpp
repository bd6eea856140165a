/*
 * Checks the defaults, copying and clearing of patient, series and equipment rows, each built on
 * its own without a table or data set. A field carries a value, a null flag and a present flag,
 * and the tests read these separately because they change independently. The row families differ
 * in how they copy and clear, so a rule seen for one must not be assumed for another. Expected
 * values are mostly cast to int, which ties the tests to the stored numbers.
 */
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/IoSeriesDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PresentationStateSeriesDataRow.h"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VemraDental::DataModule;

namespace {
struct Attachment : DataRowAttachment
{
};

TEST(PatientDataRowTest, FreshRowIsNullWithPresets)
{
  PatientDataRow row;
  EXPECT_EQ(row.GetRowType(), DataRowTypePatient);
  EXPECT_EQ(row.GetRowState(), DataRowStateFresh);
  EXPECT_TRUE(row.PatientsName.IsNull());
  EXPECT_TRUE(row.PatientID.IsNull());
  EXPECT_TRUE(row.PatientsSex.IsNull());
  // Null does not mean zero: a null field still returns its preset, here 3 and below -1. Code that
  // needs to know whether a value was set has to ask IsNull rather than compare the value.
  EXPECT_EQ(static_cast<int>(row.PatientsSex.GetValue()), 3);
  EXPECT_TRUE(row.PregnancyStatus.IsNull());
  EXPECT_EQ(static_cast<int>(row.PregnancyStatus.GetValue()), -1);
  EXPECT_TRUE(row.PatientsSize.IsNull());
  EXPECT_TRUE(row.HasPhoto.IsNull());
  EXPECT_FALSE(row.HasPhoto.IsPresent());
}

TEST(PatientDataRowTest, CopyTakesCodeTextAndFlags)
{
  PatientDataRow source;
  // FromString sets the code and also keeps the text it was read from, so the copy has to carry
  // both. The present flag is set by a separate call.
  source.PatientsSex.FromString("M");
  source.PatientsSex.SetPresent(true);
  source.PatientID.SetValue("P-1");
  source.PatientsWeight.SetValue(71.5);
  PatientDataRow copy;
  // The source leaves this field null, so a copy that merely merged the set fields would let
  // "stale" survive.
  copy.PatientComments.SetValue("stale");
  copy.CopyFrom(source);
  EXPECT_EQ(copy.PatientsSex.GetValue(), source.PatientsSex.GetValue());
  EXPECT_EQ(copy.PatientsSex.GetRawText(), "M");
  EXPECT_FALSE(copy.PatientsSex.IsNull());
  EXPECT_TRUE(copy.PatientsSex.IsPresent());
  EXPECT_EQ(copy.PatientID.GetValue(), "P-1");
  EXPECT_DOUBLE_EQ(copy.PatientsWeight.GetValue(), 71.5);
  EXPECT_TRUE(copy.PatientComments.IsNull()) << "the target is cleared first";
}

TEST(PatientDataRowTest, PartialClearKeepsAttachedObject)
{
  PatientDataRow row;
  row.PatientID.SetValue("x");
  row.SetAttachedObject(std::make_unique<Attachment>());
  // The partial clear nulls the fields, and only the full clear below also drops the attached
  // object.
  row.Clear(false);
  EXPECT_TRUE(row.PatientID.IsNull());
  EXPECT_NE(row.GetAttachedObject(), nullptr);
  row.Clear(true);
  EXPECT_EQ(row.GetAttachedObject(), nullptr);
}

TEST(SeriesDataRowTest, KindsCarryTypeAndModalityPreset)
{
  struct Case
  {
    std::unique_ptr<SeriesDataRow> row;
    int32_t type;
    // True only for the plain series row, which has no preset; its modality entry is then a
    // placeholder that is not compared.
    bool presetNull;
    Modality::Enum modality;
  };
  Case cases[] = {
      {std::make_unique<SeriesDataRow>(), DataRowTypeSeries, true, Modality::Enum{}},
      {std::make_unique<DxSeriesDataRow>(), DataRowTypeDxSeries, false, Modality::DX},
      {std::make_unique<IoSeriesDataRow>(), DataRowTypeIoSeries, false, Modality::IO},
      {std::make_unique<CtSeriesDataRow>(), DataRowTypeCtSeries, false, Modality::CT},
      {std::make_unique<CrSeriesDataRow>(), DataRowTypeCrSeries, false, Modality::CR},
      {std::make_unique<XRay3DCraniofacialSeriesDataRow>(), DataRowTypeXRay3DCraniofacialSeries,
       false, Modality::DX},
      {std::make_unique<PresentationStateSeriesDataRow>(), DataRowTypePresentationStateSeries,
       false, Modality::PR},
  };
  // Each UID is compared with that of the row before it, so a constant or repeated default shows
  // up between neighbours. The empty start value suits the first row, whose UID must not be empty.
  std::string previousUid;
  for (Case& c : cases) {
    EXPECT_EQ(c.row->GetRowType(), c.type);
    EXPECT_EQ(c.row->GetKind(), DataRowKindSeries);
    EXPECT_EQ(c.row->Modality.IsNull(), c.presetNull) << c.type;
    if (!c.presetNull) {
      EXPECT_EQ(c.row->Modality.GetValue(), c.modality) << c.type;
    }
    // The preset fills the value without marking the field as present.
    EXPECT_FALSE(c.row->Modality.IsPresent());
    // A fresh series UID, not yet a value.
    EXPECT_TRUE(c.row->SeriesInstanceUID.IsNull());
    EXPECT_FALSE(c.row->SeriesInstanceUID.GetValue().empty());
    EXPECT_NE(c.row->SeriesInstanceUID.GetValue(), previousUid);
    previousUid = c.row->SeriesInstanceUID.GetValue();
    EXPECT_TRUE(c.row->SeriesNumber.IsNull());
  }
}

TEST(SeriesDataRowTest, FullClearDropsPresetButKeepsSOPClass)
{
  CrSeriesDataRow row;
  row.SOPClass.SetValue(SOPClass::Enum(45));
  row.PlateType.SetValue("Vemra IO");
  // Even a full clear leaves the SOP class at 45 and not null, while the modality preset of the
  // constructor falls back to null with value 0. A cleared row is therefore not equal to a fresh
  // one.
  row.Clear(true);
  EXPECT_TRUE(row.Modality.IsNull());
  EXPECT_EQ(static_cast<int>(row.Modality.GetValue()), 0);
  EXPECT_TRUE(row.PlateType.IsNull());
  EXPECT_EQ(static_cast<int>(row.SOPClass.GetValue()), 45);
  EXPECT_FALSE(row.SOPClass.IsNull());
}

TEST(SeriesDataRowTest, PartialClearOfIoSeriesChangesNothing)
{
  IoSeriesDataRow row;
  row.PositionReferenceIndicator.SetValue("x");
  row.SeriesNumber.SetValue(3);
  // Unlike the patient row, whose partial clear nulls PatientID, this row keeps set fields and the
  // modality preset.
  row.Clear(false);
  EXPECT_EQ(row.PositionReferenceIndicator.GetValue(), "x");
  EXPECT_EQ(row.SeriesNumber.GetValue(), 3);
  EXPECT_FALSE(row.Modality.IsNull());
}

TEST(SeriesDataRowTest, AssignmentMergesUidsAndKeepsSOPClass)
{
  DxSeriesDataRow source;
  source.SOPClass.SetValue(SOPClass::Enum(47));
  source.SeriesInstanceUID.SetValue("1.2.3");
  source.SeriesDescription.SetValue("pano");
  DxSeriesDataRow target;
  // Source and target get different SOP classes, 47 and 46, so that the result shows which one
  // survived the assignment.
  target.SOPClass.SetValue(SOPClass::Enum(46));
  // The UID is generated per row, so it has to be saved before the assignment to be compared
  // afterwards.
  const std::string ownFrameUid = target.FrameOfReferenceUID.GetValue();
  target = source;
  EXPECT_EQ(target.SeriesInstanceUID.GetValue(), "1.2.3");
  EXPECT_FALSE(target.SeriesInstanceUID.IsNull());
  EXPECT_EQ(target.SeriesDescription.GetValue(), "pano");
  EXPECT_EQ(static_cast<int>(target.SOPClass.GetValue()), 46);
  // The source's frame of reference is null: the target keeps its own generated one, null.
  EXPECT_EQ(target.FrameOfReferenceUID.GetValue(), ownFrameUid);
  EXPECT_TRUE(target.FrameOfReferenceUID.IsNull());
}

TEST(EquipmentDataRowTest, KindsAndCopy)
{
  EquipmentDataRow plain;
  ScEquipmentDataRow sc;
  EXPECT_EQ(plain.GetRowType(), DataRowTypeEquipment);
  EXPECT_EQ(sc.GetRowType(), DataRowTypeScEquipment);
  EXPECT_EQ(sc.GetKind(), DataRowKindEquipment);
  sc.ManufacturersModelName.SetValue("ZMB");
  sc.SecondaryCaptureDeviceID.SetValue("cam");
  // Set on the source only: the assignment copies the model name and device ID but leaves the SOP
  // class of the copy null.
  sc.SOPClass.SetValue(SOPClass::Enum(62));
  ScEquipmentDataRow copy;
  copy = sc;
  EXPECT_EQ(copy.ManufacturersModelName.GetValue(), "ZMB");
  EXPECT_EQ(copy.SecondaryCaptureDeviceID.GetValue(), "cam");
  EXPECT_TRUE(copy.SOPClass.IsNull());
}
} // namespace
