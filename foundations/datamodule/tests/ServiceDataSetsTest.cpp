/*
 * Checks the transfer and implant data sets, which make rows and link them into trees of parents
 * and children. A row is made by a New call on its set and joins the tree through an Add call that
 * names its parent, so the fixtures add parents before children. Request instead builds a whole
 * group of unlinked rows and leaves the linking to AddTransferRequest. The tests then check which
 * rows are accepted, refused or reused, and that links read back from either end.
 */
#include <gtest/gtest.h>

#include "foundations/datamodule/services/DicomServerDataRow.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"
#include "foundations/datamodule/services/ImplantDataSet.h"
#include "foundations/datamodule/services/TransferDataSet.h"

namespace VemraDental::DataModule {
namespace {

// A transfer data set holding one patient, study, series with equipment, one instance and one
// DICOM server destination.
struct TransferFixture
{
  // Must stay the first member: the initializers below call it, and C++ initializes members in the
  // order of their declaration.
  TransferDataSet set;
  PatientDataRow* patient = set.NewPatientRow();
  StudyDataRow* study = set.NewStudyRow();
  SeriesDataRow* series = set.NewSeriesRow(static_cast<SOPClass::Enum>(1));
  EquipmentDataRow* equipment = set.NewEquipmentRow(static_cast<SOPClass::Enum>(1));
  InstanceDataRow* instance = set.NewInstanceRow(static_cast<SOPClass::Enum>(1));
  DestinationDataRow* destination = set.NewDestinationRow(DestinationKindDicomServer);

  // Links the rows from the patient downwards. The checks are EXPECT because ASSERT returns from
  // its function, which a constructor does not allow; after a failure here the test body still
  // runs.
  TransferFixture()
  {
    patient->PatientID.SetText("P1");
    EXPECT_TRUE(set.AddPatientRow(patient, false));
    EXPECT_TRUE(set.AddStudyRow(patient, study, false));
    EXPECT_TRUE(set.AddSeriesRow(study, series, false));
    EXPECT_TRUE(set.AddEquipmentRow(series, equipment, false));
    EXPECT_TRUE(set.AddInstanceRow(series, instance, false));
    EXPECT_TRUE(set.AddDestination(destination, true));
  }

  // Makes a transfer row that is not linked yet; the test passes it to an Add call. The given
  // status replaces the New that NewTransferRow sets.
  TransferDataRow* Transfer(TransferStatus::Enum status)
  {
    TransferDataRow* row = set.NewTransferRow();
    row->Status.SetValue(status);
    return row;
  }
};

TEST(TransferDataSet, NewRowsAndDestinationKinds)
{
  TransferDataSet set;
  ASSERT_TRUE(set.IsCreated());
  EXPECT_EQ(set.GetKind(), DataSetKindTransferRequests);
  TransferDataRow* transfer = set.NewTransferRow();
  ASSERT_NE(transfer, nullptr);
  EXPECT_FALSE(transfer->Status.IsNull());
  EXPECT_EQ(transfer->Status.GetValue(), TransferStatus::New);
  EXPECT_FALSE(transfer->Guid.IsNull());
  EXPECT_FALSE(transfer->SubmissionDate.IsNull());
  EXPECT_TRUE(transfer->Count.IsNull());
  EXPECT_TRUE(transfer->Error.IsNull());

  struct Case
  {
    int32_t kind;
    int32_t rowType;
  };
  // Kinds 7 and 0 still give a row that keeps its kind, but its row type is DataRowTypeNone, so a
  // non-null result does not prove that the kind is known.
  for (const Case& c : {Case{1, DataRowTypeDicomServer}, Case{2, DataRowTypeFileRepository},
                        Case{7, DataRowTypeNone}, Case{0, DataRowTypeNone}}) {
    DestinationDataRow* row = set.NewDestinationRow(c.kind);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRowType(), c.rowType) << c.kind;
    EXPECT_EQ(row->GetDestinationKind(), c.kind);
  }
}

TEST(TransferDataSet, PendingTransferBlocksDuplicateFinishedDoesNot)
{
  struct Case
  {
    TransferStatus::Enum existing;
    bool secondAccepted;
  };
  for (const Case& c : {Case{TransferStatus::New, false}, Case{TransferStatus::Suspended, false},
                        Case{TransferStatus::InProgress, false},
                        Case{TransferStatus::Success, true}, Case{TransferStatus::Error, true}}) {
    // A new fixture for each case, so that a transfer left by one status cannot block the next.
    TransferFixture f;
    ASSERT_TRUE(f.set.AddInstanceTransfer(f.instance, f.destination, f.Transfer(c.existing)));
    TransferDataRow* second = f.Transfer(TransferStatus::New);
    EXPECT_EQ(f.set.AddInstanceTransfer(f.instance, f.destination, second), c.secondAccepted)
        << c.existing;
    // Status 0 counts transfers of whatever status. A refused row must not be counted, so the
    // total stays at 1.
    EXPECT_EQ(f.set.CountTransfers(0), c.secondAccepted ? 2u : 1u);
  }
}

TEST(TransferDataSet, FailedDestinationLinkUndoesTheInstanceLink)
{
  TransferFixture f;
  TransferDataSet other;
  // This destination belongs to another set, so it cannot be linked to a transfer of f.set.
  DestinationDataRow* foreign = other.NewDestinationRow(DestinationKindDicomServer);
  TransferDataRow* transfer = f.Transfer(TransferStatus::New);
  EXPECT_FALSE(f.set.AddInstanceTransfer(f.instance, foreign, transfer));
  // The refused transfer must be detached again and gone from the instance's list; a half-made
  // link would leave a transfer without a destination.
  EXPECT_EQ(transfer->GetRowState(), DataRowStateDetached);
  DataCollection<DataRow*> ofInstance;
  ASSERT_TRUE(f.set.GetTransfersOfInstance(f.instance, ofInstance));
  EXPECT_EQ(ofInstance.Count(), 0u);
  EXPECT_EQ(f.set.CountTransfers(0), 0u);
}

TEST(TransferDataSet, CountsAndRelatedRows)
{
  TransferFixture f;
  TransferDataRow* done = f.Transfer(TransferStatus::Success);
  ASSERT_TRUE(f.set.AddInstanceTransfer(f.instance, f.destination, done));
  TransferDataRow* nullStatus = f.Transfer(TransferStatus::New);
  // A null status is counted only when no status is asked for: the total is 2, but New gives 0
  // although the row was made as New.
  nullStatus->Status.Clear();
  ASSERT_TRUE(f.set.AddSeriesTransfer(f.series, f.destination, nullStatus));
  EXPECT_EQ(f.set.CountTransfers(0), 2u);
  EXPECT_EQ(f.set.CountTransfers(TransferStatus::Success), 1u);
  EXPECT_EQ(f.set.CountTransfers(TransferStatus::New), 0u);
  EXPECT_EQ(TransferDataRow::GetInstance(done), f.instance);
  EXPECT_EQ(TransferDataRow::GetDestination(done), f.destination);
  EXPECT_FALSE(TransferDataRow::IsSeriesTransfer(done));
  EXPECT_TRUE(TransferDataRow::IsSeriesTransfer(nullStatus));
  EXPECT_EQ(TransferDataRow::GetSeries(nullStatus), f.series);
  // A series transfer hangs on the series alone, so asking it for an instance gives null.
  EXPECT_EQ(TransferDataRow::GetInstance(nullStatus), nullptr);
}

// Rows of a request as a reader makes them: detached copies with the same identities.
struct Request
{
  PatientDataRow* patient;
  StudyDataRow* study;
  SeriesDataRow* series;
  EquipmentDataRow* equipment;
  DataCollection<DataRow*> instances;
  TransferDataRow* transfer;
  DestinationDataRow* destination;

  Request(TransferDataSet& set, const std::string& seriesUid, int instanceCount)
  {
    const auto plain = static_cast<SOPClass::Enum>(1);
    patient = set.NewPatientRow();
    patient->PatientID.SetText("P1");
    study = set.NewStudyRow();
    study->StudyInstanceUID.SetValue("1.2.3");
    series = set.NewSeriesRow(plain);
    series->SeriesInstanceUID.SetValue(seriesUid);
    equipment = set.NewEquipmentRow(plain);
    for (int i = 0; i < instanceCount; ++i) {
      InstanceDataRow* instance = set.NewInstanceRow(plain);
      instance->SOPInstanceUID.SetValue(seriesUid + "." + std::to_string(i));
      instances.Add(instance);
    }
    transfer = set.NewTransferRow();
    // The cast relies on kind 1 giving a DICOM server row; with another kind it would be invalid.
    auto* server = static_cast<DicomServerDataRow*>(set.NewDestinationRow(1));
    server->DicomServer.Guid.SetValue("server-1");
    destination = server;
  }
};

TEST(TransferDataSet, SecondRequestReusesTheRowsAlreadyThere)
{
  TransferDataSet set;
  Request first(set, "1.2.3.4", 1);
  ASSERT_TRUE(set.AddTransferRequest(first.patient, first.study, first.series, first.equipment,
                                     first.instances, first.transfer, first.destination));
  // Two instances in a series of their own: this request becomes one series transfer, while the
  // first, with a single instance, became an instance transfer.
  Request second(set, "1.2.3.5", 2);
  ASSERT_TRUE(set.AddTransferRequest(second.patient, second.study, second.series, second.equipment,
                                     second.instances, second.transfer, second.destination));
  DataCollection<DataRow*> patients;
  ASSERT_TRUE(set.GetPatientRows(patients));
  EXPECT_EQ(patients.Count(), 1u);
  DataCollection<DataRow*> series;
  // Asked through the first request's study row, because the second series was hung under that row
  // and not under second.study.
  ASSERT_TRUE(set.GetSeriesOfStudy(first.study, series));
  EXPECT_EQ(series.Count(), 2u);
  // The server Guids match, so the transfer is linked to the row already in the set;
  // second.destination is not the row to read afterwards.
  EXPECT_EQ(TransferDataRow::GetDestination(second.transfer), first.destination);
  EXPECT_TRUE(TransferDataRow::IsSeriesTransfer(second.transfer));
  EXPECT_EQ(TransferDataRow::GetInstance(second.transfer), nullptr);
  EXPECT_FALSE(TransferDataRow::IsSeriesTransfer(first.transfer));

  // The same instance to the same server again, while the first request is pending.
  Request again(set, "1.2.3.4", 1);
  EXPECT_FALSE(set.AddTransferRequest(again.patient, again.study, again.series, again.equipment,
                                      again.instances, again.transfer, again.destination));
  // first.transfer is itself the row in the set, so changing its status here ends the pending
  // transfer and lets the same instance be sent again.
  first.transfer->Status.SetValue(TransferStatus::Success);
  Request later(set, "1.2.3.4", 1);
  EXPECT_TRUE(set.AddTransferRequest(later.patient, later.study, later.series, later.equipment,
                                     later.instances, later.transfer, later.destination));
}

struct ImplantFixture
{
  ImplantDataSet set;
  ImplantManufacturerDataRow* manufacturer = set.NewManufacturerRow();
  ImplantBrandDataRow* brand = set.NewBrandRow();

  ImplantFixture()
  {
    manufacturer->Name.SetText("Maker");
    brand->Name.SetText("Brand");
    EXPECT_TRUE(set.AddManufacturer(manufacturer));
    EXPECT_TRUE(set.AddBrand(manufacturer, brand));
  }

  // Makes a model that is not yet under a brand, so it can be added or serve just as a search
  // pattern for FindModel.
  ImplantModelDataRow* Model(const std::string& name, double upper, double lower, double length)
  {
    ImplantModelDataRow* model = set.NewModelRow();
    model->Name.SetText(name);
    model->Dimensions.UpperDiameter.SetValue(upper);
    model->Dimensions.LowerDiameter.SetValue(lower);
    model->Dimensions.Length.SetValue(length);
    return model;
  }
};

TEST(ImplantDataSet, FindsByUidNameAndDimensions)
{
  ImplantFixture f;
  ImplantModelDataRow* a = f.Model("A", 4.1, 3.5, 10);
  ImplantModelDataRow* noLength = f.Model("B", 4.1, 3.5, 0);
  // Same diameters as A but a null length, and added before A, so a size search that passed over
  // null lengths carelessly would return this row first.
  noLength->Dimensions.Length.Clear();
  ASSERT_TRUE(f.set.AddModel(f.brand, noLength));
  ASSERT_TRUE(f.set.AddModel(f.brand, a));

  ImplantModelDataRow* byUid = f.set.NewModelRow();
  // The UID alone is enough to find the model, without name or dimensions, and the same match
  // makes AddModel refuse the row.
  byUid->UID.SetValue(a->UID.GetValue());
  ImplantModelDataRow* found = nullptr;
  EXPECT_TRUE(f.set.FindModel(f.brand, byUid, found));
  EXPECT_EQ(found, a);
  EXPECT_FALSE(f.set.AddModel(f.brand, byUid));

  ImplantModelDataRow* byName = f.Model("B", 0, 0, 0);
  // Without a UID the name decides: "B" is found although the pattern's dimensions of 0 fit
  // neither model.
  byName->UID.Clear();
  EXPECT_TRUE(f.set.FindModel(f.brand, byName, found));
  EXPECT_EQ(found, noLength);

  // With no UID and an empty name the dimensions decide: 4.1, 3.5 and 10 fit only A.
  ImplantModelDataRow* bySize = f.Model("", 4.1, 3.5, 10);
  bySize->UID.Clear();
  EXPECT_TRUE(f.set.FindModel(f.brand, bySize, found));
  EXPECT_EQ(found, a);

  ImplantModelDataRow* nothing = f.set.NewModelRow();
  nothing->UID.Clear();
  EXPECT_FALSE(f.set.FindModel(f.brand, nothing, found));
  // A failed search resets the output, which still pointed to A from the search before.
  EXPECT_EQ(found, nullptr);
}

TEST(ImplantDataSet, ManufacturersBrandsAndUserModels)
{
  ImplantFixture f;
  ImplantManufacturerDataRow* anonymous = f.set.NewManufacturerRow();
  anonymous->UID.Clear();
  EXPECT_TRUE(f.set.AddManufacturer(anonymous));
  EXPECT_FALSE(f.set.HasUserModels(anonymous));

  // A brand equal by UID under the same manufacturer is refused, under another accepted.
  ImplantBrandDataRow* twin = f.set.NewBrandRow();
  twin->UID.SetValue(f.brand->UID.GetValue());
  EXPECT_FALSE(f.set.AddBrand(f.manufacturer, twin));
  // The refusal above left the row usable, so the same twin can be added under another
  // manufacturer.
  EXPECT_TRUE(f.set.AddBrand(anonymous, twin));

  ImplantModelDataRow* system = f.Model("S", 1, 1, 1);
  system->System.SetValue(true);
  ASSERT_TRUE(f.set.AddModel(f.brand, system));
  // A model marked as System does not count as a user model; "U", whose flag was never set to
  // true, does.
  EXPECT_FALSE(f.set.HasUserModels(f.manufacturer));
  ASSERT_TRUE(f.set.AddModel(f.brand, f.Model("U", 2, 2, 2)));
  EXPECT_TRUE(f.set.HasUserModels(f.manufacturer));

  ImplantBrandDataRow* brandOf = nullptr;
  ImplantManufacturerDataRow* makerOf = nullptr;
  EXPECT_TRUE(f.set.GetBrandOfModel(system, brandOf));
  EXPECT_EQ(brandOf, f.brand);
  EXPECT_TRUE(f.set.GetManufacturerOfBrand(twin, makerOf));
  // The twin leads to the manufacturer it was added under, although its UID equals that of a brand
  // under the other one.
  EXPECT_EQ(makerOf, anonymous);

  system->Version.SetText("3");
  system->Clear(false);
  EXPECT_TRUE(system->Version.IsNull());
  EXPECT_TRUE(system->System.IsNull());
  // The cleared flag is null but reads as false, the same as a flag stored as false.
  EXPECT_FALSE(system->System.GetValue());
}

} // namespace
} // namespace VemraDental::DataModule
