#include "foundations/datamodule/dataset/VlImageDataRow.h"

#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
VlImageDataRow::VlImageDataRow()
{
  rowType_ = DataRowTypeVlImage;
}

VlImageDataRow::~VlImageDataRow()
{
  ClearOwn();
}

void VlImageDataRow::ClearOwn()
{
  velor::datamodule::ClearMembers(AnatomicRegionSequence, PrimaryAnatomicStructureSequence);
}

void VlImageDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    ImageDataRow::Clear(true);
}

void VlImageDataRow::AssignOwn(const VlImageDataRow& other)
{
  using velor::datamodule::AssignMember;
  AssignMember(AnatomicRegionSequence, other.AnatomicRegionSequence);
  AssignMember(PrimaryAnatomicStructureSequence, other.PrimaryAnatomicStructureSequence);
}

VlImageDataRow& VlImageDataRow::operator=(const VlImageDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  ImageDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
