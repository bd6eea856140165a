// Instance row of a grayscale softcopy presentation state: the images it applies to and its custom
// data.
#pragma once

#include "foundations/datamodule/blocks/CustomDataMap.h"
#include "foundations/datamodule/blocks/SeriesReferenceDataType.h"
#include "foundations/datamodule/dataset/PresentationStateDataRow.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

namespace VemraDental::DataModule {
// Overrides every reference method of PresentationStateDataRow, whose versions all return false,
// and backs them with ReferencedSeriesSequence. Callers holding a base pointer therefore get real
// answers from this class.
class GrayscalePresentationStateDataRow : public PresentationStateDataRow
{
public:
  GrayscalePresentationStateDataRow();
  ~GrayscalePresentationStateDataRow() override;

  void Clear(bool includeBases) override;
  // Not virtual: the static type of the target decides how much is copied, so assigning through a
  // base reference leaves the members declared here unchanged.
  GrayscalePresentationStateDataRow& operator=(const GrayscalePresentationStateDataRow& other);

  // Which images and frames the presentation state applies to.
  bool AddReferencedImage(const UIDDataType& seriesUid, const UIDDataType& instanceUid,
                          SOPClass::Enum sopClass, const FrameList& frames) override;
  bool AddReferencedImage(const UIDDataType& seriesUid, const UIDDataType& instanceUid,
                          SOPClass::Enum sopClass, unsigned frame) override;
  bool AddReferencedImage(const UIDDataType& seriesUid, const UIDDataType& instanceUid,
                          SOPClass::Enum sopClass) override;
  // The row variants take the series UID from the series that the row belongs to, so they return
  // false when no such series is found.
  bool AddReferencedImageRow(InstanceDataRow* row, const FrameList& frames) override;
  bool AddReferencedImageRow(InstanceDataRow* row, unsigned frame) override;
  bool AddReferencedImageRow(InstanceDataRow* row) override;
  bool ReferencesImageFrame(const UIDDataType& instanceUid, unsigned frame) const override;
  bool ReferencesImage(const UIDDataType& instanceUid) const override;
  bool ReferencesImageRowFrame(InstanceDataRow* row, unsigned frame) const override;
  bool ReferencesImageRow(InstanceDataRow* row) const override;

  // One entry per series, keyed by a running index from 0; the instances and their frame lists sit
  // inside each entry.
  CoreMultiDataType<SeriesReferenceDataType, unsigned> ReferencedSeriesSequence;
  CustomDataMap Solvex_CustomDataSequence;

private:
  void ClearOwn();
  void AssignOwn(const GrayscalePresentationStateDataRow& other);
};
} // namespace VemraDental::DataModule
