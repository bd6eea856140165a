/*
 * Turns the parser's flat run of events into a tree of data sets. The two stacks, kept on the
 * root, hold the open sequences and items: an element goes into the innermost open item, or into
 * the root when none is open, and an item joins the innermost open sequence. Events must therefore
 * arrive in stream order, and IsComplete is meaningful once the parse has stopped.
 */
#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"

#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/DicomDataStream.h"

#include <memory>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {
namespace {

using velor::core::Status;
using velor::core::StatusCode;

constexpr Status kInsideFragment{StatusCode::Malformed,
                                 "an element stands inside encapsulated pixel data"};
constexpr Status kRepeated{StatusCode::Malformed, "an element repeats in its data set"};

} // namespace

DicomDataSetFillCallback::DicomDataSetFillCallback(DicomDataSet* root) : root_(root)
{
  // A null root is accepted here; OnElement then refuses each record and IsComplete stays false.
  if (root_ != nullptr) {
    root_->sequenceStack_.clear();
    root_->itemStack_.clear();
  }
}

bool DicomDataSetFillCallback::OnElement(DicomDataSetElement& record, DicomDataStream& stream)
{
  if (root_ == nullptr)
    return stream.Refuse({StatusCode::Internal, "no data set to fill"});
  auto& sequences = root_->sequenceStack_;
  auto& items = root_->itemStack_;
  // Inside a fragment of encapsulated pixel data no element may stand (its item is null).
  DicomDataSet* target = items.empty() ? root_ : items.back();

  switch (record.kind) {
  case DicomElementKindElement: {
    if (target == nullptr)
      return stream.Refuse(kInsideFragment);
    auto element = std::make_unique<DicomDataSetElement>();
    // The value block moves out of the parser's record instead of being copied.
    element->TakeFrom(record);
    return target->Insert(std::move(element)) || stream.Refuse(kRepeated);
  }
  case DicomElementKindSequence: {
    if (target == nullptr)
      return stream.Refuse(kInsideFragment);
    auto sequence = std::make_unique<DicomDataSetSequenceElement>();
    sequence->TakeFrom(record);
    // The raw pointer is taken before the move empties the unique_ptr; it stays valid because the
    // map then owns the element.
    DicomDataSetSequenceElement* stored = sequence.get();
    if (!target->Insert(std::move(sequence)))
      return stream.Refuse(kRepeated);
    sequences.push_back(stored);
    return true;
  }
  case DicomElementKindItem: {
    if (record.fragment) {
      // The null entry makes elements inside the fragment refusable and gives the matching end of
      // item something to pop.
      items.push_back(nullptr);
      return true;
    }
    if (sequences.empty())
      return stream.Refuse({StatusCode::Malformed, "an item stands outside every sequence"});
    DicomDataSet* item = sequences.back()->AddItem();
    if (item == nullptr)
      return stream.Refuse({StatusCode::OutOfMemory, "no memory for a sequence item"});
    items.push_back(item);
    return true;
  }
  case DicomElementKindEndOfSequence:
    // Fragment items push nothing on the sequence stack, so a pop here could close a sequence that
    // encloses the pixel data.
    if (record.fragment)
      return true;
    if (sequences.empty())
      return stream.Refuse({StatusCode::Malformed, "a sequence ends that never began"});
    sequences.pop_back();
    return true;
  case DicomElementKindEndOfItem:
    if (items.empty())
      return stream.Refuse({StatusCode::Malformed, "an item ends that never began"});
    items.pop_back();
    return true;
  }
  // Reached only for a kind outside the five cases, which is ignored.
  return true;
}

bool DicomDataSetFillCallback::IsComplete() const
{
  return root_ != nullptr && root_->sequenceStack_.empty() && root_->itemStack_.empty();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
