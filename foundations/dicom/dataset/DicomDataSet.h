#pragma once

#include "foundations/dicom/dataset/DicomDataSetElement.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class DicomDataSetSequenceElement;
class DicomDataSetFillCallback;

// One data set or sequence item of a parsed file: its elements by tag, in ascending tag order.
class DicomDataSet
{
public:
  DicomDataSet();
  DicomDataSet(const DicomDataSet&) = delete;
  DicomDataSet& operator=(const DicomDataSet&) = delete;
  virtual ~DicomDataSet();

  // The cursor: First moves it to the first element, Next advances it, Current reads it; each
  // gives null at the end.
  DicomDataSetElement* First();
  DicomDataSetElement* Next();
  DicomDataSetElement* Current();

  // The element stored under the tag in this set (items are not searched), or null.
  DicomDataSetElement* FindElement(uint32_t tag) const;
  // Stores the element under its tag. False for a null element or a tag already present; the
  // element is deleted then.
  bool Insert(std::unique_ptr<DicomDataSetElement> element);
  // Deletes every element and item below this set, however deep, without recursion.
  void Clear();

  size_t GetElementCount() const { return elements_.size(); }

private:
  friend class DicomDataSetFillCallback;
  using ElementMap = std::map<uint32_t, std::unique_ptr<DicomDataSetElement>>;

  // Moves the items of every sequence of this set to the list.
  void TakeItems(std::vector<std::unique_ptr<DicomDataSet>>& items);

  ElementMap elements_;
  ElementMap::iterator cursor_;
  // Used on the root while it is filled: the open sequences, and the open items (null for a
  // fragment of encapsulated pixel data).
  std::deque<DicomDataSetSequenceElement*> sequenceStack_;
  std::deque<DicomDataSet*> itemStack_;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
