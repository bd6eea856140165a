/*
 * Stores one instance with its patient, study, series and equipment as XML documents in a zip
 * package, and reads such a package back into a data set. Writing clones the row chain, collects
 * the entries in memory and saves the file last. Reading loads the file, fills new rows entry by
 * entry and merges them into the target only after the last one was read. Both directions go
 * through the same in-memory package, so a write has to empty it before adding entries.
 */
#include "foundations/dataadapters/zip/ZipDataAdapter.h"

#include <tinyxml.h>

#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"
#include "foundations/core/Guarded.h"
#include "foundations/core/VXDebuggerString.h"
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/dataadapters/xml/XmlRowCodec.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

namespace VemraDental::DataModule::DataAdapterModule::ZipModule {

namespace {

using namespace XmlCodecModule;

// These names are the package format: the writers, the readers and the custom data filter all use
// them. Renaming one would make that document unfindable in packages already written.
constexpr const char* kPatientEntry = "patient.xml";
constexpr const char* kStudyEntry = "study.xml";
constexpr const char* kSeriesEntry = "series.xml";
constexpr const char* kEquipmentEntry = "equipment.xml";
constexpr const char* kInstanceEntry = "instance.xml";

// The first child of the document's root whose name gives the element id (any case), or null.
IXmlElement* FindRowElement(SolvexTiXmlElement& root, int32_t elementId)
{
  // Each child is the cursor for the next call, starting from null. The scan stops at the first
  // match, so a second element of the same kind is ignored.
  for (IXmlElement* child = root.NextChild(nullptr); child; child = root.NextChild(child))
    if (XmlElementIdFromName(child->GetName()) == elementId)
      return child;
  return nullptr;
}

} // namespace

ZipDataAdapter::ZipDataAdapter(const std::string& packagePath) : packagePath_(packagePath)
{
}

ZipDataAdapter::~ZipDataAdapter() = default;

// Tells the documents from custom data items, which sit beside them in the same package. The
// comparison is exact, so "Patient.xml" counts as custom data.
bool ZipDataAdapter::IsPackageXmlEntryName(const std::string& name)
{
  return name == kPatientEntry || name == kStudyEntry || name == kSeriesEntry ||
         name == kEquipmentEntry || name == kInstanceEntry;
}

// Mode 0 loads the file into package_. Any other mode succeeds without touching the file or
// package_, so a write does not inherit entries from a package already at path.
bool ZipDataAdapter::OpenPackage(int32_t mode, const std::string& path)
{
  return mode != 0 || package_.Load(path);
}

// Mode 1 saves package_ to path. For any other mode there is nothing to do and the answer is true.
bool ZipDataAdapter::ClosePackage(int32_t mode, const std::string& path)
{
  return mode != 1 || package_.Save(path);
}

// Parses the named entry into the caller's document. A missing entry and text that TinyXML
// rejects, including empty text, both give false.
bool ZipDataAdapter::LoadXmlEntry(const std::string& name, TiXmlDocument& document) const
{
  if (!package_.Contains(name))
    return false;
  std::string bytes;
  package_.Get(name, bytes);
  // Parsing works on a C string, so it ends at the first zero byte of the entry.
  document.Parse(bytes.c_str());
  return !document.Error();
}

namespace {
// Builds a document for one row and adds it to the package only once write has succeeded, so a
// failing row leaves no half-written entry behind.
template <typename Row, typename Writer>
bool WriteEntry(ZipMap& package, const char* name, Row* row, Writer write)
{
  SolvexTiXmlDocument document(XmlDocumentUnknown);
  SolvexTiXmlElement root(document.FirstChildElement());
  if (!write(row, &root))
    return false;
  package.Add(name, document.ToString());
  return true;
}
} // namespace

bool ZipDataAdapter::WritePatientEntry(PatientDataRow* row)
{
  return WriteEntry(package_, kPatientEntry, row, XmlWritePatientRow);
}

bool ZipDataAdapter::WriteStudyEntry(StudyDataRow* row)
{
  return WriteEntry(package_, kStudyEntry, row, XmlWriteStudyRow);
}

bool ZipDataAdapter::WriteSeriesEntry(SeriesDataRow* row)
{
  return WriteEntry(package_, kSeriesEntry, row, XmlWriteSeriesRow);
}

bool ZipDataAdapter::WriteEquipmentEntry(EquipmentDataRow* row)
{
  return WriteEntry(package_, kEquipmentEntry, row, XmlWriteEquipmentRow);
}

// Besides the instance document, a grayscale presentation state gets one raw entry per custom data
// item, named by the item's key. ReadInstanceEntry relies on that naming to restore the items.
bool ZipDataAdapter::WriteInstanceEntry(InstanceDataRow* row)
{
  SolvexTiXmlDocument document(XmlDocumentUnknown);
  SolvexTiXmlElement root(document.FirstChildElement());
  if (!XmlWriteInstanceRow(row, &root, false))
    return false;
  const std::string text = document.ToString();
  // The row type decides whether the static_cast below is valid, so this test has to come first.
  if (row->GetRowType() == DataRowTypeGrayscalePresentationState) {
    auto& items = static_cast<GrayscalePresentationStateDataRow*>(row)->Solvex_CustomDataSequence;
    for (const auto& [key, item] : items.GetElements()) {
      VXDebuggerString trace;
      trace("[customdata] key: %s, item: %s\n", key.c_str(), item.GetBytes().c_str());
      // An item named like one of the documents would be taken for it on reading.
      if (!IsPackageXmlEntryName(key))
        package_.Add(key, item.GetBytes());
    }
  }
  package_.Add(kInstanceEntry, text);
  return true;
}

namespace {
// The caller passes the result of LoadXmlEntry as loaded. Arguments are evaluated before the body
// runs, so document is already parsed when its root is taken here.
template <typename Row, typename Reader>
bool ReadEntry(bool loaded, TiXmlDocument& document, int32_t elementId, Row* row, Reader read)
{
  if (!loaded)
    return false;
  SolvexTiXmlElement root(document.FirstChildElement());
  if (!root.Element())
    return false;
  // Parsing alone is not enough: study.xml holding <solvex><series/></solvex> loads, but has no
  // study element under its root and gives false.
  IXmlElement* element = FindRowElement(root, elementId);
  return element && read(element, row);
}
} // namespace

bool ZipDataAdapter::ReadPatientEntry(PatientDataRow* row)
{
  TiXmlDocument document;
  return ReadEntry(LoadXmlEntry(kPatientEntry, document), document, XmlElementPatient, row,
                   XmlReadPatientRow);
}

bool ZipDataAdapter::ReadStudyEntry(StudyDataRow* row)
{
  TiXmlDocument document;
  return ReadEntry(LoadXmlEntry(kStudyEntry, document), document, XmlElementStudy, row,
                   XmlReadStudyRow);
}

bool ZipDataAdapter::ReadSeriesEntry(SeriesDataRow* row)
{
  TiXmlDocument document;
  return ReadEntry(LoadXmlEntry(kSeriesEntry, document), document, XmlElementSeries, row,
                   XmlReadSeriesRow);
}

bool ZipDataAdapter::ReadEquipmentEntry(EquipmentDataRow* row)
{
  TiXmlDocument document;
  return ReadEntry(LoadXmlEntry(kEquipmentEntry, document), document, XmlElementEquipment, row,
                   XmlReadEquipmentRow);
}

// Reads just the SOP class, ahead of the rows, because the series, equipment and instance rows
// cannot be created without one. On failure sopClass keeps its value.
bool ZipDataAdapter::ReadInstanceSopClassEntry(SOPClass::Enum& sopClass)
{
  TiXmlDocument document;
  if (!LoadXmlEntry(kInstanceEntry, document))
    return false;
  SolvexTiXmlElement root(document.FirstChildElement());
  IXmlElement* element = root.Element() ? FindRowElement(root, XmlElementInstance) : nullptr;
  if (!element)
    return false;
  sopClass = XmlReadInstanceSopClass(element);
  return true;
}

bool ZipDataAdapter::ReadInstanceEntry(InstanceDataRow* row)
{
  TiXmlDocument document;
  if (!row || !LoadXmlEntry(kInstanceEntry, document))
    return false;
  SolvexTiXmlElement root(document.FirstChildElement());
  bool result = true;
  if (IXmlElement* element = root.Element() ? FindRowElement(root, XmlElementInstance) : nullptr)
    result = XmlReadInstanceRow(element, row);
  // The row's type follows from the SOP class it was created with, so custom data is restored only
  // if Fill settled on the presentation state class.
  if (result && row->GetRowType() == DataRowTypeGrayscalePresentationState) {
    auto& items = static_cast<GrayscalePresentationStateDataRow*>(row)->Solvex_CustomDataSequence;
    std::vector<std::string> names;
    package_.GetNames(names);
    for (const std::string& name : names) {
      if (IsPackageXmlEntryName(name))
        continue;
      std::string bytes;
      package_.Get(name, bytes);
      // The entry name becomes the key again, and the bytes are taken as they are, with no XML
      // parsing.
      items[name].AssignBytes(bytes);
    }
  }
  return result;
}

// Clears instances before any check, so a call that fails before the merge leaves no rows of an
// earlier fill in it.
bool ZipDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                          DataFillOptions* options, int32_t& /*optionValue*/,
                          int32_t& /*rowAlignment*/, int32_t& /*interleave*/, int32_t& sopClass)
{
  return velor::core::Guarded(false, [&] {
    instances.Clear();
    if (!target || !OpenPackage(0, packagePath_))
      return false;
    // A non-zero sopClass is used as given. Zero means the class stored in instance.xml; if that
    // cannot be read, the enum's zero value is used and the fill goes on.
    SOPClass::Enum sop = static_cast<SOPClass::Enum>(sopClass);
    if (sopClass == 0 && !ReadInstanceSopClassEntry(sop))
      sop = SOPClass::Enum{};

    // The new rows are not yet part of the target's chain. With equipment.xml missing, patient,
    // study and series are read, but the return comes before the merge and the target gains no
    // patient.
    PatientDataRow* patient = target->NewPatientRow();
    if (!patient || !ReadPatientEntry(patient))
      return false;
    StudyDataRow* study = target->NewStudyRow();
    if (!study || !ReadStudyEntry(study))
      return false;
    SeriesDataRow* series = target->NewSeriesRow(sop);
    if (!series || !ReadSeriesEntry(series))
      return false;
    EquipmentDataRow* equipment = target->NewEquipmentRow(sop);
    if (!equipment || !ReadEquipmentEntry(equipment))
      return false;
    InstanceDataRow* instance = target->NewInstanceRow(sop);
    if (!instance || !ReadInstanceEntry(instance))
      return false;
    // Mode 0 writes nothing and answers true, so the result can be dropped.
    ClosePackage(0, packagePath_);
    return MergeRowChainIntoDataSet(target, instances, patient, study, series, equipment, instance,
                                    options ? *options : DataFillOptions{});
  });
}

// Saves to the path argument, not to the path given to the constructor. Transfer syntax and
// removed attributes have no effect here.
bool ZipDataAdapter::WriteInstanceWithParents(InstanceDataRow* instance, const std::string& path,
                                              const TransferSyntax::Enum* /*transferSyntax*/,
                                              const std::vector<int32_t>* /*removedAttributes*/)
{
  return velor::core::Guarded(false, [&] {
    PatientDataSet local;
    CorePatientDataSet* owner = PatientDataSetOfRow(instance);
    if (!owner)
      return false;
    SeriesDataRow* series = nullptr;
    EquipmentDataRow* equipment = nullptr;
    StudyDataRow* study = nullptr;
    PatientDataRow* patient = nullptr;
    // The order matters: the series comes from the instance, equipment and study come from the
    // series, and the patient from the study. An instance lacking any of them fails here, before
    // package_ is cleared.
    if (!owner->GetSeriesOfInstance(instance, series) ||
        !owner->GetEquipmentOfSeries(series, equipment) ||
        !owner->GetStudyOfSeries(series, study) || !owner->GetPatientOfStudy(study, patient))
      return false;
    // The copies belong to the local data set, and the entry writers work on them rather than on
    // the caller's rows.
    InstanceDataRow* instanceCopy = local.CloneInstanceRow(instance);
    SeriesDataRow* seriesCopy = local.CloneSeriesRow(series);
    EquipmentDataRow* equipmentCopy = local.CloneEquipmentRow(equipment);
    StudyDataRow* studyCopy = local.CloneStudyRow(study);
    PatientDataRow* patientCopy = local.ClonePatientRow(patient);
    if (!instanceCopy || !seriesCopy || !equipmentCopy || !studyCopy || !patientCopy)
      return false;
    // A package holds one instance: whatever an earlier Fill or write left goes first, so the
    // entries written now are the ones saved.
    package_.Clear();
    OpenPackage(1, path);
    if (!WritePatientEntry(patientCopy) || !WriteStudyEntry(studyCopy) ||
        !WriteSeriesEntry(seriesCopy) || !WriteEquipmentEntry(equipmentCopy) ||
        !WriteInstanceEntry(instanceCopy))
      return false;
    // This is the first step that writes to path, so any failure above leaves an existing package
    // as it was.
    return ClosePackage(1, path);
  });
}

} // namespace VemraDental::DataModule::DataAdapterModule::ZipModule
