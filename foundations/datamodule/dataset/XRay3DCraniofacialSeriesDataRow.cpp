/*
 * Presets modality and row type for 3-D craniofacial series and clears and copies their
 * frame-of-reference attributes through a macro table before SeriesDataRow deals with the general
 * ones.
 */
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"

#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
XRay3DCraniofacialSeriesDataRow::XRay3DCraniofacialSeriesDataRow()
{
  // Modality::DX names the vocabulary and not the member, since lookup before :: skips data
  // members.
  Modality.SetValue(Modality::DX);
  rowType_ = DataRowTypeXRay3DCraniofacialSeries;
}

XRay3DCraniofacialSeriesDataRow::~XRay3DCraniofacialSeriesDataRow()
{
  ClearOwn();
}

void XRay3DCraniofacialSeriesDataRow::ClearOwn()
{
  VELOR_XRAY3D_SERIES_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void XRay3DCraniofacialSeriesDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    SeriesDataRow::Clear(true);
}

void XRay3DCraniofacialSeriesDataRow::AssignOwn(const XRay3DCraniofacialSeriesDataRow& other)
{
  // A UID entry in this table goes through the MergeFrom overload of AssignMember, while other
  // types are simply assigned.
  VELOR_XRAY3D_SERIES_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

XRay3DCraniofacialSeriesDataRow&
XRay3DCraniofacialSeriesDataRow::operator=(const XRay3DCraniofacialSeriesDataRow& other)
{
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  SeriesDataRow::operator=(other);
  return *this;
}
} // namespace VemraDental::DataModule
