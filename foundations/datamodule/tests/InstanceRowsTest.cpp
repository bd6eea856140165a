/*
 * Checks what the data row classes hold when fresh, after Clear and after copying. A fresh row
 * already carries a generated UID that can be read while the member still reports null, and
 * copying skips such null UIDs so that the target keeps its own. Clear takes a flag that decides
 * how far up the class chain it reaches. The last test looks at the shared functional groups,
 * report pages and page boxes that the larger rows contain.
 */
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/SolvexReportDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"

#include <gtest/gtest.h>

using namespace VemraDental::DataModule;

namespace {
TEST(InstanceRowsTest, FreshRowsCarryPresetsAndFreshUids)
{
  InstanceDataRow instance;
  ImageDataRow image;
  DxImageDataRow dx;
  CtImageDataRow ct;
  EXPECT_EQ(instance.GetRowType(), DataRowTypeInstance);
  // The generated UID is only a proposal: GetValue returns it, but the member stays null until
  // someone sets a value. Code that needs to know whether a UID was assigned must ask IsNull.
  EXPECT_TRUE(instance.SOPInstanceUID.IsNull());
  EXPECT_FALSE(instance.SOPInstanceUID.GetValue().empty());
  EXPECT_NE(instance.SOPInstanceUID.GetValue(), image.SOPInstanceUID.GetValue());
  // The row marks its icon group itself, so callers need not set the flag before filling it.
  EXPECT_TRUE(image.IconImage.IsIconImage());
  EXPECT_FALSE(image.ImagePixel.IsIconImage());
  image.LossyImageCompression.SetValue(true);
  // Boolean members differ in their text form. This one writes 01 for true, while
  // QualityControlImage writes YES, so the text must come from the member.
  EXPECT_EQ(image.LossyImageCompression.ToString(), "01");
  image.QualityControlImage.SetValue(true);
  EXPECT_EQ(image.QualityControlImage.ToString(), "YES");
  EXPECT_TRUE(dx.Solvex_ProgramUID.IsNull());
  EXPECT_FALSE(dx.Solvex_ProgramUID.GetValue().empty());
  EXPECT_NE(dx.Solvex_ProgramUID.GetValue(), ct.Solvex_ProgramUID.GetValue());
  dx.CalibrationImage.SetValue(false);
  EXPECT_EQ(dx.CalibrationImage.ToString(), "NO");

  DxEquipmentDataRow equipment;
  EXPECT_TRUE(equipment.FieldOfViewHorizontalFlip.IsNull());
  equipment.FieldOfViewHorizontalFlip.SetValue(true);
  EXPECT_EQ(equipment.FieldOfViewHorizontalFlip.ToString(), "YES");
}

TEST(InstanceRowsTest, ClearsFollowTheClassChain)
{
  IoImageDataRow row;
  row.SOPClass.SetValue(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing);
  row.KVP.SetValue(60.0);
  row.Solvex_ZepEasyPosInformation[ZepEasyPosInformation::Value2].SetValue(1.5);
  // With false, only the members of the most derived class are cleared; KVP comes from a base
  // class and needs true.
  row.Clear(false);
  EXPECT_TRUE(row.Solvex_ZepEasyPosInformation.IsNull());
  EXPECT_FALSE(row.KVP.IsNull()) << "the Dx members survive a partial clear";
  row.Clear(true);
  EXPECT_TRUE(row.KVP.IsNull());
  EXPECT_TRUE(row.SOPClass.IsNull()) << "an instance row's SOP class is an attribute";
}

TEST(InstanceRowsTest, AssignmentCopiesEveryLevel)
{
  IoImageDataRow source;
  source.SOPClass.SetValue(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing);
  source.SOPInstanceUID.SetValue("1.2.3");
  source.ImageComments.SetValue("molar");
  source.ExposureTime.SetValue(120);
  source.Solvex_ZepEasyPosInformation[ZepEasyPosInformation::Value1].SetValue(2.0);
  source.ImagePixel.Rows.SetValue(64);
  IoImageDataRow target;
  // Taken before the assignment, because the source's program UID is null and the target is
  // expected to keep this one.
  const std::string ownProgramUid = target.Solvex_ProgramUID.GetValue();
  target = source;
  EXPECT_EQ(target.SOPClass.GetValue(), source.SOPClass.GetValue());
  EXPECT_EQ(target.SOPInstanceUID.GetValue(), "1.2.3");
  EXPECT_EQ(target.ImageComments.GetValue(), "molar");
  EXPECT_EQ(target.ExposureTime.GetValue(), 120);
  EXPECT_EQ(target.ImagePixel.Rows.GetValue(), 64);
  EXPECT_DOUBLE_EQ(
      target.Solvex_ZepEasyPosInformation.GetValueAt(ZepEasyPosInformation::Value1).GetValue(),
      2.0);
  EXPECT_EQ(target.Solvex_ProgramUID.GetValue(), ownProgramUid) << "null source UID";
}

TEST(StudyDataRowTest, UidAndProcedureCodesSurviveAsSpecified)
{
  StudyDataRow study;
  const std::string generated = study.StudyInstanceUID.GetValue();
  study.StudyInstanceUID.SetValue("1.2.840.1");
  study.Clear(false);
  // Clear does not create another UID. The value falls back to the one generated at construction,
  // and the member is null again.
  EXPECT_EQ(study.StudyInstanceUID.GetValue(), generated);
  EXPECT_TRUE(study.StudyInstanceUID.IsNull());

  // Positions 0 and 2 are filled and 1 is left out. CopyFrom must keep the gap and not move C down
  // to position 1.
  study.ProcedureCodeSequence[0].CodeValue.SetValue("A");
  study.ProcedureCodeSequence[2].CodeValue.SetValue("C");
  StudyDataRow copy;
  copy.CopyFrom(study);
  EXPECT_TRUE(copy.ProcedureCodeSequence.Contains(0));
  EXPECT_FALSE(copy.ProcedureCodeSequence.Contains(1));
  EXPECT_EQ(copy.ProcedureCodeSequence.GetValueAt(2).CodeValue.GetValue(), "C");
  EXPECT_NE(copy.StudyInstanceUID.GetValue(), generated) << "a null source UID is not taken";
}

TEST(ThreeDAndReportRowsTest, PresetsAndPages)
{
  XRay3DCraniofacialImageDataRow volume;
  EXPECT_EQ(volume.GetRowType(), DataRowTypeXRay3DCraniofacialImage);
  // The row's constructor sets the shared flag, which matters because frame comments do not count
  // as content in a shared set.
  EXPECT_TRUE(volume.SharedFunctionalGroupsSequence.GetItem().IsShared());
  EXPECT_EQ(volume.PerFrameFunctionalGroupsSequence.GetCount(), 0u);

  SolvexReportDataRow report;
  EXPECT_EQ(report.GetKind(), DataRowKindReport);
  ReportPageDataType empty;
  EXPECT_TRUE(empty.IsNull());
  ReportPageDataType page;
  // One coordinate deep inside an image box is enough to make the page non-null.
  page.ImageBoxes[0].Coordinates[0].SetValue(10);
  EXPECT_FALSE(page.IsNull());
  report.ReportPages[0] = page;
  report.ReportPages[1] = empty;
  // Page 0 writes its three dots, then comes the separator, and the empty page adds nothing after
  // it.
  EXPECT_EQ(report.ReportPages.ToDescription("\\"), "...\\") << "no text for the empty page";

  TextBoxDataType text;
  text.Coordinates[1].SetValue(7);
  ImageBoxDataType box;
  // Both boxes share a base, so a text box can be assigned to an image box. The coordinates are
  // taken over, but the kind belongs to the target and stays ImageBox.
  box = text;
  EXPECT_EQ(box.BoxKind, PageBoxDataType::ImageBox);
  EXPECT_EQ(box.Coordinates.GetValueAt(1).GetValue(), 7);
}
} // namespace
