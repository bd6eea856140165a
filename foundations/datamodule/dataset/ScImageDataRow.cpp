#include "foundations/datamodule/dataset/ScImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
ScImageDataRow::ScImageDataRow()
{
  rowType_ = DataRowTypeScImage;
}

ScImageDataRow::~ScImageDataRow()
{
  ClearOwn();
}

void ScImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(DateTimeOfSecondaryCapture);
}

void ScImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void ScImageDataRow::AssignOwn(const ScImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(DateTimeOfSecondaryCapture, other.DateTimeOfSecondaryCapture);
}

ScImageDataRow& ScImageDataRow::operator=(const ScImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
