// Built into a copy of the data source and into a test plug-in: the module's own adapter factory,
// as the module's entry installed it, asked for one type code and filled from one source.
// The export of this test file is found by name (dlsym) and declared nowhere else.
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/services/DicomServerDataSet.h"
#include "foundations/datamodule/services/FileRepositoryDataSet.h"
#include "foundations/datamodule/services/ImplantDataSet.h"
#include "foundations/datamodule/services/TransferDataSet.h"
#include "foundations/dicom/factory/CreateDataAdapter.h"

namespace {

namespace DM = VemraDental::DataModule;
namespace DA = VemraDental::DataModule::DataAdapterModule;

void CopyOut(const std::string& text, char* out, int32_t size)
{
  if (out == nullptr || size <= 0)
    return;
  const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

std::string ClassName(const DA::DataAdapter& adapter)
{
  const char* mangled = typeid(adapter).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

int32_t RowsOf(DM::DataSet& set)
{
  int32_t rows = 0;
  DM::DataCollection<DM::DataTable*>& tables = set.Tables();
  for (DM::DataTable* table = tables.GetFirst(); table != nullptr; table = tables.GetNext())
    rows += static_cast<int32_t>(table->GetRowCount(false));
  return rows;
}

// "id^family" of every patient read, in order, joined by ";".
std::string PatientsOf(DM::PatientDataSet& set)
{
  DM::DataCollection<DM::DataRow*> patients;
  set.GetPatientRows(patients);
  std::string text;
  for (DM::DataRow* row = patients.GetFirst(); row != nullptr; row = patients.GetNext()) {
    auto* patient = static_cast<DM::PatientDataRow*>(row);
    if (!text.empty())
      text += ";";
    text += patient->PatientID.GetText(velor::core::Charset::Utf8) + "^" +
            patient->PatientsName.GetAlphabeticComponent(DM::PersonNameComponent::FamilyName)
                .GetText(velor::core::Charset::Utf8);
  }
  return text;
}

// The select path into the data set kind the adapter reads; -2 when it fails.
template <typename Set>
int32_t FillRowsInto(DA::DataAdapter& adapter)
{
  Set set;
  return adapter.FillRows(&set) ? RowsOf(set) : -2;
}

} // namespace

// Makes the adapter of `code` from `source` through this module's factory, reports its class
// and stored type code and, when `fill` is set, fills a fresh data set of the kind it reads.
// Returns -1 when no adapter is made, -2 when the fill fails, else the rows the set holds (0
// without a fill); `patients` receives the patients of a patient data set.
extern "C" __attribute__((visibility("default"))) int32_t
TestFillThroughFactory(int32_t code, const char* source, int32_t fill, int32_t* storedType,
                       char* className, int32_t classNameSize, char* patients, int32_t patientsSize)
{
  std::unique_ptr<DA::DataAdapter> adapter(DA::CreateDataAdapter(code, source));
  if (!adapter)
    return -1;
  *storedType = adapter->GetType();
  CopyOut(ClassName(*adapter), className, classNameSize);
  if (fill == 0)
    return 0;
  switch (code) {
  case DA::DataAdapterType::ImplantXml:
    return FillRowsInto<DM::ImplantDataSet>(*adapter);
  case DA::DataAdapterType::TransferSimpleXml:
    return FillRowsInto<DM::TransferDataSet>(*adapter);
  case DA::DataAdapterType::DicomServerXml:
    return FillRowsInto<DM::DicomServerDataSet>(*adapter);
  case DA::DataAdapterType::FileRepositoryXml:
    return FillRowsInto<DM::FileRepositoryDataSet>(*adapter);
  default:
    break;
  }
  DM::PatientDataSet set;
  bool filled = false;
  if (code == DA::DataAdapterType::SolvexCodebase) {
    filled = adapter->FillRows(&set);
  } else {
    DM::DataCollection<DM::InstanceDataRow*> instances;
    DA::DataFillOptions options = DA::FillOption::LoadPixelData;
    int32_t optionValue = 0, rowAlignment = 1, interleave = 0, sopClass = 0;
    filled =
        adapter->Fill(&set, instances, &options, optionValue, rowAlignment, interleave, sopClass);
  }
  CopyOut(PatientsOf(set), patients, patientsSize);
  return filled ? RowsOf(set) : -2;
}
