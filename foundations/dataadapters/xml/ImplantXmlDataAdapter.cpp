/*
 * Loads an implant library from XML into a data set and writes its user models back, using a
 * TinyXML tree. Reading walks manufacturer, brand and implant elements as nested levels; writing
 * builds the same nesting in a new tree and saves it. Both directions share the root and the three
 * current-element members, which point into the document, so OpenDocument must succeed first and
 * an outer level must be set before an inner one is read or written.
 */
#include "foundations/dataadapters/xml/ImplantXmlDataAdapter.h"

#include <tinyxml.h>

#include "foundations/core/Guarded.h"
#include "foundations/dataadapters/xml/DecimalPunct.h"
#include "foundations/datamodule/services/ImplantDataSet.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

namespace {

// The library file's own names, lower case as written ("lenght" is spelled so in the format).
constexpr const char* kImplantFile = "implantfile";
constexpr const char* kSolvex = "solvex";
constexpr const char* kType = "type";
constexpr const char* kVersion = "version";
constexpr const char* kImplantLibrary = "implantlibrary";
constexpr const char* kLibraryVersion = "1.0";
constexpr const char* kIsSystem = "issystem";
constexpr const char* kManufacturer = "manufacturer";
constexpr const char* kBrand = "brand";
constexpr const char* kImplant = "implant";
constexpr const char* kId = "id";
constexpr const char* kName = "name";
constexpr const char* kRed = "r";
constexpr const char* kGreen = "g";
constexpr const char* kBlue = "b";
constexpr const char* kModel = "model";
constexpr const char* kUpperDiameter = "upperdiameter";
constexpr const char* kLowerDiameter = "lowerdiameter";
constexpr const char* kLength = "lenght";
constexpr const char* kScaleX = "sx";
constexpr const char* kScaleY = "sy";
constexpr const char* kScaleZ = "sz";

// A missing attribute leaves the value as it was, which is why the readers clear each new row
// first.
void ReadText(const TiXmlElement& element, const char* name, WStringDataType& value)
{
  if (const char* text = element.Attribute(name))
    value.SetText(text);
}

void ReadUID(const TiXmlElement& element, UIDDataType& value)
{
  if (const char* text = element.Attribute(kId))
    value.SetValue(text);
}

// A colour component is taken only when the attribute is an integer; its low byte is kept.
void ReadByte(const TiXmlElement& element, const char* name, NumberDataType<unsigned char>& value)
{
  int number = 0;
  // For example 300 is stored as 44 and -1 as 255; a missing attribute leaves the component as it
  // was.
  if (element.QueryIntAttribute(name, &number) == TIXML_SUCCESS)
    value.SetValue(static_cast<unsigned char>(number & 0xFF));
}

// The default covers both a missing attribute and a text in which no number is found.
double ReadDecimal(const TiXmlElement& element, const char* name, double defaultValue)
{
  const char* text = element.Attribute(name);
  return text ? velor::dataadapters::ParseDecimal(text, defaultValue) : defaultValue;
}

// FormatDecimal keeps six significant digits, so 3.14159265 is written as 3.14159 and reads back
// as that.
void WriteDecimal(TiXmlElement& element, const char* name, const NumberDataType<double>& value)
{
  element.SetAttribute(name, velor::dataadapters::FormatDecimal(value.GetValue()));
}

void WriteByte(TiXmlElement& element, const char* name, const NumberDataType<unsigned char>& value)
{
  element.SetAttribute(name, static_cast<int>(value.GetValue()));
}

// Text must be UTF-8 here because the declaration written by OpenDocument announces that encoding.
std::string Utf8(const WStringDataType& value)
{
  return value.GetText(Charset::Utf8);
}

} // namespace

ImplantXmlDataAdapter::ImplantXmlDataAdapter(const std::string& connectionText)
    : connectionText_(connectionText)
{
}

ImplantXmlDataAdapter::~ImplantXmlDataAdapter() = default;

// The document owns all the elements, so the pointers into it are nulled together with it; none
// may outlive the tree.
void ImplantXmlDataAdapter::CloseDocument()
{
  document_.reset();
  root_ = currentImplant_ = currentBrand_ = currentManufacturer_ = nullptr;
}

// Tries the connection text as XML in a throwaway document. A file path does not start with a tag,
// so parsing it gives an error and the answer is false.
bool ImplantXmlDataAdapter::ConnectionIsText() const
{
  TiXmlDocument probe;
  probe.Parse(connectionText_.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !probe.Error();
}

// Makes document_ and root_ ready for either direction. When reading, the connection text is tried
// as XML first and as a file path only if that fails. root_ is set only on success, so after false
// it stays null.
bool ImplantXmlDataAdapter::OpenDocument(bool writing)
{
  CloseDocument();
  if (writing) {
    // A library given as its XML text has no file to go back to: writing would create a file
    // named after the text itself.
    if (ConnectionIsText())
      return false;
    // The connection text becomes the document's file name, which SaveFile uses later. Nothing on
    // disk changes until then.
    document_ = std::make_unique<TiXmlDocument>(connectionText_);
    document_->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
    root_ = new TiXmlElement(kSolvex);
    document_->LinkEndChild(root_);
    root_->SetAttribute(kType, kImplantLibrary);
    root_->SetAttribute(kVersion, kLibraryVersion);
    return true;
  }
  document_ = std::make_unique<TiXmlDocument>();
  document_->Parse(connectionText_.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document_->Error()) {
    // A new document is needed: it carries the path that LoadFile opens and drops the error of the
    // failed parse.
    document_ = std::make_unique<TiXmlDocument>(connectionText_);
    if (!document_->LoadFile(TIXML_DEFAULT_ENCODING) || document_->Error())
      return false;
  }
  // An "implantfile" root is accepted as it is; a "solvex" root must also have type
  // "implantlibrary" and version "1.0".
  TiXmlElement* root = document_->FirstChildElement(kImplantFile);
  if (!root) {
    root = document_->FirstChildElement(kSolvex);
    const char* type = root ? root->Attribute(kType) : nullptr;
    const char* version = root ? root->Attribute(kVersion) : nullptr;
    if (!type || !version || std::string(type) != kImplantLibrary ||
        std::string(version) != kLibraryVersion)
      return false;
  }
  // A positive "issystem" marks the models read from this library as system models, which Update
  // and SaveRow do not write.
  int isSystem = 0;
  if (root->QueryIntAttribute(kIsSystem, &isSystem) == TIXML_SUCCESS && isSystem > 0)
    systemLibrary_ = true;
  root_ = root;
  return true;
}

// Reads the library into the target, adding to rows already there. A library without manufacturers
// succeeds and adds nothing.
bool ImplantXmlDataAdapter::FillRows(DataSet* target)
{
  return velor::core::Guarded(false, [&] {
    if (!target)
      return false;
    auto* implants = target->GetKind() == DataSetKindImplantLibrary
                         ? dynamic_cast<ImplantDataSet*>(target)
                         : nullptr;
    bool result = implants && OpenDocument(false);
    // The loop ends at the first manufacturer that fails, since result is part of its condition.
    for (currentManufacturer_ = result ? root_->FirstChildElement(kManufacturer) : nullptr;
         result && currentManufacturer_;
         currentManufacturer_ = currentManufacturer_->NextSiblingElement(kManufacturer))
      result = ReadManufacturer(*implants);
    // Any failure empties the whole target, including rows it held before the call, so no partly
    // read library remains.
    if (!result)
      target->Clear();
    return result;
  });
}

// Fills a manufacturer row but does not add it: ReadImplant does that with the first model, so a
// manufacturer without models never reaches the target.
bool ImplantXmlDataAdapter::ReadManufacturer(ImplantDataSet& target)
{
  ImplantManufacturerDataRow* manufacturer = target.NewManufacturerRow();
  if (!manufacturer)
    return false;
  manufacturer->Clear(false);
  ReadUID(*currentManufacturer_, manufacturer->UID);
  ReadText(*currentManufacturer_, kName, manufacturer->Name);
  // The row standing for this element in the target once its first model is in.
  ImplantManufacturerDataRow* linked = nullptr;
  for (currentBrand_ = currentManufacturer_->FirstChildElement(kBrand); currentBrand_;
       currentBrand_ = currentBrand_->NextSiblingElement(kBrand)) {
    // linked is passed by reference: the first model of any brand sets it, and the later brands of
    // this element reuse it.
    if (!ReadBrand(target, manufacturer, linked))
      return false;
  }
  return true;
}

// Works like ReadManufacturer one level down: the brand row is filled here and enters the target
// with its first implant.
bool ImplantXmlDataAdapter::ReadBrand(ImplantDataSet& target,
                                      ImplantManufacturerDataRow* manufacturer,
                                      ImplantManufacturerDataRow*& linkedManufacturer)
{
  ImplantBrandDataRow* brand = target.NewBrandRow();
  if (!brand)
    return false;
  brand->Clear(false);
  ReadUID(*currentBrand_, brand->UID);
  ReadText(*currentBrand_, kName, brand->Name);
  ReadByte(*currentBrand_, kRed, brand->Red);
  ReadByte(*currentBrand_, kGreen, brand->Green);
  ReadByte(*currentBrand_, kBlue, brand->Blue);
  ReadText(*currentBrand_, kModel, brand->Model);
  ImplantBrandDataRow* linked = nullptr;
  for (currentImplant_ = currentBrand_->FirstChildElement(kImplant); currentImplant_;
       currentImplant_ = currentImplant_->NextSiblingElement(kImplant)) {
    if (!ReadImplant(target, manufacturer, brand, linkedManufacturer, linked))
      return false;
  }
  return true;
}

bool ImplantXmlDataAdapter::ReadImplant(ImplantDataSet& target,
                                        ImplantManufacturerDataRow* manufacturer,
                                        ImplantBrandDataRow* brand,
                                        ImplantManufacturerDataRow*& linkedManufacturer,
                                        ImplantBrandDataRow*& linkedBrand)
{
  ImplantModelDataRow* model = target.NewModelRow();
  if (!model)
    return false;
  const TiXmlElement& element = *currentImplant_;
  model->Clear(false);
  ReadUID(element, model->UID);
  ReadText(element, kName, model->Name);
  ImplantDimensions& dimensions = model->Dimensions;
  // A missing size reads as -1, which keeps it apart from a written 0; the scales below use 0
  // instead.
  dimensions.UpperDiameter.SetValue(ReadDecimal(element, kUpperDiameter, -1));
  dimensions.LowerDiameter.SetValue(ReadDecimal(element, kLowerDiameter, -1));
  dimensions.Length.SetValue(ReadDecimal(element, kLength, -1));
  ReadByte(element, kRed, dimensions.Red);
  ReadByte(element, kGreen, dimensions.Green);
  ReadByte(element, kBlue, dimensions.Blue);
  ReadText(element, kModel, model->Model);
  model->ScaleX.SetValue(ReadDecimal(element, kScaleX, 0));
  model->ScaleY.SetValue(ReadDecimal(element, kScaleY, 0));
  model->ScaleZ.SetValue(ReadDecimal(element, kScaleZ, 0));
  model->System.SetValue(systemLibrary_);
  const char* version = element.Attribute(kVersion);
  model->Version.SetText(version ? version : "0");

  // Manufacturer and brand enter the target with their first model, merged with equal ones
  // already there; a model equal to one of its brand makes the library unreadable.
  if (!linkedManufacturer) {
    // When an equal manufacturer is found, the linked row is not the one just read. The brand must
    // therefore be looked up and added under linkedManufacturer, not under manufacturer.
    ImplantManufacturerDataRow* found = nullptr;
    if (target.FindManufacturer(manufacturer, found))
      linkedManufacturer = found;
    else if (target.AddManufacturer(manufacturer))
      linkedManufacturer = manufacturer;
    else
      return false;
  }
  if (!linkedBrand) {
    ImplantBrandDataRow* found = nullptr;
    if (target.FindBrand(linkedManufacturer, brand, found))
      linkedBrand = found;
    else if (target.AddBrand(linkedManufacturer, brand))
      linkedBrand = brand;
    else
      return false;
  }
  // The search runs in the linked brand, so a model also counts as a duplicate when its equal came
  // from an earlier element merged into the same brand. The row found is not used.
  ImplantModelDataRow* duplicate = nullptr;
  return !target.FindModel(linkedBrand, model, duplicate) && target.AddModel(linkedBrand, model);
}

// LinkEndChild puts this very element into the tree and hands over ownership, so the pointer stays
// valid for the brands linked under it.
void ImplantXmlDataAdapter::WriteManufacturer(ImplantManufacturerDataRow* manufacturer)
{
  currentManufacturer_ = new TiXmlElement(kManufacturer);
  root_->LinkEndChild(currentManufacturer_);
  currentManufacturer_->SetAttribute(kId, manufacturer->UID.GetValue());
  currentManufacturer_->SetAttribute(kName, Utf8(manufacturer->Name));
}

// Links under currentManufacturer_, so WriteManufacturer must have run for the brand's owner just
// before.
void ImplantXmlDataAdapter::WriteBrand(ImplantBrandDataRow* brand)
{
  currentBrand_ = new TiXmlElement(kBrand);
  currentManufacturer_->LinkEndChild(currentBrand_);
  currentBrand_->SetAttribute(kId, brand->UID.GetValue());
  currentBrand_->SetAttribute(kName, Utf8(brand->Name));
  WriteByte(*currentBrand_, kRed, brand->Red);
  WriteByte(*currentBrand_, kGreen, brand->Green);
  WriteByte(*currentBrand_, kBlue, brand->Blue);
  currentBrand_->SetAttribute(kModel, Utf8(brand->Model));
}

// Links under currentBrand_. The system mark is not written; callers sort out system models
// beforehand.
void ImplantXmlDataAdapter::WriteImplant(ImplantModelDataRow* model)
{
  currentImplant_ = new TiXmlElement(kImplant);
  currentBrand_->LinkEndChild(currentImplant_);
  TiXmlElement& element = *currentImplant_;
  const ImplantDimensions& dimensions = model->Dimensions;
  element.SetAttribute(kId, model->UID.GetValue());
  element.SetAttribute(kName, Utf8(model->Name));
  WriteDecimal(element, kUpperDiameter, dimensions.UpperDiameter);
  WriteDecimal(element, kLowerDiameter, dimensions.LowerDiameter);
  WriteDecimal(element, kLength, dimensions.Length);
  WriteByte(element, kRed, dimensions.Red);
  WriteByte(element, kGreen, dimensions.Green);
  WriteByte(element, kBlue, dimensions.Blue);
  element.SetAttribute(kModel, Utf8(model->Model));
  WriteDecimal(element, kScaleX, model->ScaleX);
  WriteDecimal(element, kScaleY, model->ScaleY);
  WriteDecimal(element, kScaleZ, model->ScaleZ);
  element.SetAttribute(kVersion, Utf8(model->Version));
}

// Rebuilds the file from the user models in the data set. The tree is saved only at the end, so a
// failed lookup on the way returns false with the file untouched.
bool ImplantXmlDataAdapter::Update(DataSet* dataSet)
{
  return velor::core::Guarded(false, [&] {
    auto* implants = dataSet && dataSet->GetKind() == DataSetKindImplantLibrary
                         ? dynamic_cast<ImplantDataSet*>(dataSet)
                         : nullptr;
    DataCollection<DataRow*> manufacturers;
    if (!implants || !OpenDocument(true) || !implants->GetManufacturers(manufacturers))
      return false;
    for (DataRow* row : manufacturers.Items()) {
      auto* manufacturer = static_cast<ImplantManufacturerDataRow*>(row);
      // Manufacturers with system models only are left out completely.
      if (!implants->HasUserModels(manufacturer))
        continue;
      WriteManufacturer(manufacturer);
      DataCollection<DataRow*> brands;
      if (!implants->GetBrands(manufacturer, brands))
        return false;
      for (DataRow* brandRow : brands.Items()) {
        auto* brand = static_cast<ImplantBrandDataRow*>(brandRow);
        // A brand is written even if all its models are system ones. With two user models in one
        // brand and none in another, the file gets two implants and one empty brand element, and
        // reading it back creates no row for the empty one.
        WriteBrand(brand);
        DataCollection<DataRow*> models;
        if (!implants->GetModels(brand, models))
          return false;
        for (DataRow* modelRow : models.Items()) {
          auto* model = static_cast<ImplantModelDataRow*>(modelRow);
          if (!model->System.GetValue())
            WriteImplant(model);
        }
      }
    }
    return document_->SaveFile();
  });
}

// Writes a document that holds this one model under its brand and manufacturer.
bool ImplantXmlDataAdapter::SaveRow(DataRow* row)
{
  return velor::core::Guarded(false, [&] {
    auto* model = row && row->GetKind() == DataRowKindImplantModel
                      ? static_cast<ImplantModelDataRow*>(row)
                      : nullptr;
    if (!model)
      return false;
    // A system model counts as saved without any document being opened or written.
    if (model->System.GetValue())
      return true;
    auto* implants = dynamic_cast<ImplantDataSet*>(model->GetDataSet());
    ImplantBrandDataRow* brand = nullptr;
    ImplantManufacturerDataRow* manufacturer = nullptr;
    // The brand has to be found first, because the manufacturer is looked up through it.
    if (!OpenDocument(true) || !implants || !implants->GetBrandOfModel(model, brand) ||
        !implants->GetManufacturerOfBrand(brand, manufacturer))
      return false;
    // Outer to inner: each call links its element under the one set by the call before.
    WriteManufacturer(manufacturer);
    WriteBrand(brand);
    WriteImplant(model);
    return document_->SaveFile();
  });
}

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
