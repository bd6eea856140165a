/*
 * Checks the codec that turns data rows into XML elements and back. A fixture builds a complete
 * transfer request with fixed values, the codec writes it below a document root, and the printed
 * text is compared with a golden document. Other tests read the text into new rows and write it
 * again, expecting the same text, so a field lost in either direction shows up as a difference.
 * Partial updates, refused row kinds and tolerant reading of odd input are covered as well.
 * Documents the codec prints are also passed to xmllint.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/services/DicomServerDataRow.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"
#include "foundations/datamodule/services/TransferDataSet.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {
namespace {

// Class value for the series and equipment rows and for the fixture's instances. The image row of
// the round trip takes its class from a UID instead.
const auto kPlain = static_cast<SOPClass::Enum>(1);

// A fixed time in which the seconds alone vary, so the dates in a document can be told apart:
// At(1) is printed with second="01" and At(30) with second="30".
date_time At(int seconds)
{
  return date_time(2024, 3, 7, 9, 15, seconds);
}

// A transfer data set with one request for one instance to the given kind of destination, every
// value fixed so that the printed document is stable.
struct RequestFixture
{
  // Creates the rows that the two pointers below refer to, so they are valid only while the
  // fixture lives.
  TransferDataSet set;
  TransferDataRow* transfer = nullptr;
  DestinationDataRow* destination = nullptr;

  // Fills the rows first and joins them into one request at the end. The destination kind must be
  // one the data set can create, and it also decides which destination fields are filled.
  explicit RequestFixture(int32_t destinationKind, int instanceCount = 1)
  {
    PatientDataRow* patient = set.NewPatientRow();
    patient->PatientID.SetText("PID-1");
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Doe");
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Jane");
    patient->PatientsBirthDate.SetValue(date_time(1980, 12, 31, 0, 0, 0));
    patient->PatientsSex.FromString("F");
    StudyDataRow* study = set.NewStudyRow();
    study->StudyInstanceUID.SetValue("1.2.3");
    study->StudyDate.SetValue(At(1));
    SeriesDataRow* series = set.NewSeriesRow(kPlain);
    series->SeriesInstanceUID.SetValue("1.2.3.4");
    series->Modality.FromString("IO");
    series->SeriesNumber.SetValue(2);
    EquipmentDataRow* equipment = set.NewEquipmentRow(kPlain);
    equipment->Manufacturer.SetText("Maker");
    DataCollection<DataRow*> instances;
    for (int i = 0; i < instanceCount; ++i) {
      InstanceDataRow* instance = set.NewInstanceRow(kPlain);
      // Numbering starts at 5: instance 0 gets 1.2.3.4.5 and image0.dcm, instance 1 gets 1.2.3.4.6
      // and image1.dcm.
      instance->SOPInstanceUID.SetValue("1.2.3.4." + std::to_string(i + 5));
      instance->SOPClass.FromString("1.2.840.10008.5.1.4.1.1.1.3");
      instance->SourceFile.SetValue("image" + std::to_string(i) + ".dcm");
      instances.Add(instance);
    }
    transfer = set.NewTransferRow();
    transfer->Guid.SetValue("2.25.99");
    transfer->SubmissionDate.SetValue(At(30));
    transfer->UserID.SetText("user");
    // A negative code shows that the sign survives. It is written as a string element, not as a
    // number element.
    transfer->Code.SetValue(-3);
    destination = set.NewDestinationRow(destinationKind);
    if (auto* server = dynamic_cast<DicomServerDataRow*>(destination)) {
      // Cleared first so that the printed element holds just the fields set here; a value left
      // over from row creation would break the golden text.
      server->DicomServer.Clear();
      server->DicomServer.Guid.SetValue("2.25.7");
      server->DicomServer.CalledAeTitle.SetValue("PACS");
      server->DicomServer.CalledPortNumber.SetValue(104);
      server->DicomServer.Enabled.SetValue(true);
    } else if (auto* repository = dynamic_cast<FileRepositoryDataRow*>(destination)) {
      repository->FileRepository.Clear();
      repository->FileRepository.Guid.SetValue("2.25.8");
      repository->FileRepository.Location.SetValue("/srv/copies");
    }
    // A constructor cannot use the fatal ASSERT form, so a failure is recorded and the test goes
    // on.
    EXPECT_TRUE(set.AddTransferRequest(patient, study, series, equipment, instances, transfer,
                                       destination));
  }

  // The type sets the frame alone, while the destination element follows the destination row. The
  // caller has to pass a type that fits the fixture's destination kind.
  std::string Print(XmlDocumentType type)
  {
    SolvexTiXmlDocument document(type);
    SolvexTiXmlElement root(document.FirstChildElement());
    // The last argument chooses between the whole request (false) and replacing the transfer
    // element alone (true).
    EXPECT_TRUE(TransferRequestToXml(transfer, destination, &root, false));
    return document.ToString();
  }
};

// Compared byte for byte, including the indentation and the final line break. The order of the
// elements comes from the writer and not from the setters: the fixture sets the patient ID before
// the name, yet the name is printed first. Fields without a value are left out, but a name prints
// all its parts, so middle="" appears. Status is "New" although the fixture does not set it, and
// the meaning of the sex and the modality is added by the writer.
const std::string kDicomStoreGolden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!--DICOM Store Request-->
<solvex type="dicomstore" version="1.0">
    <transfer>
        <string key="guid" value="2.25.99" />
        <string key="userid" value="user" />
        <datetime key="submissiondate" year="2024" month="03" day="07" hour="09" minute="15" second="30" />
        <string key="status" value="New" />
        <string key="code" value="-3" />
    </transfer>
    <patient>
        <name key="name" family="Doe" given="Jane" middle="" suffix="" prefix="" />
        <string key="id" value="PID-1" />
        <date key="birthdate" year="1980" month="12" day="31" />
        <string key="sex" value="F" meaning="Female" />
    </patient>
    <study>
        <string key="uid" value="1.2.3" />
        <datetime key="date" year="2024" month="03" day="07" hour="09" minute="15" second="01" />
    </study>
    <series>
        <string key="modality" value="IO" meaning="Intra_oral Radiography" />
        <string key="uid" value="1.2.3.4" />
        <number key="number" value="2" />
    </series>
    <equipment>
        <string key="manufacturer" value="Maker" />
    </equipment>
    <instances>
        <instance status="New">
            <string key="uid" value="1.2.3.4.5" />
            <string key="class" value="1.2.840.10008.5.1.4.1.1.1.3" />
            <string key="file" value="image0.dcm" />
        </instance>
    </instances>
    <dicomserver version="1.0">
        <string key="guid" value="2.25.7" />
        <boolean key="enabled" value="TRUE" />
        <string key="calledaetitle" value="PACS" />
        <number key="calledportnumber" value="104" />
    </dicomserver>
</solvex>
)";

// Same request data with two instances, which become separate instance elements under one
// instances element. The repository was cleared and given two values, so its element has exactly
// two children.
const std::string kFileCopyGolden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!--File Copy Request-->
<solvex type="filecopy" version="1.0">
    <transfer>
        <string key="guid" value="2.25.99" />
        <string key="userid" value="user" />
        <datetime key="submissiondate" year="2024" month="03" day="07" hour="09" minute="15" second="30" />
        <string key="status" value="New" />
        <string key="code" value="-3" />
    </transfer>
    <patient>
        <name key="name" family="Doe" given="Jane" middle="" suffix="" prefix="" />
        <string key="id" value="PID-1" />
        <date key="birthdate" year="1980" month="12" day="31" />
        <string key="sex" value="F" meaning="Female" />
    </patient>
    <study>
        <string key="uid" value="1.2.3" />
        <datetime key="date" year="2024" month="03" day="07" hour="09" minute="15" second="01" />
    </study>
    <series>
        <string key="modality" value="IO" meaning="Intra_oral Radiography" />
        <string key="uid" value="1.2.3.4" />
        <number key="number" value="2" />
    </series>
    <equipment>
        <string key="manufacturer" value="Maker" />
    </equipment>
    <instances>
        <instance status="New">
            <string key="uid" value="1.2.3.4.5" />
            <string key="class" value="1.2.840.10008.5.1.4.1.1.1.3" />
            <string key="file" value="image0.dcm" />
        </instance>
        <instance status="New">
            <string key="uid" value="1.2.3.4.6" />
            <string key="class" value="1.2.840.10008.5.1.4.1.1.1.3" />
            <string key="file" value="image1.dcm" />
        </instance>
    </instances>
    <filerepository version="1.0">
        <string key="guid" value="2.25.8" />
        <string key="location" value="/srv/copies" />
    </filerepository>
</solvex>
)";

// Checks the form and not the content: xmllint has to be able to parse the text. The program must
// be installed where the tests run. Each call uses its own temporary folder, and a failure prints
// the whole document.
void ExpectXmllintAccepts(const std::string& text)
{
  velor::testing::TempSystemRoot folder;
  const std::string file = folder.Write("document.xml", text);
  EXPECT_TRUE(velor::testing::RunProgram({"xmllint", "--noout", file}).Succeeded()) << text;
}

TEST(XmlRowCodec, GoldenDicomStoreRequest)
{
  RequestFixture f(DestinationKindDicomServer);
  const std::string printed = f.Print(XmlDocumentDicomStore);
  EXPECT_EQ(printed, kDicomStoreGolden);
  ExpectXmllintAccepts(printed);
}

TEST(XmlRowCodec, GoldenFileCopyRequest)
{
  RequestFixture f(DestinationKindFileRepository, 2);
  const std::string printed = f.Print(XmlDocumentFileCopy);
  EXPECT_EQ(printed, kFileCopyGolden);
  ExpectXmllintAccepts(printed);
}

TEST(XmlRowCodec, RequestReadsBackIntoANewDataSet)
{
  for (int32_t kind : {DestinationKindDicomServer, DestinationKindFileRepository}) {
    // One instance for the store and two for the file copy, so that reading both a single instance
    // and a list is covered.
    RequestFixture f(kind, kind == DestinationKindDicomServer ? 1 : 2);
    const XmlDocumentType type =
        kind == DestinationKindDicomServer ? XmlDocumentDicomStore : XmlDocumentFileCopy;
    const std::string printed = f.Print(type);
    // Parsed from memory with plain TinyXML, so the reader sees what a file would hold and none of
    // the nodes made while writing.
    TiXmlDocument document;
    document.Parse(printed.c_str());
    ASSERT_FALSE(document.Error());
    SolvexTiXmlElement root(document.RootElement());
    TransferDataSet target;
    TransferDataRow* transfer = target.NewTransferRow();
    // The caller creates the destination row before reading, and its kind has to match the
    // destination element in the document.
    DestinationDataRow* destination = target.NewDestinationRow(kind);
    ASSERT_TRUE(TransferRequestFromXml(&root, &target, transfer, destination, false));
    EXPECT_EQ(transfer->Guid.GetValue(), "2.25.99");
    EXPECT_EQ(transfer->Code.GetValue(), -3);
    // True for the file copy with two instances, false for the store with one.
    EXPECT_EQ(TransferDataRow::IsSeriesTransfer(transfer), kind != DestinationKindDicomServer);
    // Written again from the rows read, the document is the same.
    SolvexTiXmlDocument again(type);
    SolvexTiXmlElement againRoot(again.FirstChildElement());
    // Comparing the whole text covers every field that was written, including those not checked
    // one by one above.
    ASSERT_TRUE(TransferRequestToXml(transfer, destination, &againRoot, false));
    EXPECT_EQ(again.ToString(), printed);

    // The other destination kind refuses the destination element.
    TransferDataSet other;
    // Reads the same root again with the kinds swapped: a store document is offered a file
    // repository row, and a file copy a DICOM server row. A reader that ignored the element name
    // would accept both.
    const int32_t wrongKind = kind == DestinationKindDicomServer ? DestinationKindFileRepository
                                                                 : DestinationKindDicomServer;
    EXPECT_FALSE(TransferRequestFromXml(&root, &other, other.NewTransferRow(),
                                        other.NewDestinationRow(wrongKind), false));
  }
}

TEST(XmlRowCodec, UpdateOnlyReplacesTheTransferElement)
{
  RequestFixture f(DestinationKindDicomServer);
  SolvexTiXmlDocument document(XmlDocumentDicomStore);
  SolvexTiXmlElement root(document.FirstChildElement());
  const std::string empty = document.ToString();
  // An update needs an existing transfer element. The root is still empty here, so the call must
  // fail and leave the document as it was.
  EXPECT_FALSE(TransferRequestToXml(f.transfer, f.destination, &root, true));
  EXPECT_EQ(document.ToString(), empty);
  ASSERT_TRUE(TransferRequestToXml(f.transfer, f.destination, &root, false));
  // Changed after the full write, so the texts searched for below can come only from the update.
  f.transfer->Status.SetValue(TransferStatus::Success);
  f.transfer->Count.SetValue(1);
  ASSERT_TRUE(TransferRequestToXml(f.transfer, f.destination, &root, true));
  const std::string updated = document.ToString();
  EXPECT_NE(updated.find("<string key=\"status\" value=\"Success\" />"), std::string::npos);
  EXPECT_NE(updated.find("<number key=\"count\" value=\"1\" />"), std::string::npos);
  // The new element must take the place of the old one. Had it been appended at the end, it would
  // come after the patient.
  EXPECT_LT(updated.find("<transfer>"), updated.find("<patient>"));
  ExpectXmllintAccepts(updated);
}

// Each row kind written alone and read back into a fresh row gives the same element again.
TEST(XmlRowCodec, RoundTripPerRowKind)
{
  PatientDataSet set;
  // A second set is needed because transfer and destination rows come from the transfer data set,
  // not from the patient data set.
  TransferDataSet services;
  PatientDataRow* patient = set.NewPatientRow();
  // Characters outside ASCII must come back unchanged through the codec.
  patient->PatientID.SetText("Ünïcode-ID");
  // Two entries of one list field, so that a key which occurs more than once is covered too.
  patient->OtherPatientIDs[0].SetText("other-0");
  patient->OtherPatientIDs[1].SetText("other-1");
  patient->PatientsBirthDate.SetValue(date_time(2001, 2, 3, 0, 0, 0));
  StudyDataRow* study = set.NewStudyRow();
  // An empty text that is set explicitly, next to the fields that are not set at all.
  study->AccessionNumber.SetText("");
  study->StudyDate.SetValue(At(59));
  SeriesDataRow* series = set.NewSeriesRow(kPlain);
  // Ampersand, angle bracket and quotes have meaning in XML, so they must be escaped on writing
  // and restored on reading.
  series->SeriesDescription.SetText("a & b < c \"quoted\"");
  EquipmentDataRow* equipment = set.NewEquipmentRow(kPlain);
  equipment->StationName.SetText("station");
  auto* image = dynamic_cast<ImageDataRow*>(
      set.NewInstanceRow(SOPClassFromUID("1.2.840.10008.5.1.4.1.1.1.3")));
  ASSERT_NE(image, nullptr);
  image->ImagePixel.Rows.SetValue(480);
  image->ImagePixel.Columns.SetValue(640);
  image->ImagePixel.PhotometricInterpretation.FromString("MONOCHROME2");
  image->ImageComments.SetText("comment");
  image->FileMetaInformation.TransferSyntaxUID.FromString("1.2.840.10008.1.2.1");
  TransferDataRow* transfer = services.NewTransferRow();
  transfer->Message.SetText("done");
  // Zero here and false below are real values, which a writer must not confuse with a field that
  // has no value.
  transfer->Warning.SetValue(0);
  // The static casts rely on kind 1 giving a DICOM server row and kind 2 a file repository row.
  auto* server = static_cast<DicomServerDataRow*>(services.NewDestinationRow(1));
  server->DicomServer.VerboseTracing.SetValue(false);
  server->DicomServer.CalledHostName.SetText("pacs.local");
  auto* repository = static_cast<FileRepositoryDataRow*>(services.NewDestinationRow(2));
  repository->FileRepository.XRay3DSupported.SetValue(true);

  struct Case
  {
    DataRow* row;
    // An empty row of the same kind as row, which receives what was written from it.
    DataRow* fresh;
  };
  const std::vector<Case> cases = {
      {patient, set.NewPatientRow()},
      {study, set.NewStudyRow()},
      {series, set.NewSeriesRow(kPlain)},
      {equipment, set.NewEquipmentRow(kPlain)},
      {image, set.NewInstanceRow(image->SOPClass.GetValue())},
      {transfer, services.NewTransferRow()},
      {server, services.NewDestinationRow(1)},
      {repository, services.NewDestinationRow(2)},
  };
  for (const Case& c : cases) {
    // The document type does not matter here, since the frame only supplies a root for one row
    // element.
    SolvexTiXmlDocument first(XmlDocumentUnknown);
    SolvexTiXmlElement firstRoot(first.FirstChildElement());
    ASSERT_TRUE(XmlWriteRow(c.row, &firstRoot)) << c.row->GetRowType();
    IXmlElement* element = firstRoot.NextChild(nullptr);
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(XmlReadRow(element, c.fresh)) << c.row->GetRowType();
    SolvexTiXmlDocument second(XmlDocumentUnknown);
    SolvexTiXmlElement secondRoot(second.FirstChildElement());
    ASSERT_TRUE(XmlWriteRow(c.fresh, &secondRoot));
    // Comparing the texts avoids a list of fields for each row kind: whatever was written has to
    // survive the reading.
    EXPECT_EQ(second.ToString(), first.ToString()) << c.row->GetRowType();
    ExpectXmllintAccepts(first.ToString());
  }
  // A plain instance row cannot take an image group.
  SolvexTiXmlDocument document(XmlDocumentUnknown);
  SolvexTiXmlElement root(document.FirstChildElement());
  ASSERT_TRUE(XmlWriteRow(image, &root));
  InstanceDataRow* plain = set.NewInstanceRow(SOPClass::Enum{});
  // Makes sure that the row really is a plain instance, so the refusal below comes from the row
  // kind.
  ASSERT_EQ(plain->GetKind(), DataRowKindInstance);
  EXPECT_FALSE(XmlReadRow(root.NextChild(nullptr), plain));
}

TEST(XmlRowCodec, ReadersSkipUnknownKeysAndTolerateBadValues)
{
  // Mixes several oddities: tags in another case, a key that patients do not have, a value without
  // a key, text inside a Number element and a repeated key whose second entry has no value.
  const char* text = R"(<solvex><Patient>
      <String key="number" value="x" /><String value="no key" />
      <Number key="id" value="abc" /><String key="otherid" value="a" /><String key="otherid" />
    </Patient></solvex>)";
  TiXmlDocument document;
  document.Parse(text);
  SolvexTiXmlElement root(document.RootElement());
  PatientDataSet set;
  PatientDataRow* patient = set.NewPatientRow();
  ASSERT_TRUE(XmlReadRow(root.NextChild(nullptr), patient));
  // The field is chosen by the key and not by the tag, so "abc" in a Number element still becomes
  // the patient ID.
  EXPECT_EQ(patient->PatientID.GetText(Charset::Utf8), "abc");
  // The entry without a value still counts: "a" is at index 0 and a second entry follows it.
  EXPECT_EQ(patient->OtherPatientIDs.GetCount(), 2u);
  EXPECT_EQ(patient->OtherPatientIDs.GetValueAt(0).GetText(Charset::Utf8), "a");
  // A field that the text does not mention stays null.
  EXPECT_TRUE(patient->PatientsName.IsNull());
  // A key has meaning only together with its element: "id" is one field under patient and another
  // under study. The case of the key is ignored, and "Number" is unknown for a patient.
  EXPECT_EQ(XmlFieldIdFromName(XmlElementPatient, "ID"), XmlFieldPatientID);
  EXPECT_EQ(XmlFieldIdFromName(XmlElementStudy, "id"), XmlFieldStudyID);
  EXPECT_EQ(XmlFieldIdFromName(XmlElementPatient, "Number"), XmlFieldUnknown);
  EXPECT_EQ(XmlFieldNameFromId(XmlFieldProtocolCodeCodeMeaning), "codemeaning");
  // An id without a name gives "unknown", as in the element and attribute tables.
  EXPECT_EQ(XmlFieldNameFromId(89), "unknown");
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
