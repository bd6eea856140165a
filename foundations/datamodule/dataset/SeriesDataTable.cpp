/*
 * Creates and clones series rows whose C++ class depends on the SOP class. The constructor fills a
 * factory with one creator per known SOP class, and NewRow asks that factory, registers the result
 * with the table and stamps the SOP class on it. CloneRow builds on NewRow and then copies the
 * attributes.
 */
#include "foundations/datamodule/dataset/SeriesDataTable.h"

#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/IoSeriesDataRow.h"
#include "foundations/datamodule/dataset/PresentationStateSeriesDataRow.h"
#include "foundations/datamodule/dataset/RowMembers.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"

#include <new>

namespace VemraDental::DataModule {
namespace {
// Returns the base pointer for every T, so all creators have the same function type and fit one
// factory.
template <typename T>
SeriesDataRow* Create()
{
  return new (std::nothrow) T;
}
} // namespace

SeriesDataTable::SeriesDataTable(const std::string& name) : DataTableInterface(name)
{
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForPresentation, Create<DxSeriesDataRow>);
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForProcessing, Create<DxSeriesDataRow>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation,
                    Create<IoSeriesDataRow>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing,
                    Create<IoSeriesDataRow>);
  factory_.Register(SOPClass::CTImageStorage, Create<CtSeriesDataRow>);
  factory_.Register(SOPClass::ComputedRadiographyImageStorage, Create<CrSeriesDataRow>);
  factory_.Register(SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass,
                    Create<PresentationStateSeriesDataRow>);
  factory_.Register(SOPClass::ColorSoftcopyPresentationStateStorageSOPClass,
                    Create<PresentationStateSeriesDataRow>);
  factory_.Register(SOPClass::XRay3DCraniofacialImageStorage,
                    Create<XRay3DCraniofacialSeriesDataRow>);
}

SeriesDataRow* SeriesDataTable::NewRow(SOPClass::Enum sopClass)
{
  SeriesDataRow* row = factory_.Create(sopClass);
  // A SOP class without a creator still gets a row, of the plain series kind. A creator that ran
  // out of memory returns null as well and takes the same path.
  if (!row)
    row = Create<SeriesDataRow>();
  if (!RegisterNewRow(row))
    return nullptr;
  row->SOPClass.SetValue(sopClass);
  return row;
}

SeriesDataRow* SeriesDataTable::CloneRow(SeriesDataRow* source)
{
  if (!source)
    return nullptr;
  SeriesDataRow* row = NewRow(source->SOPClass.GetValue());
  if (!row)
    return nullptr;
  // The most derived shared class wins. For two IoSeriesDataRow objects the first entry matches;
  // for a CtSeriesDataRow target and an IoSeriesDataRow source only the common series part is
  // copied. SeriesDataRow stands last and fits both rows, so some entry always matches.
  velor::datamodule::CopyRowAs<IoSeriesDataRow, DxSeriesDataRow, CtSeriesDataRow, CrSeriesDataRow,
                               XRay3DCraniofacialSeriesDataRow, PresentationStateSeriesDataRow,
                               SeriesDataRow>(row, source);
  return row;
}
} // namespace VemraDental::DataModule
