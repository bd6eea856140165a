// The X-Ray 3D Frame Type functional group. The reconstruction index does not count
// for IsNull.
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageType.h"

namespace VemraDental::DataModule {

// Describes the kind of a frame through coded values and a reconstruction index, plus a flag that
// tells whether the group itself is present. The flag is separate from the content: Clear, IsNull
// and assignment leave it out, so code that copies or empties a group sets it on its own with
// SetGroupPresent.
class XRay3DFrameTypeDataType
{
public:
  XRay3DFrameTypeDataType() = default;
  // The new object's group flag starts false even when the source's is true, since assignment does
  // not carry it over.
  XRay3DFrameTypeDataType(const XRay3DFrameTypeDataType& other) { *this = other; }
  // The group present flag stays this group's own.
  XRay3DFrameTypeDataType& operator=(const XRay3DFrameTypeDataType& other)
  {
    // Without this test, assigning a group to itself would clear the values before they are read.
    if (this == &other)
      return *this;
    Clear();
    FrameType = other.FrameType;
    PixelPresentation = other.PixelPresentation;
    VolumetricProperties = other.VolumetricProperties;
    VolumeBasedCalculationTechnique = other.VolumeBasedCalculationTechnique;
    ReconstructionIndex = other.ReconstructionIndex;
    return *this;
  }
  virtual ~XRay3DFrameTypeDataType() { Clear(); }

  void Clear()
  {
    FrameType.Clear();
    PixelPresentation.Clear();
    VolumetricProperties.Clear();
    VolumeBasedCalculationTechnique.Clear();
    ReconstructionIndex.Clear();
  }
  bool IsNull() const
  {
    return FrameType.IsNull() && PixelPresentation.IsNull() && VolumetricProperties.IsNull() &&
           VolumeBasedCalculationTechnique.IsNull();
  }
  bool IsGroupPresent() const { return groupPresent_; }
  void SetGroupPresent(bool b) { groupPresent_ = b; }

  MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>
      FrameType;
  // Fully qualified because the member takes the name of its vocabulary within the class.
  CodedStringDataType<::VemraDental::DataModule::PixelPresentation::Enum> PixelPresentation;
  CodedStringDataType<::VemraDental::DataModule::VolumetricProperties::Enum> VolumetricProperties;
  CodedStringDataType<::VemraDental::DataModule::VolumeBasedCalculationTechnique::Enum>
      VolumeBasedCalculationTechnique;
  NumberDataType<int> ReconstructionIndex;

private:
  bool groupPresent_ = false;
};

} // namespace VemraDental::DataModule
