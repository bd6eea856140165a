/*
 * Keeps a set's elements in a map that owns them, with one cursor for walking and a plain lookup
 * that leaves the cursor alone. Sequence elements own further data sets as items, so the sets form
 * a tree. Clear, which the destructor also uses, flattens that tree before deleting it.
 */
#include "foundations/dicom/dataset/DicomDataSet.h"

#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataSet::DicomDataSet() : cursor_(elements_.end())
{
}

DicomDataSet::~DicomDataSet()
{
  Clear();
}

DicomDataSetElement* DicomDataSet::First()
{
  cursor_ = elements_.begin();
  return Current();
}

DicomDataSetElement* DicomDataSet::Next()
{
  // Advancing a map iterator past the end is undefined, so repeated calls at the end stay there
  // and give null.
  if (cursor_ != elements_.end())
    ++cursor_;
  return Current();
}

DicomDataSetElement* DicomDataSet::Current()
{
  return cursor_ == elements_.end() ? nullptr : cursor_->second.get();
}

DicomDataSetElement* DicomDataSet::FindElement(uint32_t tag) const
{
  const auto found = elements_.find(tag);
  return found == elements_.end() ? nullptr : found->second.get();
}

bool DicomDataSet::Insert(std::unique_ptr<DicomDataSetElement> element)
{
  if (!element)
    return false;
  const uint32_t tag = element->Tag();
  // With the tag already present, try_emplace does not move from its argument, so the parameter
  // still owns the element and deletes it on return.
  return elements_.try_emplace(tag, std::move(element)).second;
}

void DicomDataSet::TakeItems(std::vector<std::unique_ptr<DicomDataSet>>& items)
{
  for (auto& [tag, element] : elements_) {
    auto* sequence = dynamic_cast<DicomDataSetSequenceElement*>(element.get());
    if (sequence == nullptr)
      continue;
    for (auto& item : sequence->items_)
      items.push_back(std::move(item));
    sequence->items_.clear();
    sequence->itemCursor_ = 0;
  }
}

void DicomDataSet::Clear()
{
  // Items are taken out level by level before anything is deleted, so a deeply nested tree
  // costs a list, not a deep chain of destructor calls.
  std::vector<std::unique_ptr<DicomDataSet>> items;
  TakeItems(items);
  elements_.clear();
  // For item A holding item B, the list starts as A; A is popped, B is appended, and A is deleted
  // with its sequences already empty, so its own Clear finds no items.
  while (!items.empty()) {
    std::unique_ptr<DicomDataSet> item = std::move(items.back());
    items.pop_back();
    item->TakeItems(items);
  }
  cursor_ = elements_.end();
  sequenceStack_.clear();
  itemStack_.clear();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
