// Controller of the image SOP classes without a controller of their own (secondary capture,
// computed radiography ...), and base of the DX and CT controllers: the instance must be an image
// whose pixel descriptions can be written; a pixel aspect ratio of 1:1 is left out.
#pragma once

#include "foundations/datamodule/blocks/ImagePixelDataType.h"
#include "foundations/datamodule/values/MatrixDataType.h"
#include "foundations/dicom/writing/DicomFileDataController.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class GeneralImageDicomFileDataController : public DicomFileDataController
{
public:
  GeneralImageDicomFileDataController() = default;
  ~GeneralImageDicomFileDataController() override = default;

  bool CompleteInstance(InstanceDataRow* row) override;
  bool CompleteSeries(SeriesDataRow* row) override;

  // Whether a pixel description can be written: pixel data (unless the description is the
  // optional icon), samples and photometric interpretation, RGB for several samples. Sets the
  // word flag of the pixel and LUT data from their bit counts on the way.
  static bool CheckPixelDescription(ImagePixelDataType& pixel);

protected:
  // The rules the DX and CT classes share for monochrome pixel descriptions.
  struct MonochromeRules
  {
    int32_t allowedBitsAllocated[2];
    int32_t minBitsStored;
    bool checkRepresentation;
    // The rescale a description without intercept or slope gets.
    double defaultIntercept;
    ModalityLUTType::Enum defaultType;
    // CT only: the rescale type must be the default's.
    bool requireType;
  };
  void CompleteMonochromeDescription(ImagePixelDataType& pixel, const MonochromeRules& rules);

  // A mapping matrix with a missing element cannot be written: it is dropped.
  template <uint32_t R, uint32_t C>
  void CheckMatrix(MatrixDataType<NumberDataType<double>, R, C>& matrix, int32_t attributeId)
  {
    if (matrix.IsNull())
      return;
    for (uint32_t i = 0; i < R * C; ++i) {
      if (matrix.GetValueAt(i).IsNull()) {
        AddError(DataError::Error, DataError::WrongValue, attributeId, "Matrix not valid");
        matrix.Clear();
        return;
      }
    }
  }
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
