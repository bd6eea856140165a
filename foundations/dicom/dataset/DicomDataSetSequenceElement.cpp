/*
 * Keeps the items in insertion order and lends out raw pointers to them through one cursor shared
 * by all callers, so two interleaved walks of the same sequence would disturb each other.
 */
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"

#include <new>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataSetSequenceElement::DicomDataSetSequenceElement()
{
  kind = DicomElementKindSequence;
}

DicomDataSetSequenceElement::~DicomDataSetSequenceElement()
{
  // Each item clears its own nested items without recursion (see DicomDataSet::Clear).
  while (!items_.empty())
    items_.pop_back();
}

DicomDataSet* DicomDataSetSequenceElement::AddItem()
{
  std::unique_ptr<DicomDataSet> item(new (std::nothrow) DicomDataSet());
  if (!item)
    return nullptr;
  items_.push_back(std::move(item));
  return items_.back().get();
}

DicomDataSet* DicomDataSetSequenceElement::FirstItem()
{
  if (items_.empty())
    return nullptr;
  // The cursor is the index of the next item: with one item, NextItem then finds 1 >= 1 and
  // returns null.
  itemCursor_ = 1;
  return items_.front().get();
}

DicomDataSet* DicomDataSetSequenceElement::NextItem()
{
  if (itemCursor_ >= items_.size())
    return nullptr;
  return items_[itemCursor_++].get();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
