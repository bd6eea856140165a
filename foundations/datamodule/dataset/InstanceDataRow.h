// A row of the Instances table: SOP common attributes, file meta information and bookkeeping.
#pragma once

#include "foundations/datamodule/blocks/DicomFileMetaInformationDataType.h"
#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"
#include "foundations/datamodule/vocabularies/TransferStatus.h"

namespace VemraDental::DataModule {
// Common base of the rows that InstanceDataTable creates, and usable as a row itself for SOP
// classes that are not images and have no class of their own.
class InstanceDataRow : public PatientDataSetDataRow
{
public:
  InstanceDataRow();
  ~InstanceDataRow() override;

  void Clear(bool includeBases) override;
  // Not virtual, so through an InstanceDataRow reference it copies the instance attributes alone;
  // CloneRow goes through CopyRowAs with the concrete types for that reason.
  InstanceDataRow& operator=(const InstanceDataRow& other);

  // NewRow sets this after creating the row, and CloneRow reads it to pick the class of the copy.
  CodedStringDataType<SOPClass::Enum> SOPClass;
  UIDDataType SOPInstanceUID;
  MultiCharSetDataType SpecificCharacterSet;
  DateTimeDataType InstanceCreationDateTime;
  NumberDataType<int> InstanceNumber;
  StringDataType SourceFile;
  DicomFileMetaInformationDataType FileMetaInformation;
  StringDataType AuxiliaryText;
  CodedStringDataType<TransferStatus::Enum> TransferStatus;
  NumberDataType<int> AuxiliaryNumber;
  WStringDataType AuxiliaryWideText;

private:
  // Each class in the hierarchy has its own private ClearOwn and AssignOwn, which lets Clear and
  // operator= work level by level.
  void ClearOwn();
  void AssignOwn(const InstanceDataRow& other);
};
} // namespace VemraDental::DataModule
