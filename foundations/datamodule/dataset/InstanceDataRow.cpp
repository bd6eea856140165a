#include "foundations/datamodule/dataset/InstanceDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
InstanceDataRow::InstanceDataRow()
{
  SOPInstanceUID.Generate(UIDKind::Instance, "");
  rowType_ = DataRowTypeInstance;
}

InstanceDataRow::~InstanceDataRow()
{
  ClearOwn();
}

void InstanceDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(SOPClass, SOPInstanceUID, SpecificCharacterSet,
                                  InstanceCreationDateTime, InstanceNumber, SourceFile,
                                  FileMetaInformation, AuxiliaryText, TransferStatus,
                                  AuxiliaryNumber, AuxiliaryWideText);
}

void InstanceDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void InstanceDataRow::AssignOwn(const InstanceDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(SOPClass, other.SOPClass);
  AssignMember(SOPInstanceUID, other.SOPInstanceUID);
  AssignMember(SpecificCharacterSet, other.SpecificCharacterSet);
  AssignMember(InstanceCreationDateTime, other.InstanceCreationDateTime);
  AssignMember(InstanceNumber, other.InstanceNumber);
  AssignMember(SourceFile, other.SourceFile);
  AssignMember(FileMetaInformation, other.FileMetaInformation);
  AssignMember(AuxiliaryText, other.AuxiliaryText);
  AssignMember(TransferStatus, other.TransferStatus);
  AssignMember(AuxiliaryNumber, other.AuxiliaryNumber);
  AssignMember(AuxiliaryWideText, other.AuxiliaryWideText);
}

InstanceDataRow& InstanceDataRow::operator=(const InstanceDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
