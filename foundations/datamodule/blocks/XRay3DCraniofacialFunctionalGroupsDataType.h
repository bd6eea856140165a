// The functional groups of a 3-D craniofacial image: one set shared by all frames, and one set
// per frame. Each group is a sequence of one item.
#pragma once

#include "foundations/datamodule/blocks/FrameAnatomyDataType.h"
#include "foundations/datamodule/blocks/FrameContentDataType.h"
#include "foundations/datamodule/blocks/FrameVOILUTDataType.h"
#include "foundations/datamodule/blocks/PixelMeasuresDataType.h"
#include "foundations/datamodule/blocks/PlaneOrientationDataType.h"
#include "foundations/datamodule/blocks/PlanePositionDataType.h"
#include "foundations/datamodule/blocks/RescaleDataType.h"
#include "foundations/datamodule/blocks/XRay3DFrameTypeDataType.h"
#include "foundations/datamodule/values/FixedSizeMultiDataType.h"

namespace VemraDental::DataModule {

class XRay3DCraniofacialFunctionalGroupsDataType
{
public:
  XRay3DCraniofacialFunctionalGroupsDataType() = default;
  XRay3DCraniofacialFunctionalGroupsDataType(
      const XRay3DCraniofacialFunctionalGroupsDataType& other)
  {
    *this = other;
  }
  XRay3DCraniofacialFunctionalGroupsDataType&
  operator=(const XRay3DCraniofacialFunctionalGroupsDataType& other);
  virtual ~XRay3DCraniofacialFunctionalGroupsDataType() = default;

  bool IsShared() const { return shared_; }
  void SetShared(bool b) { shared_ = b; }
  bool IsPresent() const { return present_; }
  void SetPresent(bool b) { present_ = b; }

  // The items of every group; the flags stay.
  void Clear();
  // The frame content counts only for a per-frame set.
  bool IsNull() const;
  std::string ToDescription() const { return std::string(); }

  SingleSequenceItemDataType<PixelMeasuresDataType> PixelMeasures;
  SingleSequenceItemDataType<FrameContentDataType> FrameContent;
  SingleSequenceItemDataType<PlanePositionDataType> PlanePosition;
  SingleSequenceItemDataType<PlaneOrientationDataType> PlaneOrientation;
  SingleSequenceItemDataType<FrameAnatomyDataType> FrameAnatomy;
  SingleSequenceItemDataType<RescaleDataType> PixelValueTransformation;
  SingleSequenceItemDataType<FrameVOILUTDataType> FrameVOILUT;
  SingleSequenceItemDataType<XRay3DFrameTypeDataType> XRay3DFrameType;

private:
  bool present_ = false;
  bool shared_ = false;
};

} // namespace VemraDental::DataModule
