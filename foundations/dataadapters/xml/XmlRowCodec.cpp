/*
 * Converts data rows to XML elements and back. A row writer creates an element under the parent
 * and adds the fields as child elements that hold a key and the value's text; a row reader clears
 * the row, walks the children and picks the member by key. XmlWriteRow and XmlReadRow choose the
 * row function from the row's kind. On top of them, TransferRequestToXml writes a transfer with
 * its patient, study, series, equipment, instances and destination under one root, and
 * TransferRequestFromXml reads them back into a data set. A false result can leave the target
 * partly filled.
 */
#include "foundations/dataadapters/xml/XmlRowCodec.h"

#include "foundations/core/EncodedString.h"
#include "foundations/core/StringUtils.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/services/DicomServerDataRow.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"
#include "foundations/datamodule/services/TransferDataSet.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/Modality.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

namespace {

const std::string& Attr(XmlAttributeName name)
{
  return XmlAttributeNameText(name);
}

// Gives up to length characters from pos, or an empty text when pos is at or past the end.
// std::string::substr throws when pos is greater than the size, so without the test an 8-character
// date text would throw when the minutes are asked for at position 10.
std::string Part(const std::string& text, size_t pos, size_t length)
{
  return pos < text.size() ? text.substr(pos, length) : std::string();
}

// The text starts out empty, so an attribute that GetAttribute does not fill comes back as an
// empty text. The readers below do not tell a missing attribute from an empty one.
std::string AttributeText(IXmlElement* element, XmlAttributeName name)
{
  std::string text;
  element->GetAttribute(Attr(name), text);
  return text;
}

std::string IntText(int value)
{
  return NumberDataType<int>(value).ToString(std::ios_base::fmtflags{});
}

// The element for a row, created under parent and linked at once.
IXmlElement* NewRowElement(IXmlElement* parent, int32_t name)
{
  IXmlElement* element = parent ? parent->CreateChild(XmlElementNameText(name)) : nullptr;
  if (element)
    parent->LinkChild(element);
  return element;
}

// Calls read(fieldId, child) for every child of the element whose key is known under elementId,
// in document order; the first false ends the walk.
template <typename F>
bool ForEachField(IXmlElement* element, int32_t elementId, F read)
{
  // NextChild(nullptr) starts at the first child. The next one is looked up from child after read
  // has run, so read has to leave child linked.
  for (IXmlElement* child = element->NextChild(nullptr); child; child = element->NextChild(child)) {
    const XmlFieldId id = XmlFieldIdFromName(elementId, AttributeText(child, XmlAttributeKey));
    // An unknown key does not end the walk, and a child without a key counts as unknown because no
    // table key is empty. A key that occurs twice is read twice; the value readers below clear
    // first, so the later text stays.
    if (id != XmlFieldUnknown && !read(id, child))
      return false;
  }
  return true;
}

// The image group sits among the field children of an instance but is written without a key, so it
// is told apart by its element name. The comparison is exact, upper and lower case included.
bool IsImageChild(IXmlElement* child)
{
  return child->GetName() == XmlElementNameText(XmlElementImage);
}

// Adds the Image element inside an instance element. The && chain writes the fields in the order
// shown and stops at the first failure, with the group already linked and holding the fields
// before it. A row with null comments still succeeds and just has no comments field.
bool WriteImageGroup(ImageDataRow* row, IXmlElement* instanceElement)
{
  IXmlElement* image = instanceElement->CreateChild(XmlElementNameText(XmlElementImage));
  if (!image)
    return false;
  instanceElement->LinkChild(image);
  const ImagePixelDataType& pixel = row->ImagePixel;
  return XmlWriteWStringValue(XmlFieldImageComments, row->ImageComments, image) &&
         XmlWriteNumberValue(XmlFieldImageNumberOfFrames, row->NumberOfFrames, image) &&
         XmlWriteNumberValue(XmlFieldImageSamplesPerPixel, pixel.SamplesPerPixel, image) &&
         XmlWriteCodedValueWithMeaning(
             XmlFieldImagePhotometricInterpretation, pixel.PhotometricInterpretation, image,
             PhotometricInterpretationDescription(pixel.PhotometricInterpretation.GetValue())) &&
         XmlWriteNumberValue(XmlFieldImageRows, pixel.Rows, image) &&
         XmlWriteNumberValue(XmlFieldImageColumns, pixel.Columns, image) &&
         XmlWriteNumberValue(XmlFieldImageBitsStored, pixel.BitsStored, image);
}

// Does not clear the image fields itself: XmlReadInstanceRow calls ClearAll on the row before it
// gets here. Keys that the table knows but the switch does not, such as "type" and "family", are
// skipped without failing.
bool ReadImageGroup(IXmlElement* image, ImageDataRow* row)
{
  ImagePixelDataType& pixel = row->ImagePixel;
  return ForEachField(image, XmlElementImage, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldImageComments:
      return XmlReadWStringValue(field, row->ImageComments);
    case XmlFieldImageNumberOfFrames:
      return XmlReadNumberValue(field, row->NumberOfFrames);
    case XmlFieldImageSamplesPerPixel:
      return XmlReadNumberValue(field, pixel.SamplesPerPixel);
    case XmlFieldImagePhotometricInterpretation:
      return XmlReadCodedValue(field, pixel.PhotometricInterpretation);
    case XmlFieldImageRows:
      return XmlReadNumberValue(field, pixel.Rows);
    case XmlFieldImageColumns:
      return XmlReadNumberValue(field, pixel.Columns);
    case XmlFieldImageBitsStored:
      return XmlReadNumberValue(field, pixel.BitsStored);
    default:
      return true;
    }
  });
}

// The lowest index of a multi-valued text that holds no value or a null one.
unsigned FirstFreeIndex(const MultiCodedWStringDataType<unsigned>& values)
{
  // Stops at the first gap, not after the last value: with values at 0 and 2 and a null at 1 the
  // result is 1. Contains is tested first, so GetValueAt is asked only for an index that is
  // present.
  unsigned index = 0;
  while (values.Contains(index) && !values.GetValueAt(index).IsNull())
    ++index;
  return index;
}

} // namespace

// Writes one field as an element that carries its data in attributes: fieldElementId picks the
// element name, fieldId the key. XmlFieldSeriesNumber with the value "3" gives the key "number"
// and the value "3"; that it belongs to a series is not written and follows from the parent
// element on reading. False means that parent is null or that CreateChild gave no element.
bool XmlWriteField(int32_t fieldElementId, int32_t fieldId, const std::string& value,
                   IXmlElement* parent, const std::string& meaning)
{
  IXmlElement* element = parent ? parent->CreateChild(XmlElementNameText(fieldElementId)) : nullptr;
  if (!element)
    return false;
  element->SetAttribute(Attr(XmlAttributeKey), XmlFieldNameFromId(fieldId));
  element->SetAttribute(Attr(XmlAttributeValue), value);
  if (!meaning.empty())
    element->SetAttribute(Attr(XmlAttributeMeaning), meaning);
  parent->LinkChild(element);
  return true;
}

// Writes a date, a time or both as separate attributes cut from one formatted text. The positions
// expect the year first and then two digits for each part: "20240315093005" gives year 2024, month
// 03, day 15, hour 09, minute 30 and second 05. Characters from position 14 on are not written.
bool XmlWriteDateTimeField(int32_t fieldElementId, int32_t fieldId, const DateTimeDataType& value,
                           IXmlElement* parent, const std::string& meaning)
{
  // An id other than date or time becomes date-time, so that the element name agrees with the
  // attributes written below. XmlReadDateTimeValue goes by that name to decide which parts to
  // collect.
  if (fieldElementId != XmlElementDate && fieldElementId != XmlElementTime)
    fieldElementId = XmlElementDateTime;
  IXmlElement* element = parent ? parent->CreateChild(XmlElementNameText(fieldElementId)) : nullptr;
  if (!element)
    return false;
  const std::string text = value.Format(DateTimeDataType::DateAndTime);
  element->SetAttribute(Attr(XmlAttributeKey), XmlFieldNameFromId(fieldId));
  // A date-time element passes this test and the next one and gets all six parts. If the text ends
  // early, the remaining attributes are written empty: 8 characters leave hour, minute and second
  // blank.
  if (fieldElementId != XmlElementTime) {
    element->SetAttribute(Attr(XmlAttributeYear), Part(text, 0, 4));
    element->SetAttribute(Attr(XmlAttributeMonth), Part(text, 4, 2));
    element->SetAttribute(Attr(XmlAttributeDay), Part(text, 6, 2));
  }
  if (fieldElementId != XmlElementDate) {
    element->SetAttribute(Attr(XmlAttributeHour), Part(text, 8, 2));
    element->SetAttribute(Attr(XmlAttributeMinute), Part(text, 10, 2));
    element->SetAttribute(Attr(XmlAttributeSecond), Part(text, 12, 2));
  }
  if (!meaning.empty())
    element->SetAttribute(Attr(XmlAttributeMeaning), meaning);
  parent->LinkChild(element);
  return true;
}

// Splits the alphabetic form of a name into five attributes in UTF-8; other forms of the name are
// not written. An empty component still gets its attribute, and XmlReadPersonNameValue skips those
// when it reads the name back.
bool XmlWritePersonNameField(int32_t fieldId, const PersonNameDataType& value, IXmlElement* parent,
                             const std::string& meaning)
{
  IXmlElement* element = parent ? parent->CreateChild(XmlElementNameText(XmlElementName)) : nullptr;
  if (!element)
    return false;
  auto component = [&](PersonNameComponent::Enum which) {
    return value.GetAlphabeticComponent(which).GetText(Charset::Utf8);
  };
  element->SetAttribute(Attr(XmlAttributeKey), XmlFieldNameFromId(fieldId));
  element->SetAttribute(Attr(XmlAttributeFamily), component(PersonNameComponent::FamilyName));
  element->SetAttribute(Attr(XmlAttributeGiven), component(PersonNameComponent::GivenName));
  element->SetAttribute(Attr(XmlAttributeMiddle), component(PersonNameComponent::MiddleName));
  element->SetAttribute(Attr(XmlAttributeSuffix), component(PersonNameComponent::NameSuffix));
  element->SetAttribute(Attr(XmlAttributePrefix), component(PersonNameComponent::NamePrefix));
  if (!meaning.empty())
    element->SetAttribute(Attr(XmlAttributeMeaning), meaning);
  parent->LinkChild(element);
  return true;
}

// A null value returns true without writing anything and before parent is looked at, so the field
// is simply absent from the element. The value writers below keep the same rule, which lets the
// row writers chain them without testing for null.
bool XmlWriteWStringValue(int32_t fieldId, const WStringDataType& value, IXmlElement* parent)
{
  return value.IsNull() ||
         XmlWriteField(XmlElementString, fieldId, value.GetText(Charset::Utf8), parent, "");
}

bool XmlWriteStringValue(int32_t fieldId, const StringDataType& value, IXmlElement* parent)
{
  return value.IsNull() || XmlWriteField(XmlElementString, fieldId, value.ToString(), parent, "");
}

bool XmlWriteNumberValue(int32_t fieldId, const NumberDataType<int>& value, IXmlElement* parent)
{
  return value.IsNull() ||
         XmlWriteField(XmlElementNumber, fieldId, IntText(value.GetValue()), parent, "");
}

bool XmlWriteBooleanValue(int32_t fieldId, const BooleanDataType& value, IXmlElement* parent)
{
  return value.IsNull() || XmlWriteField(XmlElementBoolean, fieldId, value.ToString(), parent, "");
}

// The element id decides how much is kept: with XmlElementDate, as for the patient's birth date,
// the time of day is dropped.
bool XmlWriteDateTimeValue(int32_t fieldElementId, int32_t fieldId, const DateTimeDataType& value,
                           IXmlElement* parent)
{
  return value.IsNull() || XmlWriteDateTimeField(fieldElementId, fieldId, value, parent, "");
}

bool XmlWritePersonNameValue(int32_t fieldId, const PersonNameDataType& value, IXmlElement* parent)
{
  return value.IsNull() || XmlWritePersonNameField(fieldId, value, parent, "");
}

// Clears first so that no earlier value survives, then takes the text of the value attribute. The
// result is true whatever the text is; it lets a row reader return the call directly from its
// ForEachField callback.
bool XmlReadWStringValue(IXmlElement* field, WStringDataType& value)
{
  value.Clear();
  value.SetText(AttributeText(field, XmlAttributeValue));
  return true;
}

bool XmlReadStringValue(IXmlElement* field, StringDataType& value)
{
  value.Clear();
  value.SetValue(AttributeText(field, XmlAttributeValue));
  return true;
}

// The number starts at 0 so that the value set is defined even if StringToInt writes nothing. Only
// the value attribute is used, not the element name, which is why the transfer's code can be
// written as a string element and read back here.
bool XmlReadNumberValue(IXmlElement* field, NumberDataType<int>& value)
{
  value.Clear();
  int32_t number = 0;
  StringToInt(AttributeText(field, XmlAttributeValue), number);
  value.SetValue(number);
  return true;
}

// Takes back the text that XmlWriteBooleanValue got from ToString, so the two conversions of
// BooleanDataType have to stay a pair.
bool XmlReadBooleanValue(IXmlElement* field, BooleanDataType& value)
{
  value.Clear();
  value.FromString(AttributeText(field, XmlAttributeValue));
  return true;
}

// Joins the attributes into one text and has it parsed, the reverse of XmlWriteDateTimeField. The
// element name says which parts to collect: a date gives 8 digits such as "20240315", a time 6
// such as "093005", and a date-time all 14 with the date first. Another element name leaves the
// text empty.
bool XmlReadDateTimeValue(IXmlElement* field, DateTimeDataType& value)
{
  value.Clear();
  const std::string name = ToLowerCopy(field->GetName());
  std::string text;
  if (name == XmlElementNameText(XmlElementDate) || name == XmlElementNameText(XmlElementDateTime))
    text += AttributeText(field, XmlAttributeYear) + AttributeText(field, XmlAttributeMonth) +
            AttributeText(field, XmlAttributeDay);
  if (name == XmlElementNameText(XmlElementTime) || name == XmlElementNameText(XmlElementDateTime))
    text += AttributeText(field, XmlAttributeHour) + AttributeText(field, XmlAttributeMinute) +
            AttributeText(field, XmlAttributeSecond);
  value.ParseDateTime(text);
  return true;
}

// Sets only the components that have text, so a missing and an empty attribute both leave a
// component as Clear left it. The pairs mirror the attributes of XmlWritePersonNameField; a
// component added there is lost on reading unless it is added here too.
bool XmlReadPersonNameValue(IXmlElement* field, PersonNameDataType& value)
{
  value.Clear();
  const std::pair<XmlAttributeName, PersonNameComponent::Enum> parts[] = {
      {XmlAttributeFamily, PersonNameComponent::FamilyName},
      {XmlAttributeGiven, PersonNameComponent::GivenName},
      {XmlAttributeMiddle, PersonNameComponent::MiddleName},
      {XmlAttributeSuffix, PersonNameComponent::NameSuffix},
      {XmlAttributePrefix, PersonNameComponent::NamePrefix}};
  for (const auto& [attribute, component] : parts) {
    const std::string text = AttributeText(field, attribute);
    if (!text.empty())
      value.AlphabeticComponent(component).SetText(text);
  }
  return true;
}

// The Patient element is linked before its fields are written, so a failure halfway leaves a
// partial patient under parent. With a null row or parent nothing is created.
bool XmlWritePatientRow(PatientDataRow* row, IXmlElement* parent)
{
  IXmlElement* element = row ? NewRowElement(parent, XmlElementPatient) : nullptr;
  if (!element)
    return false;
  if (!XmlWritePersonNameValue(XmlFieldPatientName, row->PatientsName, element) ||
      !XmlWriteWStringValue(XmlFieldPatientID, row->PatientID, element) ||
      !XmlWriteDateTimeValue(XmlElementDate, XmlFieldPatientBirthDate, row->PatientsBirthDate,
                             element) ||
      !XmlWriteCodedValueWithMeaning(XmlFieldPatientSex, row->PatientsSex, element,
                                     SexDescription(row->PatientsSex.GetValue())))
    return false;
  // Each other ID becomes a field of its own with the same key. A null entry writes nothing, so
  // the entries behind it move down when XmlReadPatientRow hands out the lowest free index: "A",
  // null, "B" comes back as "A", "B".
  const unsigned count = static_cast<unsigned>(row->OtherPatientIDs.GetCount());
  for (unsigned i = 0; i < count; ++i)
    if (!XmlWriteWStringValue(XmlFieldPatientOtherID, row->OtherPatientIDs.GetValueAt(i), element))
      return false;
  return true;
}

// The element test has to come first in the chain: a null row gives no element, and && then stops
// before the row is dereferenced. The series, equipment and transfer writers rely on the same
// order.
bool XmlWriteStudyRow(StudyDataRow* row, IXmlElement* parent)
{
  IXmlElement* element = row ? NewRowElement(parent, XmlElementStudy) : nullptr;
  return element && XmlWriteStringValue(XmlFieldStudyUID, row->StudyInstanceUID, element) &&
         XmlWriteDateTimeValue(XmlElementDateTime, XmlFieldStudyDate, row->StudyDate, element) &&
         XmlWriteWStringValue(XmlFieldStudyID, row->StudyID, element) &&
         XmlWriteWStringValue(XmlFieldStudyAccessionNumber, row->AccessionNumber, element) &&
         XmlWriteWStringValue(XmlFieldStudyDescription, row->StudyDescription, element);
}

// SeriesDateTime goes out under the key "date" but as a date-time element, so its time of day is
// kept.
bool XmlWriteSeriesRow(SeriesDataRow* row, IXmlElement* parent)
{
  IXmlElement* element = row ? NewRowElement(parent, XmlElementSeries) : nullptr;
  return element &&
         XmlWriteCodedValueWithMeaning(XmlFieldSeriesModality, row->Modality, element,
                                       ModalityDescription(row->Modality.GetValue())) &&
         XmlWriteStringValue(XmlFieldSeriesUID, row->SeriesInstanceUID, element) &&
         XmlWriteNumberValue(XmlFieldSeriesNumber, row->SeriesNumber, element) &&
         XmlWriteDateTimeValue(XmlElementDateTime, XmlFieldSeriesDate, row->SeriesDateTime,
                               element) &&
         XmlWriteWStringValue(XmlFieldSeriesDescription, row->SeriesDescription, element);
}

// Some keys are shorter than the members: InstitutionalDepartmentName is stored as
// "departmentname" and ManufacturersModelName as "modelname". XmlReadEquipmentRow has to map them
// back to the same members.
bool XmlWriteEquipmentRow(EquipmentDataRow* row, IXmlElement* parent)
{
  IXmlElement* element = row ? NewRowElement(parent, XmlElementEquipment) : nullptr;
  return element &&
         XmlWriteWStringValue(XmlFieldEquipmentManufacturer, row->Manufacturer, element) &&
         XmlWriteWStringValue(XmlFieldEquipmentInstitutionName, row->InstitutionName, element) &&
         XmlWriteWStringValue(XmlFieldEquipmentInstitutionAddress, row->InstitutionAddress,
                              element) &&
         XmlWriteWStringValue(XmlFieldEquipmentStationName, row->StationName, element) &&
         XmlWriteWStringValue(XmlFieldEquipmentDepartmentName, row->InstitutionalDepartmentName,
                              element) &&
         XmlWriteWStringValue(XmlFieldEquipmentModelName, row->ManufacturersModelName, element);
}

// Writes an instance in one of two forms. The list form, used inside an Instances element, holds
// status, UID, class, transfer syntax and source file. The full form adds date, number and image
// group but carries neither status nor source file. XmlReadInstanceRow accepts both.
bool XmlWriteInstanceRow(InstanceDataRow* row, IXmlElement* parent, bool listForm)
{
  if (!row || !parent)
    return false;
  const auto& syntax = row->FileMetaInformation.TransferSyntaxUID;
  if (listForm) {
    IXmlElement* element = parent->CreateChild(XmlElementNameText(XmlElementInstance));
    if (!element)
      return false;
    // The status is an attribute of the instance element itself, not a child with a key, so the
    // reader fetches it before it walks the children.
    element->SetAttribute(Attr(XmlAttributeStatus), row->TransferStatus.ToString());
    parent->LinkChild(element);
    // The list form stores the transfer syntax under the key "syntax", the full form under
    // "transfersyntax"; the reader sends both to TransferSyntaxUID.
    return XmlWriteStringValue(XmlFieldInstanceUID, row->SOPInstanceUID, element) &&
           XmlWriteCodedValue(XmlFieldInstanceClass, row->SOPClass, element) &&
           XmlWriteCodedValue(XmlFieldInstanceSyntax, syntax, element) &&
           XmlWriteStringValue(XmlFieldInstanceFile, row->SourceFile, element);
  }
  IXmlElement* element = NewRowElement(parent, XmlElementInstance);
  if (!element || !XmlWriteStringValue(XmlFieldInstanceUID, row->SOPInstanceUID, element) ||
      !XmlWriteCodedValueWithMeaning(XmlFieldInstanceClass, row->SOPClass, element,
                                     SOPClassName(row->SOPClass.GetValue())) ||
      !XmlWriteCodedValueWithMeaning(XmlFieldInstanceTransferSyntax, syntax, element,
                                     TransferSyntaxDescription(syntax.GetValue())) ||
      !XmlWriteDateTimeValue(XmlElementDateTime, XmlFieldInstanceDate,
                             row->InstanceCreationDateTime, element) ||
      !XmlWriteNumberValue(XmlFieldInstanceNumber, row->InstanceNumber, element))
    return false;
  // Only a row that reports the image kind and really is an ImageDataRow gets the image group; for
  // the others the element is complete at this point.
  if (row->GetKind() == DataRowKindImage)
    if (auto* image = dynamic_cast<ImageDataRow*>(row))
      return WriteImageGroup(image, element);
  return true;
}

// Holds only the transfer's own data, such as its status, dates and counters; the rows it refers
// to are written by TransferRequestToXml. Code is a number in the row but goes out as a string
// element, so it needs its own null test before GetValue, a test that the value writers otherwise
// make.
bool XmlWriteTransferRow(TransferDataRow* row, IXmlElement* parent)
{
  IXmlElement* element = row ? NewRowElement(parent, XmlElementTransfer) : nullptr;
  return element && XmlWriteStringValue(XmlFieldTransferGuid, row->Guid, element) &&
         XmlWriteWStringValue(XmlFieldTransferUserID, row->UserID, element) &&
         XmlWriteWStringValue(XmlFieldTransferHostName, row->HostName, element) &&
         XmlWriteWStringValue(XmlFieldTransferDescription, row->Description, element) &&
         XmlWriteDateTimeValue(XmlElementDateTime, XmlFieldTransferSubmissionDate,
                               row->SubmissionDate, element) &&
         XmlWriteCodedValue(XmlFieldTransferStatus, row->Status, element) &&
         (row->Code.IsNull() || XmlWriteField(XmlElementString, XmlFieldTransferCode,
                                              IntText(row->Code.GetValue()), element, "")) &&
         XmlWriteWStringValue(XmlFieldTransferMessage, row->Message, element) &&
         XmlWriteDateTimeValue(XmlElementDateTime, XmlFieldTransferLastAttemptDate,
                               row->LastAttemptDate, element) &&
         XmlWriteNumberValue(XmlFieldTransferCount, row->Count, element) &&
         XmlWriteNumberValue(XmlFieldTransferSuccess, row->Success, element) &&
         XmlWriteNumberValue(XmlFieldTransferWarning, row->Warning, element) &&
         XmlWriteNumberValue(XmlFieldTransferError, row->Error, element);
}

// Takes the value and not a row, and marks the element with the version of the DICOM server
// document type. XmlReadDicomServer does not look at that attribute. A value whose fields are all
// null still gives an element, with the version alone.
bool XmlWriteDicomServer(const DicomServerDataType& value, IXmlElement* parent)
{
  IXmlElement* element =
      parent ? parent->CreateChild(XmlElementNameText(XmlElementDicomServer)) : nullptr;
  if (!element)
    return false;
  element->SetAttribute(Attr(XmlAttributeVersion), XmlDocumentTypeVersion(XmlDocumentDicomServers));
  parent->LinkChild(element);
  const DicomServerDataType& v = value;
  return XmlWriteStringValue(XmlFieldDicomServerGuid, v.Guid, element) &&
         XmlWriteWStringValue(XmlFieldDicomServerUserName, v.UserName, element) &&
         XmlWriteWStringValue(XmlFieldDicomServerDescription, v.Description, element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerEnabled, v.Enabled, element) &&
         XmlWriteStringValue(XmlFieldDicomServerCallingAeTitle, v.CallingAeTitle, element) &&
         XmlWriteStringValue(XmlFieldDicomServerCalledAeTitle, v.CalledAeTitle, element) &&
         XmlWriteWStringValue(XmlFieldDicomServerCalledHostName, v.CalledHostName, element) &&
         XmlWriteNumberValue(XmlFieldDicomServerCalledPortNumber, v.CalledPortNumber, element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerVerificationSupported, v.VerificationSupported,
                              element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerVerificationRequired, v.VerificationRequired,
                              element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerModalityWorklistSupported,
                              v.ModalityWorklistSupported, element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerQueryRetrieveSupported, v.QueryRetrieveSupported,
                              element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerStorageSupported, v.StorageSupported, element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerInDistributionList, v.InDistributionList,
                              element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerXRay3DSupported, v.XRay3DSupported, element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerVerboseTracing, v.VerboseTracing, element) &&
         XmlWriteBooleanValue(XmlFieldDicomServerDebugTracing, v.DebugTracing, element) &&
         XmlWriteNumberValue(XmlFieldDicomServerConnectionTimeout, v.ConnectionTimeout, element) &&
         XmlWriteNumberValue(XmlFieldDicomServerResponseTimeout, v.ResponseTimeout, element);
}

// Follows the scheme of XmlWriteDicomServer, but with the version of the file repository document
// type.
bool XmlWriteFileRepository(const FileRepositoryDataType& value, IXmlElement* parent)
{
  IXmlElement* element =
      parent ? parent->CreateChild(XmlElementNameText(XmlElementFileRepository)) : nullptr;
  if (!element)
    return false;
  element->SetAttribute(Attr(XmlAttributeVersion),
                        XmlDocumentTypeVersion(XmlDocumentFileRepositories));
  parent->LinkChild(element);
  return XmlWriteStringValue(XmlFieldFileRepositoryGuid, value.Guid, element) &&
         XmlWriteWStringValue(XmlFieldFileRepositoryUserName, value.UserName, element) &&
         XmlWriteWStringValue(XmlFieldFileRepositoryDescription, value.Description, element) &&
         XmlWriteBooleanValue(XmlFieldFileRepositoryEnabled, value.Enabled, element) &&
         XmlWriteStringValue(XmlFieldFileRepositoryLocation, value.Location, element) &&
         XmlWriteBooleanValue(XmlFieldFileRepositoryInDistributionList, value.InDistributionList,
                              element) &&
         XmlWriteBooleanValue(XmlFieldFileRepositoryXRay3DSupported, value.XRay3DSupported,
                              element);
}

// Picks the writer by the row's kind. The casts are unchecked, so the kind has to match the row's
// real class. Images share the instance case and go out in the full form; the list form is written
// by XmlWriteInstanceList and XmlWriteInstances. A null row or a kind without a case gives false
// and writes nothing.
bool XmlWriteRow(DataRow* row, IXmlElement* parent)
{
  if (!row)
    return false;
  switch (row->GetKind()) {
  case DataRowKindPatient:
    return XmlWritePatientRow(static_cast<PatientDataRow*>(row), parent);
  case DataRowKindStudy:
    return XmlWriteStudyRow(static_cast<StudyDataRow*>(row), parent);
  case DataRowKindSeries:
    return XmlWriteSeriesRow(static_cast<SeriesDataRow*>(row), parent);
  case DataRowKindEquipment:
    return XmlWriteEquipmentRow(static_cast<EquipmentDataRow*>(row), parent);
  case DataRowKindInstance:
  case DataRowKindImage:
    return XmlWriteInstanceRow(static_cast<InstanceDataRow*>(row), parent, false);
  // Two classes share this kind, so the row type has to decide the cast.
  case DataRowKindDestination:
    if (row->GetRowType() == DataRowTypeDicomServer)
      return XmlWriteDicomServer(static_cast<DicomServerDataRow*>(row)->DicomServer, parent);
    if (row->GetRowType() == DataRowTypeFileRepository)
      return XmlWriteFileRepository(static_cast<FileRepositoryDataRow*>(row)->FileRepository,
                                    parent);
    return false;
  case DataRowKindTransfer:
    return XmlWriteTransferRow(static_cast<TransferDataRow*>(row), parent);
  default:
    return false;
  }
}

// Wraps a single instance in an Instances element, so that an instance transfer has the same shape
// as a series transfer and is read by the same loop. With a null row the empty list stays under
// parent and the result is false.
bool XmlWriteInstanceList(InstanceDataRow* row, IXmlElement* parent)
{
  IXmlElement* list = NewRowElement(parent, XmlElementInstances);
  return list && XmlWriteInstanceRow(row, list, true);
}

// Writes the rows into one Instances element in the order of the collection, which must hold
// instance rows only because the cast is unchecked. An empty collection gives an empty list and
// true; TransferRequestToXml tests for that case itself.
bool XmlWriteInstances(DataCollection<DataRow*>& rows, IXmlElement* parent)
{
  IXmlElement* list = NewRowElement(parent, XmlElementInstances);
  if (!list)
    return false;
  for (DataRow* row : rows.Items())
    if (!XmlWriteInstanceRow(static_cast<InstanceDataRow*>(row), list, true))
      return false;
  return true;
}

// Null arguments are refused before the row is touched. After that ClearAll runs, so a field that
// is missing from the element does not keep its old value. The study, series, equipment, instance
// and transfer readers start the same way.
bool XmlReadPatientRow(IXmlElement* element, PatientDataRow* row)
{
  if (!element || !row)
    return false;
  row->ClearAll();
  return ForEachField(element, XmlElementPatient, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldPatientName:
      return XmlReadPersonNameValue(field, row->PatientsName);
    case XmlFieldPatientID:
      return XmlReadWStringValue(field, row->PatientID);
    case XmlFieldPatientBirthDate:
      return XmlReadDateTimeValue(field, row->PatientsBirthDate);
    case XmlFieldPatientSex:
      return XmlReadCodedValue(field, row->PatientsSex);
    case XmlFieldPatientOtherID:
      // The free index is searched among the IDs read so far: when the third one arrives and 0 and
      // 1 hold values, it gets 2.
      return XmlReadWStringValue(field, row->OtherPatientIDs[FirstFreeIndex(row->OtherPatientIDs)]);
    default:
      return true;
    }
  });
}

// The fields may stand in any order, since each is found by its key and not by its position.
bool XmlReadStudyRow(IXmlElement* element, StudyDataRow* row)
{
  if (!element || !row)
    return false;
  row->ClearAll();
  return ForEachField(element, XmlElementStudy, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldStudyUID:
      return XmlReadStringValue(field, row->StudyInstanceUID);
    case XmlFieldStudyDate:
      return XmlReadDateTimeValue(field, row->StudyDate);
    case XmlFieldStudyID:
      return XmlReadWStringValue(field, row->StudyID);
    case XmlFieldStudyAccessionNumber:
      return XmlReadWStringValue(field, row->AccessionNumber);
    case XmlFieldStudyDescription:
      return XmlReadWStringValue(field, row->StudyDescription);
    default:
      return true;
    }
  });
}

// The "date" field fills SeriesDateTime with the parts its element name stands for, so a plain
// date without a time is read too.
bool XmlReadSeriesRow(IXmlElement* element, SeriesDataRow* row)
{
  if (!element || !row)
    return false;
  row->ClearAll();
  return ForEachField(element, XmlElementSeries, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldSeriesModality:
      return XmlReadCodedValue(field, row->Modality);
    case XmlFieldSeriesUID:
      return XmlReadStringValue(field, row->SeriesInstanceUID);
    case XmlFieldSeriesNumber:
      return XmlReadNumberValue(field, row->SeriesNumber);
    case XmlFieldSeriesDate:
      return XmlReadDateTimeValue(field, row->SeriesDateTime);
    case XmlFieldSeriesDescription:
      return XmlReadWStringValue(field, row->SeriesDescription);
    default:
      return true;
    }
  });
}

// Keys are looked up under Equipment only: a child with the key "name", known for a patient, is
// unknown here and skipped.
bool XmlReadEquipmentRow(IXmlElement* element, EquipmentDataRow* row)
{
  if (!element || !row)
    return false;
  row->ClearAll();
  return ForEachField(element, XmlElementEquipment, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldEquipmentManufacturer:
      return XmlReadWStringValue(field, row->Manufacturer);
    case XmlFieldEquipmentInstitutionName:
      return XmlReadWStringValue(field, row->InstitutionName);
    case XmlFieldEquipmentInstitutionAddress:
      return XmlReadWStringValue(field, row->InstitutionAddress);
    case XmlFieldEquipmentStationName:
      return XmlReadWStringValue(field, row->StationName);
    case XmlFieldEquipmentDepartmentName:
      return XmlReadWStringValue(field, row->InstitutionalDepartmentName);
    case XmlFieldEquipmentModelName:
      return XmlReadWStringValue(field, row->ManufacturersModelName);
    default:
      return true;
    }
  });
}

// Reads both instance forms. The walk is written out here because ForEachField would pass over the
// image group, which has no key.
bool XmlReadInstanceRow(IXmlElement* element, InstanceDataRow* row)
{
  if (!element || !row)
    return false;
  row->ClearAll();
  // The full form has no status attribute; the status then stays as ClearAll left it.
  if (element->HasAttribute(Attr(XmlAttributeStatus), true))
    row->TransferStatus.FromString(AttributeText(element, XmlAttributeStatus));
  for (IXmlElement* child = element->NextChild(nullptr); child; child = element->NextChild(child)) {
    if (IsImageChild(child)) {
      // An image group needs a row that can hold it. For a row of another kind the read fails and
      // does not drop the image data, so an image row has to be created before an element with
      // such a group is read.
      auto* image = row->GetKind() == DataRowKindImage ? dynamic_cast<ImageDataRow*>(row) : nullptr;
      if (!image || !ReadImageGroup(child, image))
        return false;
      continue;
    }
    const XmlFieldId id =
        XmlFieldIdFromName(XmlElementInstance, AttributeText(child, XmlAttributeKey));
    switch (id) {
    case XmlFieldInstanceClass:
      XmlReadCodedValue(child, row->SOPClass);
      break;
    case XmlFieldInstanceUID:
      XmlReadStringValue(child, row->SOPInstanceUID);
      break;
    case XmlFieldInstanceDate:
      XmlReadDateTimeValue(child, row->InstanceCreationDateTime);
      break;
    case XmlFieldInstanceNumber:
      XmlReadNumberValue(child, row->InstanceNumber);
      break;
    case XmlFieldInstanceTransferSyntax:
    case XmlFieldInstanceSyntax:
      XmlReadCodedValue(child, row->FileMetaInformation.TransferSyntaxUID);
      break;
    case XmlFieldInstanceFile:
      XmlReadStringValue(child, row->SourceFile);
      break;
    // The key "status" ends up here as well, since the status is taken from the attribute above.
    default:
      break;
    }
  }
  return true;
}

// Serves a Transfer element written with the whole request as well as one that an update has put
// in its place, as both come from XmlWriteTransferRow.
bool XmlReadTransferRow(IXmlElement* element, TransferDataRow* row)
{
  if (!element || !row)
    return false;
  row->ClearAll();
  return ForEachField(element, XmlElementTransfer, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldTransferGuid:
      return XmlReadStringValue(field, row->Guid);
    case XmlFieldTransferStatus:
      return XmlReadCodedValue(field, row->Status);
    case XmlFieldTransferCode:
      return XmlReadNumberValue(field, row->Code);
    case XmlFieldTransferMessage:
      return XmlReadWStringValue(field, row->Message);
    case XmlFieldTransferSubmissionDate:
      return XmlReadDateTimeValue(field, row->SubmissionDate);
    case XmlFieldTransferLastAttemptDate:
      return XmlReadDateTimeValue(field, row->LastAttemptDate);
    case XmlFieldTransferUserID:
      return XmlReadWStringValue(field, row->UserID);
    case XmlFieldTransferHostName:
      return XmlReadWStringValue(field, row->HostName);
    case XmlFieldTransferDescription:
      return XmlReadWStringValue(field, row->Description);
    case XmlFieldTransferCount:
      return XmlReadNumberValue(field, row->Count);
    case XmlFieldTransferSuccess:
      return XmlReadNumberValue(field, row->Success);
    case XmlFieldTransferWarning:
      return XmlReadNumberValue(field, row->Warning);
    case XmlFieldTransferError:
      return XmlReadNumberValue(field, row->Error);
    default:
      return true;
    }
  });
}

// A null element is refused before Clear, so the value then keeps its contents.
bool XmlReadDicomServer(IXmlElement* element, DicomServerDataType& value)
{
  if (!element)
    return false;
  value.Clear();
  DicomServerDataType& v = value;
  return ForEachField(element, XmlElementDicomServer, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldDicomServerGuid:
      return XmlReadStringValue(field, v.Guid);
    case XmlFieldDicomServerCallingAeTitle:
      return XmlReadStringValue(field, v.CallingAeTitle);
    case XmlFieldDicomServerCalledAeTitle:
      return XmlReadStringValue(field, v.CalledAeTitle);
    case XmlFieldDicomServerUserName:
      return XmlReadWStringValue(field, v.UserName);
    case XmlFieldDicomServerDescription:
      return XmlReadWStringValue(field, v.Description);
    case XmlFieldDicomServerCalledHostName:
      return XmlReadWStringValue(field, v.CalledHostName);
    case XmlFieldDicomServerEnabled:
      return XmlReadBooleanValue(field, v.Enabled);
    case XmlFieldDicomServerVerificationSupported:
      return XmlReadBooleanValue(field, v.VerificationSupported);
    case XmlFieldDicomServerVerificationRequired:
      return XmlReadBooleanValue(field, v.VerificationRequired);
    case XmlFieldDicomServerModalityWorklistSupported:
      return XmlReadBooleanValue(field, v.ModalityWorklistSupported);
    case XmlFieldDicomServerQueryRetrieveSupported:
      return XmlReadBooleanValue(field, v.QueryRetrieveSupported);
    case XmlFieldDicomServerStorageSupported:
      return XmlReadBooleanValue(field, v.StorageSupported);
    case XmlFieldDicomServerInDistributionList:
      return XmlReadBooleanValue(field, v.InDistributionList);
    case XmlFieldDicomServerXRay3DSupported:
      return XmlReadBooleanValue(field, v.XRay3DSupported);
    case XmlFieldDicomServerVerboseTracing:
      return XmlReadBooleanValue(field, v.VerboseTracing);
    case XmlFieldDicomServerDebugTracing:
      return XmlReadBooleanValue(field, v.DebugTracing);
    case XmlFieldDicomServerCalledPortNumber:
      return XmlReadNumberValue(field, v.CalledPortNumber);
    case XmlFieldDicomServerConnectionTimeout:
      return XmlReadNumberValue(field, v.ConnectionTimeout);
    case XmlFieldDicomServerResponseTimeout:
      return XmlReadNumberValue(field, v.ResponseTimeout);
    default:
      return true;
    }
  });
}

// Keys are looked up under FileRepository, so those it shares with a DICOM server get their own
// ids here: "guid" is 33 and not 14, "enabled" 36 and not 17.
bool XmlReadFileRepository(IXmlElement* element, FileRepositoryDataType& value)
{
  if (!element)
    return false;
  value.Clear();
  return ForEachField(element, XmlElementFileRepository, [&](XmlFieldId id, IXmlElement* field) {
    switch (id) {
    case XmlFieldFileRepositoryGuid:
      return XmlReadStringValue(field, value.Guid);
    case XmlFieldFileRepositoryLocation:
      return XmlReadStringValue(field, value.Location);
    case XmlFieldFileRepositoryUserName:
      return XmlReadWStringValue(field, value.UserName);
    case XmlFieldFileRepositoryDescription:
      return XmlReadWStringValue(field, value.Description);
    case XmlFieldFileRepositoryEnabled:
      return XmlReadBooleanValue(field, value.Enabled);
    case XmlFieldFileRepositoryInDistributionList:
      return XmlReadBooleanValue(field, value.InDistributionList);
    case XmlFieldFileRepositoryXRay3DSupported:
      return XmlReadBooleanValue(field, value.XRay3DSupported);
    default:
      return true;
    }
  });
}

// The counterpart of XmlWriteRow. The row's kind selects the reader, not the element's name, so
// the caller has to pair the two: a Study element given to a patient row would be read with the
// patient's keys. A null element is left to the chosen reader, which returns false.
bool XmlReadRow(IXmlElement* element, DataRow* row)
{
  if (!row)
    return false;
  switch (row->GetKind()) {
  case DataRowKindPatient:
    return XmlReadPatientRow(element, static_cast<PatientDataRow*>(row));
  case DataRowKindStudy:
    return XmlReadStudyRow(element, static_cast<StudyDataRow*>(row));
  case DataRowKindSeries:
    return XmlReadSeriesRow(element, static_cast<SeriesDataRow*>(row));
  case DataRowKindEquipment:
    return XmlReadEquipmentRow(element, static_cast<EquipmentDataRow*>(row));
  case DataRowKindInstance:
  case DataRowKindImage:
    return XmlReadInstanceRow(element, static_cast<InstanceDataRow*>(row));
  // Only the value object inside the destination row is cleared and filled; the row's other
  // members are not touched.
  case DataRowKindDestination:
    if (row->GetRowType() == DataRowTypeDicomServer)
      return XmlReadDicomServer(element, static_cast<DicomServerDataRow*>(row)->DicomServer);
    if (row->GetRowType() == DataRowTypeFileRepository)
      return XmlReadFileRepository(element,
                                   static_cast<FileRepositoryDataRow*>(row)->FileRepository);
    return false;
  case DataRowKindTransfer:
    return XmlReadTransferRow(element, static_cast<TransferDataRow*>(row));
  default:
    return false;
  }
}

// Finds the SOP class of an instance element without filling a row, so the class can be known
// before a row is created. The first class field decides. Without one, or for a null element, the
// result is the enum's zero value.
SOPClass::Enum XmlReadInstanceSopClass(IXmlElement* element)
{
  if (!element)
    return SOPClass::Enum{};
  for (IXmlElement* child = element->NextChild(nullptr); child; child = element->NextChild(child)) {
    if (IsImageChild(child))
      continue;
    if (XmlFieldIdFromName(XmlElementInstance, AttributeText(child, XmlAttributeKey)) ==
        XmlFieldInstanceClass)
      return SOPClassFromUID(AttributeText(child, XmlAttributeValue));
  }
  return SOPClass::Enum{};
}

// Creates a row from dataSet for each Instance child and collects it in out. The collection is
// emptied before the arguments are tested, so no old rows stay in it even on failure; a failure at
// the third instance leaves the first two there. With firstOnly a list of five gives one row.
bool XmlReadInstances(IXmlElement* element, CorePatientDataSet* dataSet,
                      DataCollection<DataRow*>& out, bool firstOnly)
{
  out.Clear();
  if (!element || !dataSet)
    return false;
  for (IXmlElement* child = element->NextChild(nullptr); child; child = element->NextChild(child)) {
    // Children with another name are passed over and do not count as the first instance.
    if (XmlElementIdFromName(child->GetName()) != XmlElementInstance)
      continue;
    InstanceDataRow* row = dataSet->NewInstanceRow(static_cast<SOPClass::Enum>(1));
    if (!row || !XmlReadInstanceRow(child, row) || !out.Add(row))
      return false;
    if (firstOnly)
      break;
  }
  return true;
}

// Builds the whole request under root or, with updateOnly, replaces just its transfer element. In
// the full form the related rows are looked up before the first write, so a transfer without
// equipment, for example, leaves root untouched. A failure after that leaves a partial request in
// root, which the caller must not use.
bool TransferRequestToXml(TransferDataRow* transfer, DestinationDataRow* destination,
                          IXmlElement* root, bool updateOnly)
{
  if (!transfer || !root)
    return false;
  if (updateOnly) {
    // XmlWriteTransferRow only appends a child, so the new element is built under a scratch parent
    // and then put in place of the old one by name. The name "dummy" does not reach root.
    SolvexTiXmlElement scratch("dummy");
    bool replaced = false;
    if (XmlWriteRow(transfer, &scratch)) {
      const std::string& name = XmlElementNameText(XmlElementTransfer);
      IXmlElement* written = scratch.FindChild(name);
      replaced = written && root->ReplaceChild(name, written);
    }
    // Has to come after ReplaceChild, because written is a child of scratch and is needed until
    // then. It also runs when writing the row failed.
    scratch.DiscardNode();
    return replaced;
  }
  const bool seriesTransfer = TransferDataRow::IsSeriesTransfer(transfer);
  InstanceDataRow* instance = nullptr;
  SeriesDataRow* series = nullptr;
  if (seriesTransfer) {
    series = TransferDataRow::GetSeries(transfer);
  } else {
    instance = TransferDataRow::GetInstance(transfer);
    if (!instance)
      return false;
    series = SeriesOfInstance(instance);
  }
  if (!series)
    return false;
  // From the series the way leads to the equipment and, through the study, to the patient, who is
  // looked up only if there is a study.
  EquipmentDataRow* equipment = EquipmentOfSeries(series);
  StudyDataRow* study = StudyOfSeries(series);
  PatientDataRow* patient = study ? PatientOfStudy(study) : nullptr;
  if (!equipment || !study || !patient)
    return false;
  if (!XmlWriteRow(transfer, root) || !XmlWriteRow(patient, root) || !XmlWriteRow(study, root) ||
      !XmlWriteRow(series, root) || !XmlWriteRow(equipment, root))
    return false;
  if (seriesTransfer) {
    DataCollection<DataRow*> instances;
    // The count is tested here because XmlWriteInstances would write an empty list for a series
    // without instances and return true.
    if (!InstancesOfSeries(series, instances) || instances.Count() == 0 ||
        !XmlWriteInstances(instances, root))
      return false;
  } else if (!XmlWriteInstanceList(instance, root)) {
    return false;
  }
  // The destination is not tested up front: XmlWriteRow returns false for null, but only after the
  // rest has been written. An update does not look at it at all.
  return XmlWriteRow(destination, root);
}

// Reads a request into new rows from dataSet and the caller's transfer and destination rows, then
// joins them. The elements may come in any order. A missing one is no error here: without a Study
// element the study row reaches AddTransferRequest as it was created.
bool TransferRequestFromXml(IXmlElement* root, TransferDataSet* dataSet, TransferDataRow* transfer,
                            DestinationDataRow* destination, bool firstInstanceOnly)
{
  if (!root || !dataSet || !transfer || !destination)
    return false;
  const auto plain = static_cast<SOPClass::Enum>(1);
  SeriesDataRow* series = dataSet->NewSeriesRow(plain);
  EquipmentDataRow* equipment = dataSet->NewEquipmentRow(plain);
  StudyDataRow* study = dataSet->NewStudyRow();
  PatientDataRow* patient = dataSet->NewPatientRow();
  if (!series || !equipment || !study || !patient)
    return false;
  DataCollection<DataRow*> instances;
  for (IXmlElement* child = root->NextChild(nullptr); child; child = root->NextChild(child)) {
    bool read = true;
    switch (XmlElementIdFromName(child->GetName())) {
    case XmlElementPatient:
      read = XmlReadRow(child, patient);
      break;
    case XmlElementStudy:
      read = XmlReadRow(child, study);
      break;
    case XmlElementSeries:
      read = XmlReadRow(child, series);
      break;
    case XmlElementEquipment:
      read = XmlReadRow(child, equipment);
      break;
    // XmlReadInstances empties the collection first, so with two Instances elements the later one
    // counts.
    case XmlElementInstances:
      read = XmlReadInstances(child, dataSet, instances, firstInstanceOnly);
      break;
    case XmlElementTransfer:
      read = XmlReadRow(child, transfer);
      break;
    // The caller fixes the kind of destination before reading, and an element of the other kind
    // fails the whole read. The kind is tested first, so a mismatch does not clear the destination
    // row.
    case XmlElementDicomServer:
      read = destination->GetDestinationKind() == DestinationKindDicomServer &&
             XmlReadRow(child, destination);
      break;
    case XmlElementFileRepository:
      read = destination->GetDestinationKind() == DestinationKindFileRepository &&
             XmlReadRow(child, destination);
      break;
    default:
      break;
    }
    // Ends at the first failed child. The caller's transfer and destination rows may already have
    // been overwritten by then.
    if (!read)
      return false;
  }
  // Runs only after the children were read without a failure, so a request that breaks off halfway
  // is not joined.
  return dataSet->AddTransferRequest(patient, study, series, equipment, instances, transfer,
                                     destination);
}

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
