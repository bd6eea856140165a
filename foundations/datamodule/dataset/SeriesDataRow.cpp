#include "foundations/datamodule/dataset/SeriesDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
SeriesDataRow::SeriesDataRow()
{
  SeriesInstanceUID.Generate(UIDKind::Series, "");
  rowType_ = DataRowTypeSeries;
}

SeriesDataRow::~SeriesDataRow()
{
  ClearOwn();
}

void SeriesDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(Modality, SeriesInstanceUID, SeriesNumber, Laterality,
                                  SeriesDateTime, PerformingPhysiciansName, ProtocolName,
                                  SeriesDescription, OperatorsName, BodyPartExamined,
                                  PatientPosition);
}

void SeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PatientDataSetDataRow::Clear(true);
}

void SeriesDataRow::AssignOwn(const SeriesDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(Modality, other.Modality);
  AssignMember(SeriesInstanceUID, other.SeriesInstanceUID);
  AssignMember(SeriesNumber, other.SeriesNumber);
  AssignMember(Laterality, other.Laterality);
  AssignMember(SeriesDateTime, other.SeriesDateTime);
  AssignMember(PerformingPhysiciansName, other.PerformingPhysiciansName);
  AssignMember(ProtocolName, other.ProtocolName);
  AssignMember(SeriesDescription, other.SeriesDescription);
  AssignMember(OperatorsName, other.OperatorsName);
  AssignMember(BodyPartExamined, other.BodyPartExamined);
  AssignMember(PatientPosition, other.PatientPosition);
}

SeriesDataRow& SeriesDataRow::operator=(const SeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
