/*
 * Checks the data set that creates, links, clones and refuses patient, study, series, equipment
 * and instance rows. The SOP class chooses the concrete row type in the three typed tables, and
 * rows are created first and then added from the patient downwards. Cloning creates a row by the
 * source's SOP class and copies that class's members, while pixel blocks stay shared. Refused
 * additions must leave no row or link behind, and presentation states find their images through
 * the links between instance and series.
 */
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/IoSeriesDataRow.h"
#include "foundations/datamodule/dataset/PresentationStateSeriesDataRow.h"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/SolvexReportDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

using namespace VemraDental::DataModule;

namespace {
// Lets the tables list SOP classes as plain numbers. The cast does not check that the number is a
// listed class.
SOPClass::Enum S(int value)
{
  return static_cast<SOPClass::Enum>(value);
}

// Row types by SOP class for the three typed tables, with the series Modality preset.
struct FactoryCase
{
  int sopClass;
  int32_t series;
  int32_t equipment;
  int32_t instance;
  int modality; // -1: no preset (null)
};
// The three row types are chosen separately: 50 and 51 have their own series and image types but
// use the Dx equipment. For 79 the series is a presentation state series while the instance is
// plain, and 62 has its own equipment and image but a plain series.
const FactoryCase kFactoryCases[] = {
    {45, DataRowTypeCrSeries, DataRowTypeEquipment, DataRowTypeCrImage, Modality::CR},
    {46, DataRowTypeDxSeries, DataRowTypeDxEquipment, DataRowTypeDxImage, Modality::DX},
    {47, DataRowTypeDxSeries, DataRowTypeDxEquipment, DataRowTypeDxImage, Modality::DX},
    {50, DataRowTypeIoSeries, DataRowTypeDxEquipment, DataRowTypeIoImage, Modality::IO},
    {51, DataRowTypeIoSeries, DataRowTypeDxEquipment, DataRowTypeIoImage, Modality::IO},
    {52, DataRowTypeCtSeries, DataRowTypeEquipment, DataRowTypeCtImage, Modality::CT},
    {62, DataRowTypeSeries, DataRowTypeScEquipment, DataRowTypeScImage, -1},
    {78, DataRowTypePresentationStateSeries, DataRowTypeEquipment,
     DataRowTypeGrayscalePresentationState, Modality::PR},
    {79, DataRowTypePresentationStateSeries, DataRowTypeEquipment, DataRowTypeInstance,
     Modality::PR},
    {87, DataRowTypeXRay3DCraniofacialSeries, DataRowTypeEquipment,
     DataRowTypeXRay3DCraniofacialImage, Modality::DX},
    {89, DataRowTypeSeries, DataRowTypeEquipment, DataRowTypeImage, -1},
    {98, DataRowTypeSeries, DataRowTypeEquipment, DataRowTypeVlImage, -1},
    {103, DataRowTypeSeries, DataRowTypeEquipment, DataRowTypeVlImage, -1},
    {164, DataRowTypeSeries, DataRowTypeEquipment, DataRowTypeSolvexReport, -1},
};

// Creates the three typed rows for each SOP class in the table and checks their types and presets.
// None of the rows is added, so they stay in state New.
TEST(PatientDataSetTest, FactoriesGiveTheListedRows)
{
  PatientDataSet set;
  ASSERT_TRUE(set.IsCreated());
  // One set collects the UIDs of series, instances and a study over the whole test. An insert that
  // reports false means that a UID was given out twice, even between two kinds of row.
  std::set<std::string> uids;
  for (const FactoryCase& c : kFactoryCases) {
    SeriesDataRow* series = set.NewSeriesRow(S(c.sopClass));
    EquipmentDataRow* equipment = set.NewEquipmentRow(S(c.sopClass));
    InstanceDataRow* instance = set.NewInstanceRow(S(c.sopClass));
    ASSERT_TRUE(series && equipment && instance) << c.sopClass;
    EXPECT_EQ(series->GetRowType(), c.series) << c.sopClass;
    EXPECT_EQ(equipment->GetRowType(), c.equipment) << c.sopClass;
    EXPECT_EQ(instance->GetRowType(), c.instance) << c.sopClass;
    for (auto* sop : {&series->SOPClass, &equipment->SOPClass, &instance->SOPClass}) {
      EXPECT_FALSE(sop->IsNull());
      // The factory fills in the SOP class value but does not mark it present, so the two states
      // must be asked separately.
      EXPECT_FALSE(sop->IsPresent());
      EXPECT_EQ(sop->GetValue(), S(c.sopClass));
    }
    // A class without a Modality preset must leave the member null. The value itself is compared
    // only where the table names one.
    EXPECT_EQ(series->Modality.IsNull(), c.modality < 0) << c.sopClass;
    if (c.modality >= 0) {
      EXPECT_EQ(static_cast<int>(series->Modality.GetValue()), c.modality) << c.sopClass;
    }
    EXPECT_EQ(series->GetRowState(), DataRowStateNew);
    // Fresh UIDs of their kinds: never a value yet, never repeated.
    EXPECT_TRUE(series->SeriesInstanceUID.IsNull());
    EXPECT_TRUE(instance->SOPInstanceUID.IsNull());
    EXPECT_TRUE(uids.insert(series->SeriesInstanceUID.GetValue()).second);
    EXPECT_TRUE(uids.insert(instance->SOPInstanceUID.GetValue()).second);
  }
  StudyDataRow* study = set.NewStudyRow();
  EXPECT_TRUE(study->StudyInstanceUID.IsNull());
  EXPECT_TRUE(uids.insert(study->StudyInstanceUID.GetValue()).second);
  EXPECT_NE(set.NewStudyRow()->StudyInstanceUID.GetValue(), study->StudyInstanceUID.GetValue());
}

// Builds one row of each kind for a SOP class and adds them in order. The chain stops at the first
// addition that fails, so tests must check ok before they use the links.
struct Chain
{
  explicit Chain(PatientDataSet& set, int sopClass = 51)
  {
    patient = set.NewPatientRow();
    study = set.NewStudyRow();
    series = set.NewSeriesRow(S(sopClass));
    equipment = set.NewEquipmentRow(S(sopClass));
    instance = set.NewInstanceRow(S(sopClass));
    // Parents go in before children, since adding a row under a parent that is not in the set is
    // refused. Equipment and instance both hang under the series and must agree with its SOP
    // class.
    ok = set.AddPatientRow(patient, true) && set.AddStudyRow(patient, study, true) &&
         set.AddSeriesRow(study, series, true) && set.AddEquipmentRow(series, equipment, true) &&
         set.AddInstanceRow(series, instance, true);
  }
  PatientDataRow* patient;
  StudyDataRow* study;
  SeriesDataRow* series;
  EquipmentDataRow* equipment;
  InstanceDataRow* instance;
  bool ok;
};

TEST(PatientDataSetTest, ChainIsAddedNavigatedAndCleared)
{
  PatientDataSet set;
  Chain chain(set);
  ASSERT_TRUE(chain.ok);
  EXPECT_EQ(chain.instance->GetRowState(), DataRowStateAdded);
  EXPECT_EQ(PatientDataSetOfRow(chain.instance), &set);
  EXPECT_EQ(SeriesOfInstance(chain.instance), chain.series);
  EXPECT_EQ(StudyOfSeries(chain.series), chain.study);
  EXPECT_EQ(PatientOfStudy(chain.study), chain.patient);
  // The instance has no direct link to the equipment in the calls above; both were added under the
  // same series, which joins them.
  EXPECT_EQ(EquipmentOfInstance(chain.instance), chain.equipment);
  DataCollection<DataRow*> rows;
  EXPECT_TRUE(InstancesOfSeries(chain.series, rows));
  EXPECT_EQ(rows.GetFirst(), chain.instance);
  EXPECT_TRUE(set.GetStudiesOfPatient(chain.patient, rows));
  EXPECT_EQ(rows.Count(), 1u);

  // Without a comparer the same patient goes in twice.
  PatientDataRow* again = set.ClonePatientRow(chain.patient);
  EXPECT_TRUE(set.AddPatientRow(again, true));
  EXPECT_TRUE(set.GetPatientRows(rows));
  EXPECT_EQ(rows.Count(), 2u);

  set.Clear();
  // The query succeeds on an empty table and replaces what rows held before, so the count goes
  // from 2 to 0. An empty result is not a failure.
  EXPECT_TRUE(set.GetPatientRows(rows));
  EXPECT_EQ(rows.Count(), 0u);
  Chain fresh(set);
  EXPECT_TRUE(fresh.ok) << "tables and relations survive Clear";
}

TEST(PatientDataSetTest, LoadedRowsAreUnchanged)
{
  PatientDataSet set;
  // Has to be set before the rows are added, because the state is given on adding. Without it the
  // rows end up as Added, as the chain test shows.
  set.LoadAsUnchanged = true;
  Chain chain(set);
  ASSERT_TRUE(chain.ok);
  // The list type is written out because the pointers have different row types, and a bare braced
  // list of them would have no common type to deduce.
  for (DataRow* row : std::initializer_list<DataRow*>{chain.patient, chain.study, chain.series,
                                                      chain.equipment, chain.instance})
    EXPECT_EQ(row->GetRowState(), DataRowStateUnchanged);
}

TEST(PatientDataSetTest, CloneFollowsTheMergeRuleAndSharesPixels)
{
  PatientDataSet set;
  Chain chain(set);
  // The cast holds because Chain uses SOP class 51 by default, for which the factory makes an
  // IoImageDataRow.
  auto* image = static_cast<IoImageDataRow*>(chain.instance);
  image->SOPInstanceUID.SetValue("1.2.3.4");
  image->AcquisitionDeviceProcessingCode.SetValue("2");
  // Static storage outlives the set and the clone. The false passed to SetPlane keeps the frames
  // from releasing this array.
  static uint8_t pixels[4] = {1, 2, 3, 4};
  ASSERT_TRUE(image->ImagePixel.Frames.AddFrame(0)->SetPlane(pixels, 4, 0, false));
  const std::string ownStudyUid = chain.study->StudyInstanceUID.GetValue();

  // The clone comes back as the base type. The dynamic cast also proves that it has the source's
  // concrete class and not just its base members.
  auto* cloneImage = dynamic_cast<IoImageDataRow*>(set.CloneInstanceRow(image));
  ASSERT_NE(cloneImage, nullptr);
  EXPECT_EQ(cloneImage->SOPInstanceUID.GetValue(), "1.2.3.4");
  EXPECT_EQ(cloneImage->AcquisitionDeviceProcessingCode.GetValue(), "2");
  // Cloning does not add the row. The source is in the set with state Added, while the clone
  // starts as New and has to be added by the caller.
  EXPECT_EQ(cloneImage->GetRowState(), DataRowStateNew);
  ASSERT_NE(cloneImage->ImagePixel.Frames.GetFrame(0), nullptr);
  EXPECT_EQ(cloneImage->ImagePixel.Frames.GetFrame(0)->GetPlaneData(0u), pixels)
      << "pixel blocks are shared, not copied";

  // A null source UID leaves the clone its own generated one.
  StudyDataRow* cloneStudy = set.CloneStudyRow(chain.study);
  EXPECT_TRUE(cloneStudy->StudyInstanceUID.IsNull());
  EXPECT_NE(cloneStudy->StudyInstanceUID.GetValue(), ownStudyUid);
  // With a value set, the same call now takes the source's UID. A clone meant to become a separate
  // study would need a UID of its own.
  chain.study->StudyInstanceUID.SetValue("9.8.7");
  EXPECT_EQ(set.CloneStudyRow(chain.study)->StudyInstanceUID.GetValue(), "9.8.7");

  auto* cloneSeries = set.CloneSeriesRow(chain.series);
  EXPECT_EQ(cloneSeries->GetRowType(), DataRowTypeIoSeries);
  EXPECT_EQ(set.CloneEquipmentRow(chain.equipment)->GetRowType(), DataRowTypeDxEquipment);
}

// One member of a row class, written on the source and read on the clone: a member only the
// family's class has, so the family's own copy must have run.
template <typename R, auto Member>
std::string TextMember(DataRow* row, bool write)
{
  // The dynamic cast checks that the row really has the class that owns the member. A wrong class
  // gives a text other than the marker, so a clone of the wrong class does not compare equal to a
  // proper source.
  auto* typed = dynamic_cast<R*>(row);
  if (typed == nullptr)
    return "not a " + std::string(typeid(R).name());
  if (write)
    (typed->*Member).SetText("marker");
  return (typed->*Member).GetText(velor::core::Charset::Utf8);
}

// Works like TextMember for members that hold numbers. The result is turned into text so that
// whole and floating-point members fit the same function pointer type.
template <typename R, auto Member>
std::string NumberMember(DataRow* row, bool write)
{
  auto* typed = dynamic_cast<R*>(row);
  if (typed == nullptr)
    return "not a " + std::string(typeid(R).name());
  if (write)
    (typed->*Member).SetValue(7);
  return std::to_string((typed->*Member).GetValue());
}

// Used for 79 and 164, where the table checks the row through its UID. The value has to be set
// first, because a clone does not take a null UID and would keep its own generated one.
std::string UidMember(DataRow* row, bool write)
{
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  if (write)
    instance->SOPInstanceUID.SetValue("1.2.3.99");
  return instance->SOPInstanceUID.GetValue();
}

// The custom data is a map with text keys, so one entry is written under a fixed key and read back
// under the same key on the clone.
std::string CustomDataMember(DataRow* row, bool write)
{
  auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(row);
  if (state == nullptr)
    return "not a presentation state";
  if (write)
    state->Solvex_CustomDataSequence["key"].AssignBytes("marker");
  return state->Solvex_CustomDataSequence["key"].GetBytes();
}

// Cloning copies by the family of the source row's SOP class, for every family of the three
// tables that make rows by SOP class: the clone is a row of the source's class with the family's
// members. The pseudo-colour and blending presentation states (80, 81) are made as plain series
// rows, so the plain series copy is theirs.
TEST(PatientDataSetTest, CloneCopiesTheMembersOfEverySopClassFamily)
{
  // Selects which pair of factory and clone method a case runs through.
  enum Table
  {
    Series,
    Equipment,
    Instance
  };
  struct Case
  {
    Table table;
    int32_t sopClass;
    DataRowType type;
    std::string (*member)(DataRow*, bool);
  };
  // For the Io rows the member is named through the Dx class that declares it, while the row type
  // stays Io, so the inherited copy is checked on the derived row. Families without a listed
  // member of their own are checked through a base class member such as ImageComments.
  const Case cases[] = {
      {Series, 45, DataRowTypeCrSeries, &TextMember<CrSeriesDataRow, &CrSeriesDataRow::FilterType>},
      {Series, 46, DataRowTypeDxSeries,
       &TextMember<DxSeriesDataRow, &DxSeriesDataRow::PositionReferenceIndicator>},
      {Series, 47, DataRowTypeDxSeries,
       &TextMember<DxSeriesDataRow, &DxSeriesDataRow::PositionReferenceIndicator>},
      {Series, 50, DataRowTypeIoSeries,
       &TextMember<IoSeriesDataRow, &DxSeriesDataRow::PositionReferenceIndicator>},
      {Series, 51, DataRowTypeIoSeries,
       &TextMember<IoSeriesDataRow, &DxSeriesDataRow::PositionReferenceIndicator>},
      {Series, 52, DataRowTypeCtSeries,
       &TextMember<CtSeriesDataRow, &CtSeriesDataRow::PositionReferenceIndicator>},
      {Series, 87, DataRowTypeXRay3DCraniofacialSeries,
       &TextMember<XRay3DCraniofacialSeriesDataRow,
                   &XRay3DCraniofacialSeriesDataRow::PositionReferenceIndicator>},
      {Series, 78, DataRowTypePresentationStateSeries,
       &TextMember<PresentationStateSeriesDataRow, &SeriesDataRow::SeriesDescription>},
      {Series, 79, DataRowTypePresentationStateSeries,
       &TextMember<PresentationStateSeriesDataRow, &SeriesDataRow::SeriesDescription>},
      {Series, 80, DataRowTypeSeries,
       &TextMember<SeriesDataRow, &SeriesDataRow::SeriesDescription>},
      {Series, 81, DataRowTypeSeries,
       &TextMember<SeriesDataRow, &SeriesDataRow::SeriesDescription>},
      {Series, 62, DataRowTypeSeries,
       &TextMember<SeriesDataRow, &SeriesDataRow::SeriesDescription>},
      {Equipment, 46, DataRowTypeDxEquipment,
       &NumberMember<DxEquipmentDataRow, &DxEquipmentDataRow::FieldOfViewRotation>},
      {Equipment, 47, DataRowTypeDxEquipment,
       &NumberMember<DxEquipmentDataRow, &DxEquipmentDataRow::FieldOfViewRotation>},
      {Equipment, 50, DataRowTypeDxEquipment,
       &NumberMember<DxEquipmentDataRow, &DxEquipmentDataRow::FieldOfViewRotation>},
      {Equipment, 51, DataRowTypeDxEquipment,
       &NumberMember<DxEquipmentDataRow, &DxEquipmentDataRow::FieldOfViewRotation>},
      {Equipment, 62, DataRowTypeScEquipment,
       &TextMember<ScEquipmentDataRow, &ScEquipmentDataRow::SecondaryCaptureDeviceID>},
      {Equipment, 45, DataRowTypeEquipment,
       &TextMember<EquipmentDataRow, &EquipmentDataRow::Manufacturer>},
      {Instance, 45, DataRowTypeCrImage, &NumberMember<CrImageDataRow, &CrImageDataRow::KVP>},
      {Instance, 46, DataRowTypeDxImage,
       &TextMember<DxImageDataRow, &DxImageDataRow::AcquisitionDeviceProcessingCode>},
      {Instance, 47, DataRowTypeDxImage,
       &TextMember<DxImageDataRow, &DxImageDataRow::AcquisitionDeviceProcessingCode>},
      {Instance, 50, DataRowTypeIoImage,
       &TextMember<IoImageDataRow, &DxImageDataRow::AcquisitionDeviceProcessingCode>},
      {Instance, 51, DataRowTypeIoImage,
       &TextMember<IoImageDataRow, &DxImageDataRow::AcquisitionDeviceProcessingCode>},
      {Instance, 52, DataRowTypeCtImage,
       &NumberMember<CtImageDataRow, &CtImageDataRow::SliceThickness>},
      {Instance, 62, DataRowTypeScImage, &TextMember<ScImageDataRow, &ImageDataRow::ImageComments>},
      {Instance, 78, DataRowTypeGrayscalePresentationState, &CustomDataMember},
      {Instance, 79, DataRowTypeInstance, &UidMember},
      {Instance, 87, DataRowTypeXRay3DCraniofacialImage,
       &NumberMember<XRay3DCraniofacialImageDataRow,
                     &XRay3DCraniofacialImageDataRow::RepresentativeFrameNumber>},
      {Instance, 98, DataRowTypeVlImage, &TextMember<VlImageDataRow, &ImageDataRow::ImageComments>},
      {Instance, 103, DataRowTypeVlImage,
       &TextMember<VlImageDataRow, &ImageDataRow::ImageComments>},
      {Instance, 164, DataRowTypeSolvexReport, &UidMember},
      {Instance, 82, DataRowTypeImage, &TextMember<ImageDataRow, &ImageDataRow::ImageComments>},
  };
  for (const Case& c : cases) {
    // A new set for each case keeps rows of one SOP class from affecting the next.
    PatientDataSet set;
    const auto sopClass = static_cast<SOPClass::Enum>(c.sopClass);
    DataRow* source = nullptr;
    DataRow* clone = nullptr;
    switch (c.table) {
    case Series:
      source = set.NewSeriesRow(sopClass);
      // The marker must be written before the clone call below, because the clone takes the
      // content as it is at that moment.
      c.member(source, true);
      // The casts back to the typed pointers in this switch hold because source came from the
      // factory of the same table just above.
      clone = set.CloneSeriesRow(static_cast<SeriesDataRow*>(source));
      break;
    case Equipment:
      source = set.NewEquipmentRow(sopClass);
      c.member(source, true);
      clone = set.CloneEquipmentRow(static_cast<EquipmentDataRow*>(source));
      break;
    case Instance:
      source = set.NewInstanceRow(sopClass);
      c.member(source, true);
      clone = set.CloneInstanceRow(static_cast<InstanceDataRow*>(source));
      break;
    }
    ASSERT_NE(clone, nullptr) << c.table << " " << c.sopClass;
    // The type is checked on the source too, so a factory that picked the wrong row cannot pass
    // merely because the clone agrees with it.
    EXPECT_EQ(source->GetRowType(), c.type) << c.table << " " << c.sopClass;
    EXPECT_EQ(clone->GetRowType(), c.type) << c.table << " " << c.sopClass;
    // Reads the member on both rows with write set to false. Equal texts show that the copy for
    // this family has run, and the next check rules out two empty texts.
    EXPECT_EQ(c.member(clone, false), c.member(source, false)) << c.table << " " << c.sopClass;
    EXPECT_NE(c.member(clone, false), "") << c.table << " " << c.sopClass;
  }
}

// Runs through the ways an addition can be refused and checks the state of the row afterwards. A
// row that was added and then taken out is Detached, while one refused before it went in is still
// New.
TEST(PatientDataSetTest, RollbacksLeaveTheSetUnchanged)
{
  PatientDataSet set;
  DataCollection<DataRow*> rows;

  // A study under a patient that was never added: added, unlinked, removed again.
  PatientDataRow* loose = set.NewPatientRow();
  StudyDataRow* study = set.NewStudyRow();
  EXPECT_FALSE(set.AddStudyRow(loose, study, true));
  EXPECT_EQ(study->GetRowState(), DataRowStateDetached);
  // The lookup fails and leaves the parent null, which shows that no link to the patient remained
  // after the rollback.
  PatientDataRow* parent = nullptr;
  EXPECT_FALSE(set.GetPatientOfStudy(study, parent));
  EXPECT_EQ(parent, nullptr);
  ASSERT_TRUE(set.AddPatientRow(loose, false));
  // The patient is in the set by now, so the study's own Detached state is the reason for the
  // refusal. Another attempt needs a newly created study row.
  EXPECT_FALSE(set.AddStudyRow(loose, study, true)) << "a removed row cannot come back";
  // The query itself succeeds and the collection is empty, so the second refusal left no link
  // either.
  EXPECT_TRUE(set.GetStudiesOfPatient(loose, rows));
  EXPECT_EQ(rows.Count(), 0u);

  // SOP class mismatches between series and equipment or instance.
  Chain chain(set, 46);
  ASSERT_TRUE(chain.ok);
  SeriesDataRow* dx = set.NewSeriesRow(S(46));
  ASSERT_TRUE(set.AddSeriesRow(chain.study, dx, true));
  // The series is 46 and the equipment 62, so the classes differ and the pair is refused.
  EXPECT_FALSE(set.AddEquipmentRow(dx, set.NewEquipmentRow(S(62)), true));
  InstanceDataRow* sc = set.NewInstanceRow(S(62));
  EXPECT_FALSE(set.AddInstanceRow(dx, sc, true));
  // The mismatch is found before the row goes into the table, so it stays New and not Detached
  // like the study above.
  EXPECT_EQ(sc->GetRowState(), DataRowStateNew);
  SeriesDataRow* nullSop = set.NewSeriesRow(S(46));
  nullSop->SOPClass.Clear();
  ASSERT_TRUE(set.AddSeriesRow(chain.study, nullSop, true));
  // A series without a SOP class does not accept an instance that has one, even though both rows
  // were created for 46. Null does not act as a wildcard.
  EXPECT_FALSE(set.AddInstanceRow(nullSop, set.NewInstanceRow(S(46)), true));

  // A second equipment row for one series.
  EquipmentDataRow* second = set.NewEquipmentRow(S(46));
  // The SOP class matches the series this time, so only the limit of one equipment row per series
  // can refuse it. The first row stays linked.
  EXPECT_FALSE(set.AddEquipmentRow(chain.series, second, true));
  EXPECT_EQ(second->GetRowState(), DataRowStateNew);
  EXPECT_EQ(EquipmentOfSeries(chain.series), chain.equipment);

  // Plain rows without SOP classes are accepted together.
  SeriesDataRow* plain = set.NewSeriesRow(S(0));
  plain->SOPClass.Clear();
  EquipmentDataRow* plainEquipment = set.NewEquipmentRow(S(0));
  plainEquipment->SOPClass.Clear();
  ASSERT_TRUE(set.AddSeriesRow(chain.study, plain, true));
  // Two missing SOP classes count as equal. This is the one case here in which a null class is
  // accepted.
  EXPECT_TRUE(set.AddEquipmentRow(plain, plainEquipment, true));

  EXPECT_TRUE(set.GetInstanceRows(rows));
  // Only the instance from the chain is left. The refused instance rows have not stayed behind in
  // the table.
  EXPECT_EQ(rows.Count(), 1u);
  // A row learns its set when it is added, not when the set creates it, so a new row gives
  // nullptr.
  EXPECT_EQ(PatientDataSetOfRow(set.NewPatientRow()), nullptr) << "detached row";
}

// A presentation state files its references by series: it looks up the series of the image row and
// lists the image under that series. Image rows must therefore be in the set before they can be
// referenced.
TEST(PresentationStateTest, ReferencesImagesBySeries)
{
  PatientDataSet set;
  Chain a(set, 47);
  Chain b(set, 47);
  ASSERT_TRUE(a.ok && b.ok);
  // The generated UIDs still count as null, so real values are set on both series and images
  // before anything is referenced by them.
  a.series->SeriesInstanceUID.SetValue("1.1");
  b.series->SeriesInstanceUID.SetValue("1.2");
  a.instance->SOPInstanceUID.SetValue("1.1.1");
  b.instance->SOPInstanceUID.SetValue("1.2.1");
  auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(set.NewInstanceRow(S(78)));
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->ReferencesImageRow(a.instance));
  EXPECT_TRUE(state->AddReferencedImageRow(a.instance));
  // The optional argument limits the reference to a frame, here 3, which the frame query below
  // then finds.
  EXPECT_TRUE(state->AddReferencedImageRow(b.instance, 3u));
  EXPECT_FALSE(state->AddReferencedImageRow(a.instance)) << "listed already";
  // The two images lie in different series, so there are two entries. The refused repeat of the
  // first image has added none.
  EXPECT_EQ(state->ReferencedSeriesSequence.GetCount(), 2u);
  EXPECT_TRUE(state->ReferencesImageRow(a.instance));
  EXPECT_TRUE(state->ReferencesImageRowFrame(b.instance, 3));
  // The new row was never added, so it has no series to be filed under and the reference is
  // refused.
  EXPECT_FALSE(state->AddReferencedImageRow(set.NewInstanceRow(S(47)))) << "no series";

  // The base class accepts no references and reports none. Only a derived state such as the
  // grayscale one keeps a list.
  PresentationStateDataRow base;
  EXPECT_FALSE(base.AddReferencedImageRow(a.instance));
  EXPECT_FALSE(base.ReferencesImage(a.instance->SOPInstanceUID));
}
} // namespace
