/*
 * Drives the transfer adapter against real files in a temporary folder. Requests are assembled in
 * a TransferDataSet, Update writes or deletes the file named in each row according to the row's
 * state, and FillRows loads a request from the path given to the constructor. The steps of the
 * first test build on each other: the states left by one Update decide what the next one finds to
 * do. The second test collects the refusals and the codes that go with them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundations/adapterbase/framework/DataAdapterError.h"
#include "foundations/dataadapters/xml/TransferSimpleXmlDataAdapter.h"
#include "foundations/datamodule/services/DicomServerDataRow.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"
#include "foundations/datamodule/services/TransferDataSet.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule {
namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string, so a later
// search in it finds nothing and the expectation fails there.
std::string Slurp(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One added request for one instance, its file path set.
TransferDataRow* AddRequest(TransferDataSet& set, int32_t destinationKind, const std::string& path)
{
  const auto plain = static_cast<SOPClass::Enum>(1);
  PatientDataRow* patient = set.NewPatientRow();
  // The path goes into the patient ID so that two requests in one set belong to patients with
  // different IDs.
  patient->PatientID.SetText("P-" + path);
  StudyDataRow* study = set.NewStudyRow();
  SeriesDataRow* series = set.NewSeriesRow(plain);
  EquipmentDataRow* equipment = set.NewEquipmentRow(plain);
  DataCollection<DataRow*> instances;
  instances.Add(set.NewInstanceRow(plain));
  TransferDataRow* transfer = set.NewTransferRow();
  // Update takes its target from this field, which is why the writing adapters below can be built
  // with an empty path.
  transfer->RequestFilePath.SetValue(path);
  // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(set.AddTransferRequest(patient, study, series, equipment, instances, transfer,
                                     set.NewDestinationRow(destinationKind)));
  return transfer;
}

TEST(TransferSimpleXmlDataAdapter, UpdateWritesEachRequestAndFillRowsReadsItBack)
{
  velor::testing::TempSystemRoot folder;
  TransferDataSet set;
  TransferDataRow* store = AddRequest(set, DestinationKindDicomServer, folder / "store.xml");
  TransferDataRow* copy = AddRequest(set, DestinationKindFileRepository, folder / "copy.xml");
  TransferSimpleXmlDataAdapter adapter("");
  ASSERT_TRUE(adapter.IsInitialized());
  ASSERT_TRUE(adapter.Update(&set)) << adapter.GetError().GetCode();
  // A successful write sets the row to unchanged; the second Update below depends on this to find
  // no work.
  EXPECT_EQ(store->GetRowState(), DataRowStateUnchanged);
  // The destination row decides the document type: a DICOM server gives dicomstore, a file
  // repository gives filecopy.
  EXPECT_NE(Slurp(folder / "store.xml").find("<solvex type=\"dicomstore\""), std::string::npos);
  EXPECT_NE(Slurp(folder / "copy.xml").find("<solvex type=\"filecopy\""), std::string::npos);
  for (const char* name : {"store.xml", "copy.xml"})
    EXPECT_TRUE(velor::testing::RunProgram({"xmllint", "--noout", folder / name}).Succeeded());

  // Nothing changed any more.
  EXPECT_FALSE(adapter.Update(&set));
  // A false result here means that there was no work, and the code is what tells it apart from a
  // write that failed.
  EXPECT_EQ(adapter.GetError().GetCode(), DataAdapterErrorCode::UpdateNoAffectedRows);

  // Reading uses the path fixed at construction, so it needs an adapter of its own.
  TransferSimpleXmlDataAdapter reader(folder / "store.xml");
  TransferDataSet target;
  ASSERT_TRUE(reader.FillRows(&target));
  DataCollection<DataRow*> transfers;
  ASSERT_TRUE(target.GetTransfers(transfers, 0));
  // Fatal on a wrong count, because the next line uses the first entry.
  ASSERT_EQ(transfers.Count(), 1u);
  auto* read = static_cast<TransferDataRow*>(transfers.GetFirst());
  EXPECT_EQ(read->Guid.GetValue(), store->Guid.GetValue());
  // The row read names the file it came from, the same field Update uses as its target.
  EXPECT_EQ(read->RequestFilePath.GetValue(), folder / "store.xml");
  EXPECT_EQ(read->GetRowState(), DataRowStateUnchanged);
  EXPECT_EQ(TransferDataRow::GetDestination(read)->GetRowType(), DataRowTypeDicomServer);

  // Deleting removes the file; a second delete of the gone file fails without an error code.
  copy->SetRowState(DataRowStateDeleted);
  ASSERT_TRUE(adapter.Update(&set));
  EXPECT_FALSE(std::filesystem::exists(folder / "copy.xml"));
  copy->SetRowState(DataRowStateDeleted);
  // The result is false while the code stays NoError, so a caller has to check the result as well
  // as the code.
  EXPECT_FALSE(adapter.Update(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), DataAdapterErrorCode::NoError);
}

TEST(TransferSimpleXmlDataAdapter, PathAndDocumentErrors)
{
  velor::testing::TempSystemRoot folder;
  struct Case
  {
    std::string path;
    int32_t code;
  };
  // An empty path stops in the framework's select path, before the connection is opened.
  for (const Case& c : {Case{"", DataAdapterErrorCode::FillConnectionNotInitialized},
                        Case{folder / "missing.xml", 77}}) {
    TransferSimpleXmlDataAdapter adapter(c.path);
    TransferDataSet target;
    EXPECT_FALSE(adapter.FillRows(&target));
    EXPECT_EQ(adapter.GetError().GetCode(), c.code) << c.path;
    // The text is compared for the missing file alone; the empty path is checked by its code.
    if (c.code == 77) {
      EXPECT_EQ(adapter.GetError().GetText(), DataAdapterErrorText(c.code));
    }
  }
  // The type is matched in any case; another document type is refused.
  const std::string body = "<transfer /><dicomserver />";
  // Both files have the same body, so the type attribute alone decides. "Acquisition" is a
  // document type the vocabulary knows, but not one of a transfer request.
  for (const auto& [type, accepted] :
       {std::pair<std::string, bool>{"DicomSTORE", true}, {"Acquisition", false}}) {
    const std::string path = folder.Write(
        type + ".xml", "<solvex type=\"" + type + "\" version=\"1.0\">" + body + "</solvex>");
    TransferSimpleXmlDataAdapter adapter(path);
    TransferDataSet target;
    EXPECT_EQ(adapter.FillRows(&target), accepted) << type;
  }
  // The folders "no/such" do not exist and Update does not create them. The write fails with the
  // same code as reading a missing file.
  for (const auto& [path, code] : {std::pair<std::string, int32_t>{folder / "no/such/r.xml", 77}}) {
    TransferDataSet set;
    AddRequest(set, DestinationKindDicomServer, path);
    TransferSimpleXmlDataAdapter adapter("");
    EXPECT_FALSE(adapter.Update(&set));
    EXPECT_EQ(adapter.GetError().GetCode(), code);
  }
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::XmlServicesModule
