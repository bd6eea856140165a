#include "foundations/datamodule/dataset/IoImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
IoImageDataRow::IoImageDataRow()
{
  rowType_ = DataRowTypeIoImage;
}

IoImageDataRow::~IoImageDataRow()
{
  ClearOwn();
}

void IoImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(PrimaryAnatomicStructureSequence, Solvex_ZepEasyPosInformation);
}

void IoImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    DxImageDataRow::Clear(true);
}

void IoImageDataRow::AssignOwn(const IoImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(PrimaryAnatomicStructureSequence, other.PrimaryAnatomicStructureSequence);
  AssignMember(Solvex_ZepEasyPosInformation, other.Solvex_ZepEasyPosInformation);
}

IoImageDataRow& IoImageDataRow::operator=(const IoImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  DxImageDataRow::operator=(other);
  AssignOwn(other);
  return *this;
}
} // namespace VemraDental::DataModule
