// Instance row of an image: General Image and Image Pixel attributes.
#pragma once

#include "foundations/datamodule/blocks/ImagePixelDataType.h"
#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/blocks/InstanceReferenceDataType.h"
#include "foundations/datamodule/blocks/PatientOrientationSetDataType.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/vocabularies/DentalEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/datamodule/vocabularies/ImageType.h"

namespace VemraDental::DataModule {
// Middle layer of the row hierarchy: it adds what images have in common to InstanceDataRow.
// InstanceDataTable also creates it directly, as the fallback for an image SOP class without a row
// class of its own.
class ImageDataRow : public InstanceDataRow
{
public:
  ImageDataRow();
  ~ImageDataRow() override;

  // With false, only the attributes declared here are emptied and the instance attributes stay.
  void Clear(bool includeBases) override;
  ImageDataRow& operator=(const ImageDataRow& other);

  // Keyed by DirectionAxes, so a value is found by its axis and not by a bare position.
  MultiCodedStringDataType<PatientOrientationSetDataType, DirectionAxes::Enum> PatientOrientation;
  DateTimeDataType ContentDateTime;
  // The member has the same name as the ImageType scope. ImageType::Enum still resolves, because
  // name lookup before :: ignores data members.
  MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>
      ImageType;
  NumberDataType<int> AcquisitionNumber;
  DateTimeDataType AcquisitionDateTime;
  CoreMultiDataType<InstanceReferenceDataType, unsigned> SourceImageSequence;
  NumberDataType<int> ImagesInAcquisition;
  WStringDataType ImageComments;
  // These initialisers run before the constructor body, which then assigns LossyImageCompression
  // once more.
  BooleanDataType QualityControlImage{0};
  BooleanDataType BurnedInAnnotation{0};
  BooleanDataType LossyImageCompression{0};
  // Shares its unsigned index with LossyImageCompressionMethod: in DICOM the ratio at one position
  // belongs to the method at the same position.
  MultiCodedStringDataType<NumberDataType<double>, unsigned> LossyImageCompressionRatio;
  MultiCodedStringDataType<CodedStringDataType<LossyCompressionMethod::Enum>, unsigned>
      LossyImageCompressionMethod;
  ImagePixelDataType IconImage;
  CodedStringDataType<PresentationLUTShape::Enum> PresentationLUTShape;
  NumberDataType<int> NumberOfFrames;
  ImagePixelDataType ImagePixel;
  WStringDataType Solvex_PrivateCreatorID;

private:
  void ClearOwn();
  void AssignOwn(const ImageDataRow& other);
};
} // namespace VemraDental::DataModule
