#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"

#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"

#include <memory>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataSetFillCallback::DicomDataSetFillCallback(DicomDataSet* root) : root_(root)
{
  if (root_ != nullptr) {
    root_->sequenceStack_.clear();
    root_->itemStack_.clear();
  }
}

bool DicomDataSetFillCallback::OnElement(DicomDataSetElement& record, DicomDataStream&)
{
  if (root_ == nullptr)
    return false;
  auto& sequences = root_->sequenceStack_;
  auto& items = root_->itemStack_;
  // Inside a fragment of encapsulated pixel data no element may stand (its item is null).
  DicomDataSet* target = items.empty() ? root_ : items.back();

  switch (record.kind) {
  case DicomElementKindElement: {
    if (target == nullptr)
      return false;
    auto element = std::make_unique<DicomDataSetElement>();
    element->TakeFrom(record);
    return target->Insert(std::move(element));
  }
  case DicomElementKindSequence: {
    if (target == nullptr)
      return false;
    auto sequence = std::make_unique<DicomDataSetSequenceElement>();
    sequence->TakeFrom(record);
    DicomDataSetSequenceElement* stored = sequence.get();
    if (!target->Insert(std::move(sequence)))
      return false;
    sequences.push_back(stored);
    return true;
  }
  case DicomElementKindItem: {
    if (record.fragment) {
      items.push_back(nullptr);
      return true;
    }
    if (sequences.empty())
      return false;
    DicomDataSet* item = sequences.back()->AddItem();
    if (item == nullptr)
      return false;
    items.push_back(item);
    return true;
  }
  case DicomElementKindEndOfSequence:
    if (record.fragment)
      return true;
    if (sequences.empty())
      return false;
    sequences.pop_back();
    return true;
  case DicomElementKindEndOfItem:
    if (items.empty())
      return false;
    items.pop_back();
    return true;
  }
  return true;
}

bool DicomDataSetFillCallback::IsComplete() const
{
  return root_ != nullptr && root_->sequenceStack_.empty() && root_->itemStack_.empty();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
