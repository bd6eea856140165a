/*
 * Copies, empties and tests a set of eight single-item groups and its two flags. Assignment copies
 * the flags and then group by group; Clear leaves the flags alone, and IsNull needs the shared
 * flag to decide whether frame content matters.
 */
#include "foundations/datamodule/blocks/XRay3DCraniofacialFunctionalGroupsDataType.h"

namespace VemraDental::DataModule {
namespace {

// Item and presence are copied separately, with presence last, so the target ends with the
// source's state whatever writing the item did to it.
template <typename T>
void AssignSequence(SingleSequenceItemDataType<T>& target,
                    const SingleSequenceItemDataType<T>& source)
{
  target.GetItem() = source.GetItem();
  target.SetPresent(source.IsPresent());
}

} // namespace

XRay3DCraniofacialFunctionalGroupsDataType& XRay3DCraniofacialFunctionalGroupsDataType::operator=(
    const XRay3DCraniofacialFunctionalGroupsDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  present_ = other.present_;
  shared_ = other.shared_;
  AssignSequence(PixelMeasures, other.PixelMeasures);
  AssignSequence(FrameContent, other.FrameContent);
  AssignSequence(PlanePosition, other.PlanePosition);
  AssignSequence(PlaneOrientation, other.PlaneOrientation);
  AssignSequence(FrameAnatomy, other.FrameAnatomy);
  AssignSequence(PixelValueTransformation, other.PixelValueTransformation);
  AssignSequence(FrameVOILUT, other.FrameVOILUT);
  AssignSequence(XRay3DFrameType, other.XRay3DFrameType);
  return *this;
}

void XRay3DCraniofacialFunctionalGroupsDataType::Clear()
{
  PixelMeasures.Clear();
  FrameContent.Clear();
  PlanePosition.Clear();
  PlaneOrientation.Clear();
  FrameAnatomy.Clear();
  PixelValueTransformation.Clear();
  FrameVOILUT.Clear();
  XRay3DFrameType.Clear();
}

bool XRay3DCraniofacialFunctionalGroupsDataType::IsNull() const
{
  if (!PixelMeasures.IsNull() || !PlanePosition.IsNull() || !PlaneOrientation.IsNull() ||
      !FrameAnatomy.IsNull() || !FrameVOILUT.IsNull() || !PixelValueTransformation.IsNull() ||
      !XRay3DFrameType.IsNull())
    return false;
  // With only FrameContent filled, a shared set is null and a per-frame set is not.
  return shared_ || FrameContent.IsNull();
}

} // namespace VemraDental::DataModule
