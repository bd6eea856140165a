// Instance row of a visible-light (endoscopic or photographic) image.
#pragma once

#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/values/CoreMultiCodedStringDataType.h"

namespace VemraDental::DataModule {
class VlImageDataRow : public ImageDataRow
{
public:
  VlImageDataRow();
  ~VlImageDataRow() override;

  void Clear(bool includeBases) override;
  VlImageDataRow& operator=(const VlImageDataRow& other);

  // One region for the whole image, coded from the AnatomicRegion vocabulary.
  AnatomicElementDataType<AnatomicRegion> AnatomicRegionSequence;
  // A list, because one picture can show several teeth; each entry is coded from the ToothNumber
  // vocabulary. Like the region, it is cleared and copied only through
  // VELOR_VL_IMAGE_ROW_ATTRIBUTES.
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber>, unsigned>
      PrimaryAnatomicStructureSequence;

private:
  void ClearOwn();
  void AssignOwn(const VlImageDataRow& other);
};
} // namespace VemraDental::DataModule
