// A row of the Series table: the General Series attributes; the kinds add their modality's.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/dataset/PersonNameList.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/Modality.h"
#include "foundations/datamodule/vocabularies/SOPClass.h"

namespace VemraDental::DataModule {
// Derived series rows constrain the order of work: their constructors run after this one and
// overwrite the row type, and their assignment handles its own members before calling this class's
// operator.
class SeriesDataRow : public PatientDataSetDataRow
{
public:
  SeriesDataRow();
  ~SeriesDataRow() override;

  void Clear(bool includeBases) override;
  SeriesDataRow& operator=(const SeriesDataRow& other);

  // Member and vocabulary share a name. Modality::Enum still resolves, because a name before :: is
  // looked up only among namespaces and types, so the member does not get in the way.
  CodedStringDataType<Modality::Enum> Modality;
  UIDDataType SeriesInstanceUID;
  NumberDataType<int> SeriesNumber;
  CodedStringDataType<Laterality::Enum> Laterality;
  DateTimeDataType SeriesDateTime;
  CoreMultiDataType<PersonNameDataType, unsigned> PerformingPhysiciansName;
  WStringDataType ProtocolName;
  WStringDataType SeriesDescription;
  CoreMultiDataType<PersonNameDataType, unsigned> OperatorsName;
  CodedStringDataType<BodyPart::Enum> BodyPartExamined;
  CodedStringDataType<PatientPosition::Enum> PatientPosition;
  // SeriesDataTable::NewRow fills this after construction, and CloneRow reads it to choose the
  // class of the copy, so a changed value changes which row class a clone gets.
  CodedStringDataType<SOPClass::Enum> SOPClass;

private:
  void ClearOwn();
  void AssignOwn(const SeriesDataRow& other);
};
} // namespace VemraDental::DataModule
