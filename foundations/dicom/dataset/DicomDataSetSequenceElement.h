#pragma once

#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetElement.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

// A sequence of a parsed data set: owns its items, each a data set of its own.
class DicomDataSetSequenceElement : public DicomDataSetElement
{
public:
  DicomDataSetSequenceElement();
  ~DicomDataSetSequenceElement() override;

  // A new empty item at the end.
  DicomDataSet* AddItem();
  // Item 0, leaving the cursor on item 1; null without items.
  DicomDataSet* FirstItem();
  // The item at the cursor, then advances; null at the end.
  DicomDataSet* NextItem();
  size_t GetItemCount() const { return items_.size(); }

private:
  friend class DicomDataSet;

  std::vector<std::unique_ptr<DicomDataSet>> items_;
  size_t itemCursor_ = 0;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
