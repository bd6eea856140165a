/*
 * Turns a SOP class into a row object of the fitting C++ class. The constructor fills the factory
 * with one creation function per SOP class, NewRow asks it and falls back to a general row when it
 * gets null, and CloneRow uses NewRow to get a matching empty row before copying the content. A
 * new storage class needs an entry in the factory and, to be cloned in full, one in the CopyRowAs
 * list.
 */
#include "foundations/datamodule/dataset/InstanceDataTable.h"

#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/SolvexReportDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"

#include <new>

namespace VemraDental::DataModule {
namespace {
template <typename T>
InstanceDataRow* Create()
{
  // Gives null instead of throwing when memory runs out, so callers have to test the result. T
  // must derive from InstanceDataRow.
  return new (std::nothrow) T;
}

// Colour presentation states have no row class of their own: the plain instance row takes them.
InstanceDataRow* CreateNothing()
{
  return nullptr;
}
} // namespace

InstanceDataTable::InstanceDataTable(const std::string& name) : DataTableInterface(name)
{
  // The presentation and processing variants share a row class; the SOPClass value set in NewRow
  // keeps them apart.
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForPresentation, Create<DxImageDataRow>);
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForProcessing, Create<DxImageDataRow>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation,
                    Create<IoImageDataRow>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing,
                    Create<IoImageDataRow>);
  factory_.Register(SOPClass::SecondaryCaptureImageStorage, Create<ScImageDataRow>);
  factory_.Register(SOPClass::VLEndoscopicImageStorage, Create<VlImageDataRow>);
  factory_.Register(SOPClass::VLPhotographicImageStorage, Create<VlImageDataRow>);
  factory_.Register(SOPClass::CTImageStorage, Create<CtImageDataRow>);
  factory_.Register(SOPClass::ComputedRadiographyImageStorage, Create<CrImageDataRow>);
  factory_.Register(SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass,
                    Create<GrayscalePresentationStateDataRow>);
  // The null result sends NewRow to its fallback, where IsNonImageSOPClass chooses between the
  // plain instance row and the image row.
  factory_.Register(SOPClass::ColorSoftcopyPresentationStateStorageSOPClass, CreateNothing);
  factory_.Register(SOPClass::XRay3DCraniofacialImageStorage,
                    Create<XRay3DCraniofacialImageDataRow>);
  factory_.Register(SOPClass::SolvexReportSOPClass, Create<SolvexReportDataRow>);
}

InstanceDataRow* InstanceDataTable::NewRow(SOPClass::Enum sopClass)
{
  InstanceDataRow* row = factory_.Create(sopClass);
  // Null may come from CreateNothing or from a failed allocation. The fallback keeps the instance
  // or image attributes available even without a special class.
  if (!row)
    row = IsNonImageSOPClass(sopClass) ? Create<InstanceDataRow>() : Create<ImageDataRow>();
  if (!RegisterNewRow(row))
    return nullptr;
  // Set after registration succeeded, and needed for fallback rows above all: their C++ class does
  // not tell which SOP class they stand for.
  row->SOPClass.SetValue(sopClass);
  return row;
}

InstanceDataRow* InstanceDataTable::CloneRow(InstanceDataRow* source)
{
  if (!source)
    return nullptr;
  // Going by the SOP class gives the copy the same row class that NewRow would choose for the
  // source.
  InstanceDataRow* row = NewRow(source->SOPClass.GetValue());
  if (!row)
    return nullptr;
  // The row assignment operators are not virtual, so the concrete type has to be named to copy
  // everything. Derived classes stand ahead of their bases, as IoImageDataRow before
  // DxImageDataRow, with InstanceDataRow last; keep this order when adding a type.
  velor::datamodule::CopyRowAs<IoImageDataRow, DxImageDataRow, CtImageDataRow, ScImageDataRow,
                               VlImageDataRow, CrImageDataRow, XRay3DCraniofacialImageDataRow,
                               GrayscalePresentationStateDataRow, PresentationStateDataRow,
                               SolvexReportDataRow, ReportDataRow, ImageDataRow, InstanceDataRow>(
      row, source);
  return row;
}
} // namespace VemraDental::DataModule
