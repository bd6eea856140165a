// Merging a chain of rows read by an adapter into a patient data set.
#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

namespace {
constexpr SOPClass::Enum kImageClass = static_cast<SOPClass::Enum>(46); // DX image
constexpr SOPClass::Enum kPlainClass = static_cast<SOPClass::Enum>(79); // not an image

// The entity levels match by kind; instances by their SOP Instance UID, as a reader's comparer.
class KindComparer : public DataRowComparer
{
public:
  // Two rows of the same kind that are not instances count as equal, whatever they contain, so any
  // patient matches any other. That lets a second chain land under the first one's rows.
  bool Equals(DataRow* given, DataRow* candidate) override
  {
    if (given->GetKind() != candidate->GetKind())
      return false;
    auto* a = dynamic_cast<InstanceDataRow*>(given);
    auto* b = dynamic_cast<InstanceDataRow*>(candidate);
    // Both casts null means two rows of an upper level: equal. One null alone means they differ.
    if (a == nullptr || b == nullptr)
      return a == b;
    return a->SOPInstanceUID.GetValue() == b->SOPInstanceUID.GetValue();
  }
};

// One new row for each level, created by the data set but not yet added to it. The struct just
// points to the rows and never deletes them.
struct NewChain
{
  NewChain(PatientDataSet& set, SOPClass::Enum sopClass, const std::string& uid)
  {
    patient = set.NewPatientRow();
    study = set.NewStudyRow();
    series = set.NewSeriesRow(sopClass);
    equipment = set.NewEquipmentRow(sopClass);
    instance = set.NewInstanceRow(sopClass);
    // The one value KindComparer looks at, so the UID decides whether two chains share an
    // instance.
    instance->SOPInstanceUID.SetValue(uid);
  }
  bool Merge(PatientDataSet& set, DataCollection<InstanceDataRow*>& out, DataFillOptions options)
  {
    return MergeRowChainIntoDataSet(&set, out, patient, study, series, equipment, instance,
                                    options);
  }
  // Null when the instance is not an image row, so it suits chains built with kImageClass.
  ImageDataRow* Image() const { return dynamic_cast<ImageDataRow*>(instance); }

  PatientDataRow* patient;
  StudyDataRow* study;
  SeriesDataRow* series;
  EquipmentDataRow* equipment;
  InstanceDataRow* instance;
};

// Counts instance rows, not rows of all levels.
size_t Rows(PatientDataSet& set)
{
  DataCollection<DataRow*> rows;
  set.GetInstanceRows(rows);
  return rows.Count();
}

// Sixteen equal bytes, so a later check can tell by value which row the data came from.
void GiveBytes(PointerDataType& value, uint8_t byte)
{
  value.AssignBytes(std::string(16, static_cast<char>(byte)));
}

TEST(MergeRowChainTest, EmptySetTakesTheWholeChainAndAgainWithoutComparer)
{
  PatientDataSet set;
  DataCollection<InstanceDataRow*> out;
  NewChain first(set, kImageClass, "1.2.3");
  ASSERT_TRUE(first.Merge(set, out, 0));
  EXPECT_EQ(out.Count(), 1u);
  EXPECT_TRUE(out.Contains(first.instance));
  EXPECT_EQ(first.patient->GetRowState(), DataRowStateAdded);
  EXPECT_EQ(first.equipment->GetRowState(), DataRowStateAdded);
  DataCollection<DataRow*> patients;
  set.GetPatientRows(patients);
  EXPECT_EQ(patients.Count(), 1u);

  // Without a comparer nothing matches: the same chain becomes a second one.
  NewChain again(set, kImageClass, "1.2.3");
  // Succeeds with 0x02 although no pixel data was given: the merge options matter only for an
  // instance that is found, and this one is added as new.
  ASSERT_TRUE(again.Merge(set, out, 0x02));
  patients.Clear();
  set.GetPatientRows(patients);
  EXPECT_EQ(patients.Count(), 2u);
  EXPECT_EQ(Rows(set), 2u);
  // The collection is not cleared by a merge, so it gathers the instances of both calls.
  EXPECT_EQ(out.Count(), 2u);
}

// Both chains differ in their UID alone, so the upper four levels are found and just the instance
// is added.
TEST(MergeRowChainTest, FoundLevelsAreReusedAndNewRowsStayDetached)
{
  PatientDataSet set;
  set.SetRowComparer(std::make_unique<KindComparer>());
  DataCollection<InstanceDataRow*> out;
  NewChain first(set, kImageClass, "1.2.3");
  ASSERT_TRUE(first.Merge(set, out, 0));
  NewChain second(set, kImageClass, "1.2.4");
  ASSERT_TRUE(second.Merge(set, out, 0));
  EXPECT_EQ(Rows(set), 2u);
  // The second chain's upper rows were matched, so they stayed out of the tables.
  EXPECT_EQ(second.patient->GetRowState(), DataRowStateNew);
  EXPECT_EQ(second.series->GetRowState(), DataRowStateNew);
  EXPECT_EQ(second.instance->GetRowState(), DataRowStateAdded);
  SeriesDataRow* series = nullptr;
  ASSERT_TRUE(set.GetSeriesOfInstance(second.instance, series));
  // The new instance hangs under the series found in the set, not under the one it was created
  // with.
  EXPECT_EQ(series, first.series);
}

TEST(MergeRowChainTest, ExistingImageTakesPixelDataAndIconOnlyWhenItHasNone)
{
  PatientDataSet set;
  set.SetRowComparer(std::make_unique<KindComparer>());
  DataCollection<InstanceDataRow*> out;
  NewChain stored(set, kImageClass, "1.2.3");
  ASSERT_TRUE(stored.Merge(set, out, 0));
  ImageDataRow* existing = stored.Image();
  ASSERT_NE(existing, nullptr);

  // Pixel data (0x02): shared from the new row, which stays detached.
  NewChain pixels(set, kImageClass, "1.2.3");
  GiveBytes(pixels.Image()->ImagePixel.PixelData, 0x5A);
  DataCollection<InstanceDataRow*> merged;
  ASSERT_TRUE(pixels.Merge(set, merged, 0x02));
  // The caller gets the existing row; the new one only delivered its data.
  EXPECT_TRUE(merged.Contains(existing));
  // The same address, not just the same bytes: both rows share one buffer after the merge.
  EXPECT_EQ(existing->ImagePixel.PixelData.GetData(),
            pixels.Image()->ImagePixel.PixelData.GetData());
  EXPECT_EQ(Rows(set), 1u);

  // Again with 0x02: the row holds pixel data now, so both rows stay as they are.
  NewChain more(set, kImageClass, "1.2.3");
  GiveBytes(more.Image()->ImagePixel.PixelData, 0x11);
  DataCollection<InstanceDataRow*> refused;
  // Existing pixel data is not overwritten. The refusal returns before the row is collected, so
  // the collection stays empty.
  EXPECT_FALSE(more.Merge(set, refused, 0x02));
  EXPECT_EQ(refused.Count(), 0u);
  EXPECT_EQ(existing->ImagePixel.PixelData.GetBytes(), std::string(16, '\x5A'));
  EXPECT_EQ(more.Image()->ImagePixel.PixelData.GetBytes(), std::string(16, '\x11'));

  // Icon image (0x01 or 0x10): a copy, once. Only the first byte of the options counts.
  for (DataFillOptions options : {DataFillOptions{0x10}, DataFillOptions{0x01}}) {
    NewChain icon(set, kImageClass, "1.2.3");
    GiveBytes(icon.Image()->IconImage.PixelData, 0x33);
    DataCollection<InstanceDataRow*> iconOut;
    const bool first = options == 0x10;
    // The options are masked with 0xFF, so 0x110 acts as 0x10 and 0x101 as 0x01.
    EXPECT_EQ(icon.Merge(set, iconOut, options | 0x100), first) << options;
    EXPECT_EQ(existing->IconImage.PixelData.GetBytes(), std::string(16, '\x33'));
  }

  // With neither option an existing instance is reported but not merged.
  NewChain plain(set, kImageClass, "1.2.3");
  DataCollection<InstanceDataRow*> plainOut;
  // 0x100 masked with 0xFF is 0, so no merge was asked for. The result is false, yet the existing
  // row is collected: false alone doesn't mean the chain was rejected.
  EXPECT_FALSE(plain.Merge(set, plainOut, 0x100));
  EXPECT_TRUE(plainOut.Contains(existing));
}

// The instance is found by its UID, but it can't hold pixel data, so an explicit request to merge
// some is refused and nothing is collected.
TEST(MergeRowChainTest, ExistingInstanceThatIsNoImageRefusesTheMerge)
{
  PatientDataSet set;
  set.SetRowComparer(std::make_unique<KindComparer>());
  DataCollection<InstanceDataRow*> out;
  NewChain stored(set, kPlainClass, "9.9");
  ASSERT_TRUE(stored.Merge(set, out, 0));
  // The premise of the test: were this an image row, the merge below would succeed.
  ASSERT_FALSE(stored.instance->IsKind(DataRowKindImage));
  NewChain again(set, kPlainClass, "9.9");
  DataCollection<InstanceDataRow*> refused;
  EXPECT_FALSE(again.Merge(set, refused, 0x02));
  EXPECT_EQ(refused.Count(), 0u);
}

// The null checks come before the first lookup, so an incomplete chain leaves no patient or study
// behind in the set.
TEST(MergeRowChainTest, MissingRowsAreRefused)
{
  PatientDataSet set;
  DataCollection<InstanceDataRow*> out;
  NewChain chain(set, kImageClass, "1");
  EXPECT_FALSE(MergeRowChainIntoDataSet(&set, out, chain.patient, chain.study, chain.series,
                                        nullptr, chain.instance, 0));
  EXPECT_FALSE(MergeRowChainIntoDataSet(nullptr, out, chain.patient, chain.study, chain.series,
                                        chain.equipment, chain.instance, 0));
  EXPECT_EQ(out.Count(), 0u);
}
} // namespace
