// The packages the adapter writes, read by python's zipfile.
#include <gtest/gtest.h>

#include <string>

#include "foundations/dataadapters/zip/ZipDataAdapter.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::ZipModule {
namespace {

// Writes a package for one patient, study, series, equipment and presentation state, then lets an
// independent reader check the names, the checksums and the stored bytes. The custom entries are
// chosen so that binary content, a clash with a document name and the sort order all show up in
// the printed output.
TEST(ZipDataAdapterOracle, PackageIsStoredInNameOrderWithValidCrcs)
{
  velor::testing::TempSystemRoot folder;
  PatientDataSet set;
  const SOPClass::Enum sop = SOPClassFromUID("1.2.840.10008.5.1.4.1.1.11.1");
  PatientDataRow* patient = set.NewPatientRow();
  StudyDataRow* study = set.NewStudyRow();
  SeriesDataRow* series = set.NewSeriesRow(sop);
  EquipmentDataRow* equipment = set.NewEquipmentRow(sop);
  auto* state = dynamic_cast<GrayscalePresentationStateDataRow*>(set.NewInstanceRow(sop));
  ASSERT_NE(state, nullptr);
  ASSERT_TRUE(set.AddPatientRow(patient, false) && set.AddStudyRow(patient, study, false) &&
              set.AddSeriesRow(study, series, false) &&
              set.AddEquipmentRow(series, equipment, false) &&
              set.AddInstanceRow(series, state, false));
  // The explicit length of 4 keeps the zero byte and what follows it; built from the literal
  // alone, the string would end after "a".
  state->Solvex_CustomDataSequence["annotations"].AssignBytes(std::string("a\0b\xff", 4));
  // This key equals the name of the instance document. The document must win, so the script
  // expects the name once in the listing and one "<instance>" in its text.
  state->Solvex_CustomDataSequence["instance.xml"].AssignBytes("must not replace the document");
  // Uppercase letters sort before lowercase ones by byte value, so this entry comes first although
  // it is added last.
  state->Solvex_CustomDataSequence["AAA"].AssignBytes("upper");
  const std::string path = folder / "package.zip";
  ZipDataAdapter writer(path);
  ASSERT_TRUE(writer.WriteInstanceWithParents(state, path, nullptr, nullptr));

  // testzip returns None only when every entry's CRC matches. A failed assert ends python with an
  // error status, which Succeeded then reports.
  const std::string script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    assert i.compress_type == zipfile.ZIP_STORED, i.filename
    assert i.date_time[0] >= 1980, i.date_time
print(",".join(i.filename for i in z.infolist()))
print(repr(z.read("annotations")))
print(z.read("instance.xml").decode().count("<instance>"))
)";
  const auto result = velor::testing::RunProgram({VELOR_PYTHON, "-c", script, path});
  ASSERT_TRUE(result.Succeeded()) << result.output;
  EXPECT_EQ(result.output, "AAA,annotations,equipment.xml,instance.xml,patient.xml,series.xml,"
                           "study.xml\nb'a\\x00b\\xff'\n1\n");
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::ZipModule
