/*
 * Copies, clears and tests the acquisition record. Assignment and Clear work through one attribute
 * list, VELOR_XRAY3D_ACQUISITION_ATTRIBUTES, which applies the macro it is given to the members it
 * names.
 */
#include "foundations/datamodule/blocks/XRay3DCraniofacialAcquisitionDataType.h"

#include "foundations/datamodule/blocks/BlockAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {

XRay3DCraniofacialAcquisitionDataType&
XRay3DCraniofacialAcquisitionDataType::operator=(const XRay3DCraniofacialAcquisitionDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  VELOR_XRAY3D_ACQUISITION_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
  return *this;
}

void XRay3DCraniofacialAcquisitionDataType::Clear()
{
  VELOR_XRAY3D_ACQUISITION_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

bool XRay3DCraniofacialAcquisitionDataType::IsNull() const
{
  // One filled member here is enough for a non-null record, while a record with only DetectorID
  // set still counts as null.
  return KVP.IsNull() && ExposureTimeInMs.IsNull() && XRayTubeCurrentInMA.IsNull() &&
         ImageAreaDoseProduct.IsNull() && StartAcquisitionDateTime.IsNull() &&
         AcquisitionNumber.IsNull() && Solvex_ProgramNumber.IsNull() && Solvex_ProgramUID.IsNull();
}

} // namespace VemraDental::DataModule
