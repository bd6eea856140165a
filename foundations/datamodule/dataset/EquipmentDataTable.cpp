/*
 * Makes equipment rows whose class depends on the SOP class, through a factory filled in the
 * constructor. NewRow creates and registers a row, and CloneRow builds on it to copy an existing
 * one. The table owns the result, but the row is not among its added rows until AddRow is called.
 */
#include "foundations/datamodule/dataset/EquipmentDataTable.h"

#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"

#include <new>

namespace VemraDental::DataModule {
namespace {
template <typename T>
EquipmentDataRow* Create()
{
  // Gives null when memory runs out, which NewRow passes on to its caller.
  return new (std::nothrow) T;
}
} // namespace

EquipmentDataTable::EquipmentDataTable(const std::string& name) : DataTableInterface(name)
{
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForPresentation, Create<DxEquipmentDataRow>);
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForProcessing, Create<DxEquipmentDataRow>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation,
                    Create<DxEquipmentDataRow>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing,
                    Create<DxEquipmentDataRow>);
  factory_.Register(SOPClass::SecondaryCaptureImageStorage, Create<ScEquipmentDataRow>);
}

EquipmentDataRow* EquipmentDataTable::NewRow(SOPClass::Enum sopClass)
{
  EquipmentDataRow* row = factory_.Create(sopClass);
  // Reached for a SOP class that has no creator, and also when the creator gave null.
  if (!row)
    row = Create<EquipmentDataRow>();
  if (!RegisterNewRow(row))
    return nullptr;
  row->SOPClass.SetValue(sopClass);
  return row;
}

EquipmentDataRow* EquipmentDataTable::CloneRow(EquipmentDataRow* source)
{
  if (!source)
    return nullptr;
  // The same SOP class leads the factory to the same row class as NewRow chose for the source.
  EquipmentDataRow* row = NewRow(source->SOPClass.GetValue());
  if (!row)
    return nullptr;
  // Assignment is not virtual, so the copy has to be made as the concrete class; through
  // EquipmentDataRow alone the detector fields would be left out.
  velor::datamodule::CopyRowAs<DxEquipmentDataRow, ScEquipmentDataRow, EquipmentDataRow>(row,
                                                                                         source);
  return row;
}
} // namespace VemraDental::DataModule
