// Instance row of an intra-oral X-ray image.
#pragma once

#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/ZepEasyPosInformation.h"
#include "foundations/datamodule/values/CoreMultiCodedStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

namespace VemraDental::DataModule {
// Extends the digital X-ray row, so code written for DxImageDataRow accepts it as well. In type
// lists that try one class after another it belongs ahead of DxImageDataRow.
class IoImageDataRow : public DxImageDataRow
{
public:
  IoImageDataRow();
  ~IoImageDataRow() override;

  void Clear(bool includeBases) override;
  IoImageDataRow& operator=(const IoImageDataRow& other);

  // Holds several teeth, each as a coded anatomic element under an unsigned index.
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber>, unsigned>
      PrimaryAnatomicStructureSequence;
  // Keyed by ZepEasyPosInformation, so each number is reached by its meaning and not by order.
  MultiCodedStringDataType<NumberDataType<double>, ZepEasyPosInformation::Enum>
      Solvex_ZepEasyPosInformation;

private:
  void ClearOwn();
  void AssignOwn(const IoImageDataRow& other);
};
} // namespace VemraDental::DataModule
