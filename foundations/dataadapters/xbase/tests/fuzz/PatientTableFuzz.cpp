// Arbitrary bytes as the patient table (the first four bytes give the table file's length, the
// rest after it is the memo file), with the tags of a real one: the adapter reads every patient,
// inserts one, and reads again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "foundations/dataadapters/xbase/SolvexCodebaseDataAdapter.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "testing/FuzzInput.h"
#include "testing/FuzzTarget.h"

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule::CodebaseCodecModule;

// A folder of our own (also the system root, so no user setting is read), and the tag file of a
// table made by the adapter.
struct Folders
{
  std::filesystem::path work;
  std::filesystem::path tags;
};

const Folders& Setup()
{
  static const Folders folders = [] {
    const std::filesystem::path& root = velor::testing::FuzzScratchFolder("patients");
    setenv("VELOR_SYSTEM_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root / "template");
    std::filesystem::create_directories(root / "work");
    SolvexCodebaseDataConnection(root / "template", "PATIENTS", false).CreateTable();
    return Folders{root / "work", root / "template" / "PATIENTS.tag"};
  }();
  return folders;
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4)
    return 0;
  size_t tableSize = data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24;
  data += 4;
  size -= 4;
  tableSize = tableSize < size ? tableSize : size;
  const Folders& folders = Setup();
  Write(folders.work / "PATIENTS.dbf", data, tableSize);
  Write(folders.work / "PATIENTS.dbt", data + tableSize, size - tableSize);
  std::filesystem::copy_file(folders.tags, folders.work / "PATIENTS.tag",
                             std::filesystem::copy_options::overwrite_existing);

  SolvexCodebaseDataAdapter adapter(folders.work.string());
  PatientDataSet set;
  adapter.FillRows(&set);
  PatientDataRow* row = set.NewPatientRow();
  row->PatientsName.AlphabeticComponent(PersonNameComponent::FamilyName).SetText("Dupont");
  row->PatientsName.AlphabeticComponent(PersonNameComponent::GivenName).SetText("Jean");
  row->PatientsBirthDate.Parse("19700215", DateTimeDataType::Date);
  row->PatientComments.SetText("note");
  row->SetRowState(DataRowStateAdded);
  adapter.UpdateRow(row);
  PatientDataSet again;
  adapter.FillRows(&again);
  return 0;
}
