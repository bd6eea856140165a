#pragma once

#include <cstdint>
#include <string>

#include "foundations/dataadapters/xml/IXmlElement.h"
#include "foundations/dataadapters/xml/XmlFieldId.h"
#include "foundations/datamodule/blocks/FileRepositoryDataType.h"
#include "foundations/datamodule/dataset/CorePatientDataSet.h"
#include "foundations/datamodule/services/TransferDataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/DicomServerDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"

namespace VemraDental::DataModule {
class DestinationDataRow;
class TransferDataSet;
} // namespace VemraDental::DataModule

// The rows of the data model as XML row elements and back: one empty field element per non-null
// value, named after its value kind, with the field key and the value as attributes.
namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

// Field writers: false only when an element cannot be created.
bool XmlWriteField(int32_t fieldElementId, int32_t fieldId, const std::string& value,
                   IXmlElement* parent, const std::string& meaning);
bool XmlWriteDateTimeField(int32_t fieldElementId, int32_t fieldId, const DateTimeDataType& value,
                           IXmlElement* parent, const std::string& meaning);
bool XmlWritePersonNameField(int32_t fieldId, const PersonNameDataType& value, IXmlElement* parent,
                             const std::string& meaning);

// Value writers: a null value writes nothing and answers true.
bool XmlWriteWStringValue(int32_t fieldId, const WStringDataType& value, IXmlElement* parent);
bool XmlWriteStringValue(int32_t fieldId, const StringDataType& value, IXmlElement* parent);
bool XmlWriteNumberValue(int32_t fieldId, const NumberDataType<int>& value, IXmlElement* parent);
bool XmlWriteBooleanValue(int32_t fieldId, const BooleanDataType& value, IXmlElement* parent);
bool XmlWriteDateTimeValue(int32_t fieldElementId, int32_t fieldId, const DateTimeDataType& value,
                           IXmlElement* parent);
bool XmlWritePersonNameValue(int32_t fieldId, const PersonNameDataType& value, IXmlElement* parent);
template <typename V>
bool XmlWriteCodedValue(int32_t fieldId, const V& value, IXmlElement* parent)
{
  return value.IsNull() || XmlWriteField(XmlElementString, fieldId, value.ToString(), parent, "");
}
template <typename V>
bool XmlWriteCodedValueWithMeaning(int32_t fieldId, const V& value, IXmlElement* parent,
                                   const std::string& meaning)
{
  return value.IsNull() ||
         XmlWriteField(XmlElementString, fieldId, value.ToString(), parent, meaning);
}

// Field readers: each clears the value first and answers true.
bool XmlReadWStringValue(IXmlElement* field, WStringDataType& value);
bool XmlReadStringValue(IXmlElement* field, StringDataType& value);
bool XmlReadNumberValue(IXmlElement* field, NumberDataType<int>& value);
bool XmlReadBooleanValue(IXmlElement* field, BooleanDataType& value);
bool XmlReadDateTimeValue(IXmlElement* field, DateTimeDataType& value);
bool XmlReadPersonNameValue(IXmlElement* field, PersonNameDataType& value);
template <typename V>
bool XmlReadCodedValue(IXmlElement* field, V& value)
{
  std::string text;
  value.Clear();
  field->GetAttribute(XmlAttributeNameText(XmlAttributeValue), text);
  value.FromString(text);
  return true;
}

// Row writers: the row element is created and linked under parent, then its fields.
bool XmlWritePatientRow(PatientDataRow* row, IXmlElement* parent);
bool XmlWriteStudyRow(StudyDataRow* row, IXmlElement* parent);
bool XmlWriteSeriesRow(SeriesDataRow* row, IXmlElement* parent);
bool XmlWriteEquipmentRow(EquipmentDataRow* row, IXmlElement* parent);
bool XmlWriteInstanceRow(InstanceDataRow* row, IXmlElement* parent, bool listForm);
bool XmlWriteTransferRow(TransferDataRow* row, IXmlElement* parent);
bool XmlWriteDicomServer(const DicomServerDataType& value, IXmlElement* parent);
bool XmlWriteFileRepository(const FileRepositoryDataType& value, IXmlElement* parent);
bool XmlWriteRow(DataRow* row, IXmlElement* parent);
bool XmlWriteInstanceList(InstanceDataRow* row, IXmlElement* parent);
bool XmlWriteInstances(DataCollection<DataRow*>& rows, IXmlElement* parent);

// Row readers: the row is cleared, then every child with a known key is read.
bool XmlReadPatientRow(IXmlElement* element, PatientDataRow* row);
bool XmlReadStudyRow(IXmlElement* element, StudyDataRow* row);
bool XmlReadSeriesRow(IXmlElement* element, SeriesDataRow* row);
bool XmlReadEquipmentRow(IXmlElement* element, EquipmentDataRow* row);
bool XmlReadInstanceRow(IXmlElement* element, InstanceDataRow* row);
bool XmlReadTransferRow(IXmlElement* element, TransferDataRow* row);
bool XmlReadDicomServer(IXmlElement* element, DicomServerDataType& value);
bool XmlReadFileRepository(IXmlElement* element, FileRepositoryDataType& value);
bool XmlReadRow(IXmlElement* element, DataRow* row);
SOPClass::Enum XmlReadInstanceSopClass(IXmlElement* element);
bool XmlReadInstances(IXmlElement* element, CorePatientDataSet* dataSet,
                      DataCollection<DataRow*>& out, bool firstOnly);

// A whole transfer request under the root of a request document, and back.
bool TransferRequestToXml(TransferDataRow* transfer, DestinationDataRow* destination,
                          IXmlElement* root, bool updateOnly);
bool TransferRequestFromXml(IXmlElement* root, TransferDataSet* dataSet, TransferDataRow* transfer,
                            DestinationDataRow* destination, bool firstInstanceOnly);

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
