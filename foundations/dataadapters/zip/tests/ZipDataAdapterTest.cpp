/*
 * Writes packages with the zip adapter, reads them back, damages them and checks what each call
 * answers and leaves behind. Chain supplies the source rows, Printed turns rows into XML text so
 * they can be compared, and EntryOf looks into a saved file through ZipMap without using the
 * adapter's own reading code. The registration test at the end calls the registering function with
 * a recording registrar, so it needs no adapter factory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundations/core/ZipMap.h"
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/dataadapters/zip/ZipDataAdapter.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::ZipModule {
namespace {

// DICOM SOP class UIDs: an X-ray image, and a grayscale softcopy presentation state, which takes
// the custom data path as well.
const char* kDxImage = "1.2.840.10008.5.1.4.1.1.1.3";
const char* kGsps = "1.2.840.10008.5.1.4.1.1.11.1";

// One patient, study, series, equipment and instance of a SOP class, all added.
struct Chain
{
  // The set holds the rows and instance points at one of them, so use instance only while the
  // Chain exists.
  PatientDataSet set;
  InstanceDataRow* instance = nullptr;

  // The patient id goes into each UID, which keeps chains apart: "NEW" gives study 1.2.NEW, series
  // 1.2.3.NEW and instance 1.2.3.4.NEW. Without equipment, the series has none to look up and the
  // adapter must refuse to write.
  Chain(const char* sopUid, const std::string& patientId, bool withEquipment = true)
  {
    const SOPClass::Enum sop = SOPClassFromUID(sopUid);
    PatientDataRow* patient = set.NewPatientRow();
    patient->PatientID.SetText(patientId);
    patient->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Doe");
    StudyDataRow* study = set.NewStudyRow();
    study->StudyInstanceUID.SetValue("1.2." + patientId);
    SeriesDataRow* series = set.NewSeriesRow(sop);
    series->SeriesInstanceUID.SetValue("1.2.3." + patientId);
    series->SeriesNumber.SetValue(4);
    EquipmentDataRow* equipment = set.NewEquipmentRow(sop);
    equipment->Manufacturer.SetText("Maker " + patientId);
    instance = set.NewInstanceRow(sop);
    instance->SOPInstanceUID.SetValue("1.2.3.4." + patientId);
    instance->InstanceNumber.SetValue(9);
    // Parents are added before children, since each later call names the row it is added under.
    EXPECT_TRUE(set.AddPatientRow(patient, false));
    EXPECT_TRUE(set.AddStudyRow(patient, study, false));
    EXPECT_TRUE(set.AddSeriesRow(study, series, false));
    if (withEquipment) {
      EXPECT_TRUE(set.AddEquipmentRow(series, equipment, false));
    }
    EXPECT_TRUE(set.AddInstanceRow(series, instance, false));
  }
};

// Supplies the three reference arguments that the adapter ignores, and null options, which mean
// default ones. A sopClass of 0 makes the adapter take the class from the package.
bool Fill(ZipDataAdapter& adapter, PatientDataSet& target, DataCollection<InstanceDataRow*>& out,
          int32_t sopClass = 0)
{
  int32_t a = 0, b = 0, c = 0;
  return adapter.Fill(&target, out, nullptr, a, b, c, sopClass);
}

// Every entry as one XML document, written from the rows of a data set.
std::string Printed(DataRow* row)
{
  SolvexTiXmlDocument document(XmlDocumentUnknown);
  SolvexTiXmlElement root(document.FirstChildElement());
  // Instance rows need their own writer, called with the same false flag as in the adapter, so the
  // text matches what goes into instance.xml.
  if (auto* instance = dynamic_cast<InstanceDataRow*>(row))
    EXPECT_TRUE(XmlCodecModule::XmlWriteInstanceRow(instance, &root, false));
  else
    EXPECT_TRUE(XmlCodecModule::XmlWriteRow(row, &root));
  return document.ToString();
}

// Loads the file afresh, so the answer shows what was saved rather than what an adapter still
// holds in memory.
std::string EntryOf(const std::string& path, const std::string& name)
{
  ZipMap package;
  EXPECT_TRUE(package.Load(path));
  std::string bytes;
  package.Get(name, bytes);
  return bytes;
}

TEST(ZipDataAdapter, FillBackEqualsTheSource)
{
  // Two passes: the image covers the plain documents, the presentation state also covers custom
  // data.
  for (const char* sop : {kDxImage, kGsps}) {
    velor::testing::TempSystemRoot folder;
    Chain chain(sop, "P2");
    // The cast gives null for the image. The item holds a zero byte, so its length of 3 is stated;
    // without it the string would end after the first byte.
    if (auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(chain.instance))
      state->Solvex_CustomDataSequence["layer"].AssignBytes(std::string("\x01\x00\x02", 3));
    const std::string path = folder / "package.zip";
    ZipDataAdapter writer(path);
    ASSERT_TRUE(writer.WriteInstanceWithParents(chain.instance, path, nullptr, nullptr));

    // A second adapter starts with an empty package, so what it returns must come from the file.
    ZipDataAdapter reader(path);
    PatientDataSet target;
    DataCollection<InstanceDataRow*> instances;
    ASSERT_TRUE(Fill(reader, target, instances)) << sop;
    ASSERT_EQ(instances.Count(), 1u);
    InstanceDataRow* read = instances.GetFirst();
    EXPECT_EQ(read->GetRowType(), chain.instance->GetRowType());
    SeriesDataRow* series = SeriesOfInstance(read);
    ASSERT_NE(series, nullptr);
    StudyDataRow* study = StudyOfSeries(series);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(Printed(read), Printed(chain.instance));
    EXPECT_EQ(Printed(series), Printed(SeriesOfInstance(chain.instance)));
    EXPECT_EQ(Printed(EquipmentOfSeries(series)),
              Printed(EquipmentOfSeries(SeriesOfInstance(chain.instance))));
    EXPECT_EQ(Printed(study), Printed(StudyOfSeries(SeriesOfInstance(chain.instance))));
    EXPECT_EQ(Printed(PatientOfStudy(study)),
              Printed(PatientOfStudy(StudyOfSeries(SeriesOfInstance(chain.instance)))));
    if (auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(read)) {
      ASSERT_TRUE(state->Solvex_CustomDataSequence.Contains("layer"));
      EXPECT_EQ(state->Solvex_CustomDataSequence["layer"].GetBytes(),
                std::string("\x01\x00\x02", 3));
      // A count of 1 shows that the XML documents in the package were not taken for custom data.
      EXPECT_EQ(state->Solvex_CustomDataSequence.GetCount(), 1u);
    }
  }
}

// After Fill the adapter's package still holds the OLD entries. The write that follows has to
// clear them, so that the saved file describes only NEW.
TEST(ZipDataAdapter, FillThenWriteOnOneAdapterWritesTheNewData)
{
  velor::testing::TempSystemRoot folder;
  Chain first(kDxImage, "OLD");
  const std::string path = folder / "package.zip";
  ZipDataAdapter writer(path);
  ASSERT_TRUE(writer.WriteInstanceWithParents(first.instance, path, nullptr, nullptr));

  ZipDataAdapter adapter(path);
  PatientDataSet target;
  DataCollection<InstanceDataRow*> instances;
  ASSERT_TRUE(Fill(adapter, target, instances));
  Chain second(kDxImage, "NEW");
  ASSERT_TRUE(adapter.WriteInstanceWithParents(second.instance, path, nullptr, nullptr));
  EXPECT_NE(EntryOf(path, "patient.xml").find("NEW"), std::string::npos);
  EXPECT_EQ(EntryOf(path, "patient.xml").find("OLD"), std::string::npos);
  EXPECT_NE(EntryOf(path, "instance.xml").find("1.2.3.4.NEW"), std::string::npos);
}

TEST(ZipDataAdapter, FailingSaveRestoresThePreviousPackage)
{
  velor::testing::TempSystemRoot folder;
  Chain chain(kDxImage, "P3");
  const std::string path = folder / "package.zip";
  ZipDataAdapter writer(path);
  ASSERT_TRUE(writer.WriteInstanceWithParents(chain.instance, path, nullptr, nullptr));
  const std::string before = EntryOf(path, "patient.xml");

  // Without its equipment the instance cannot be written; the package stays as it was.
  Chain broken(kDxImage, "P4", false);
  // The write stops at the equipment lookup, before anything is saved, so patient.xml must still
  // equal the text read before.
  ZipDataAdapter other(path);
  EXPECT_FALSE(other.WriteInstanceWithParents(broken.instance, path, nullptr, nullptr));
  EXPECT_EQ(EntryOf(path, "patient.xml"), before);

  // A save into a folder that cannot be written fails and leaves the file in place.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ZipDataAdapter readOnly(path);
  const bool saved = readOnly.WriteInstanceWithParents(broken.instance, path, nullptr, nullptr);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_FALSE(saved);
  EXPECT_EQ(EntryOf(path, "patient.xml"), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".old"));
}

// Each bad package is a copy of a good one with a single entry changed, so a failing Fill can be
// put down to that entry.
TEST(ZipDataAdapter, MalformedPackagesFailWithoutMerging)
{
  velor::testing::TempSystemRoot folder;
  Chain chain(kDxImage, "P5");
  const std::string good = folder / "good.zip";
  ZipDataAdapter writer(good);
  ASSERT_TRUE(writer.WriteInstanceWithParents(chain.instance, good, nullptr, nullptr));
  ZipMap package;
  ASSERT_TRUE(package.Load(good));

  struct Case
  {
    const char* name;
    const char* entry; // the entry replaced (or dropped when content is null)
    const char* content;
  };
  // The cases stop the reader at different points: an absent entry, text that does not parse, a
  // document without the wanted element, and empty text. In the first, patient, study and series
  // are read before the failure, which tests that rows already read are not merged.
  const Case cases[] = {
      {"no equipment", "equipment.xml", nullptr},
      {"unparsable patient", "patient.xml", "<solvex><patient>"},
      {"no study element", "study.xml", "<solvex><series/></solvex>"},
      {"empty series", "series.xml", ""},
  };
  for (const Case& c : cases) {
    ZipMap changed;
    std::vector<std::string> names;
    package.GetNames(names);
    for (const std::string& name : names) {
      std::string bytes;
      package.Get(name, bytes);
      if (name == c.entry) {
        // Null content drops the entry, whereas an empty string keeps it with no bytes.
        if (!c.content)
          continue;
        bytes = c.content;
      }
      changed.Add(name, bytes);
    }
    const std::string path = folder / (std::string(c.name) + ".zip");
    ASSERT_TRUE(changed.Save(path));
    ZipDataAdapter adapter(path);
    PatientDataSet target;
    DataCollection<InstanceDataRow*> instances;
    EXPECT_FALSE(Fill(adapter, target, instances)) << c.name;
    DataCollection<DataRow*> patients;
    ASSERT_TRUE(target.GetPatientRows(patients));
    // A false answer is not enough: the target must also have gained no patient.
    EXPECT_EQ(patients.Count(), 0u) << c.name;
  }

  // Only the four-byte signature that opens a zip entry, with no header or directory behind it, so
  // the load itself has to fail.
  const std::string truncated = folder.Write("truncated.zip", std::string("PK\x03\x04", 4));
  ZipDataAdapter adapter(truncated);
  PatientDataSet target;
  DataCollection<InstanceDataRow*> instances;
  EXPECT_FALSE(Fill(adapter, target, instances));
  ZipDataAdapter missing(folder / "missing.zip");
  EXPECT_FALSE(Fill(missing, target, instances));
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::ZipModule

#include "foundations/dataadapters/zip/RegisterXmlAndZipAdapters.h"

#include <map>

namespace velor::dataadapters {
namespace {

// Record is a plain function and can carry no state, so the constructors are kept in this static
// map. It is created on first use and lives until the program ends.
std::map<int32_t, AdapterConstructor>& Registered()
{
  static std::map<int32_t, AdapterConstructor> registered;
  return registered;
}

// Takes the factory's place as registrar and keeps the constructor under its type code, so the
// test can call it directly.
bool Record(int32_t typeCode, AdapterConstructor constructor)
{
  Registered()[typeCode] = constructor;
  return constructor != nullptr;
}

TEST(RegisterXmlAndZipAdapters, RegistersTheXmlAndZipConstructors)
{
  // A missing registrar must be answered with false rather than called.
  EXPECT_FALSE(RegisterXmlAndZipAdapters(nullptr));
  ASSERT_TRUE(RegisterXmlAndZipAdapters(&Record));
  // Each code must have been recorded, and its constructor must yield an initialized adapter. The
  // path is only a sample: the zip adapter, for one, just stores it and opens nothing until Fill.
  for (int32_t code : {8, 9, 10, 11, 16}) {
    ASSERT_EQ(Registered().count(code), 1u) << code;
    auto adapter = Registered()[code]("/tmp/some/path");
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(adapter->IsInitialized()) << code;
  }
  // The list adapters answer their own select command; the implant library has none.
  EXPECT_EQ(Registered()[10]("list.xml")->GetCommand(0)->GetAdapterType(), 10);
  EXPECT_EQ(Registered()[11]("list.xml")->GetCommand(0)->GetAdapterType(), 11);
  EXPECT_EQ(Registered()[8]("library.xml")->GetCommand(0)->GetAdapterType(), -1);
}

} // namespace
} // namespace velor::dataadapters
