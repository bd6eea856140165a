/*
 * Gives read-only access to a DICOM file by parsing it into a tree of data sets at open and
 * answering from that tree. Open fills root_, and then elements can be looked up by attribute or
 * visited in file order with FirstElement and NextElement. Pixel Data is the exception: its
 * element receives the open stream and reads its frames from there, so the adapter must stay open
 * while they are needed. The walk and the lookups by item index move the same cursors inside the
 * parsed sequences, so a lookup in a sequence that is being walked disturbs the walk.
 */
#include "foundations/dicom/reading/SolvexFileDataAdapter.h"

#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicom/parser/IsDicomFile.h"
#include "foundations/dicom/reading/SolvexDataElement.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"
#include "foundations/dicomwire/wire/DicomTag.h"

#include <filesystem>
#include <system_error>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
// The same inline namespace as the codec's, so both belong to one form of the build.
inline namespace VELOR_DICOM_FORM {
namespace {

// The kind is tested before the cast, which is unchecked itself. Null or another kind of element
// gives null, and ItemOf accepts that.
DicomDataSetSequenceElement* AsSequence(DicomDataSetElement* parsed)
{
  if (parsed == nullptr || parsed->kind != DicomElementKindSequence)
    return nullptr;
  return static_cast<DicomDataSetSequenceElement*>(parsed);
}

// The item of that index, moving the sequence's item cursor.
DicomDataSet* ItemOf(DicomDataSetSequenceElement* sequence, uint32_t itemIndex)
{
  if (sequence == nullptr)
    return nullptr;
  DicomDataSet* item = sequence->FirstItem();
  // Items are reached one by one from the first. An index past the end stops at the first null and
  // gives null.
  for (uint32_t i = 0; i < itemIndex && item != nullptr; ++i)
    item = sequence->NextItem();
  return item;
}

} // namespace

SolvexFileDataAdapter::SolvexFileDataAdapter(const std::string& path) : DicomFileDataAdapter(path)
{
}

SolvexFileDataAdapter::~SolvexFileDataAdapter()
{
  // Named with its class because virtual dispatch in a destructor goes no further than this class
  // anyway.
  SolvexFileDataAdapter::CloseDataSet();
}

bool SolvexFileDataAdapter::PrepareWrite(InstanceDataRow*, TransferSyntax::Enum*)
{
  return false;
}

// Drops the walk first, since its stack points into the tree that root_ owns. It can be called
// with nothing open and called again, and OpenForReading uses it to start afresh.
bool SolvexFileDataAdapter::CloseDataSet()
{
  walkStack_.clear();
  walkKind_ = -1;
  root_.reset();
  if (stream_)
    stream_->Close();
  stream_.reset();
  fileSize_ = 0;
  return true;
}

bool SolvexFileDataAdapter::IsDicomFile(bool allowRawDataSet)
{
  // The qualified name reaches the free function; without it the member of the same name would be
  // found.
  return DicomCodecModule::IsDicomFile(GetPath(), allowRawDataSet);
}

bool SolvexFileDataAdapter::Open(int32_t mode, const std::string&)
{
  const velor::core::Status status = OpenForReading(mode);
  // Recorded on success as well, so an earlier refusal does not outlast a good open.
  SetRefusal(status);
  return status.IsOk();
}

// Runs the steps in order and returns the status of the first that fails. The earlier file is
// closed before the mode is tested, so even a refused mode leaves nothing of it open.
velor::core::Status SolvexFileDataAdapter::OpenForReading(int32_t mode)
{
  using velor::core::StatusCode;
  CloseDataSet();
  SetOpenMode(mode);
  if (mode != ReadMode)
    return {StatusCode::Unsupported, "the own parser only reads"};
  if (const velor::core::Status kind = CheckDicomFile(GetPath(), true); !kind.IsOk())
    return kind;
  std::error_code error;
  // Kept for Pixel Data, whose frames and fragments are checked against it before they are read.
  fileSize_ = std::filesystem::file_size(GetPath(), error);
  if (error)
    return {StatusCode::Io, "the file's size cannot be read"};
  root_ = std::make_unique<DicomDataSet>();
  stream_ = std::make_unique<DicomFileDataStream>(GetPath(), true);
  if (!stream_->Open())
    return {StatusCode::Io, "the file cannot be opened"};
  // The callback builds the tree under root_ while the stream is parsed, so root_ must exist
  // before this point.
  DicomDataSetFillCallback callback(root_.get());
  const velor::core::Status parsed = stream_->Parse(&callback, DicomTransferModeImplicitLittle);
  if (!parsed.IsOk())
    return parsed;
  // A parse that reported no error is still refused when a sequence or item was left open.
  if (!callback.IsComplete())
    return {StatusCode::Truncated, "the file ends inside a sequence or item"};
  return velor::core::Status::Ok();
}

bool SolvexFileDataAdapter::Close()
{
  CloseDataSet();
  return true;
}

// Finds the data set to search: the root without a parent, the item's own set for an item, or the
// item at itemIndex for a sequence. The index matters in the last case alone. Other parents give
// null.
DicomDataSet* SolvexFileDataAdapter::DataSetOf(DicomDataElement* parent, uint32_t itemIndex) const
{
  if (parent == nullptr)
    return root_.get();
  auto* element = static_cast<SolvexDataElement*>(parent);
  if (element->kind == DicomElementKindItem)
    return element->GetItem();
  if (element->id == 0 || element->vr != ValueRepresentation::SQ ||
      element->kind != DicomElementKindSequence)
    return nullptr;
  return ItemOf(AsSequence(element->GetParsed()), itemIndex);
}

// Null means that the file is not open, the attribute is not in the dictionary, the parent has no
// such item, or the element is absent.
DicomDataElementPtr SolvexFileDataAdapter::GetElement(int32_t attributeId, DicomDataElement* parent,
                                                      uint32_t itemIndex)
{
  if (!root_)
    return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  if (entry.id == 0)
    return nullptr;
  DicomDataSet* dataSet = DataSetOf(parent, itemIndex);
  if (dataSet == nullptr)
    return nullptr;
  DicomDataSetElement* parsed = dataSet->FindElement(entry.Tag());
  if (parsed == nullptr)
    return nullptr;
  auto element = std::make_unique<SolvexDataElement>(entry, parsed);
  // The bytes of text are decoded later by the codec, which needs the character set on the
  // element.
  if (IsTextVR(entry.vr))
    element->charSet = GetCharacterSet();
  if (entry.Tag() == velor::dicom::tags::PixelData.Key()) {
    element->SetPixelSource(stream_->GetStream(), fileSize_,
                            stream_->GetMode() == DicomTransferModeExplicitBig);
    // Encapsulated frames without an offset table are found by the number of frames.
    const DicomAttribute& frames = DicomDictionary::GetAttribute(AttributeId::NumberOfFrames);
    // Looked up in the data set that holds the Pixel Data, not in the root. A temporary element
    // lets the codec parse the number, and a count of 0 or below becomes 1.
    if (DicomDataSetElement* count = dataSet->FindElement(frames.Tag())) {
      SolvexDataElement frameCount(frames, count);
      const int32_t value = frameCount.GetCodec()->GetInt().GetValue();
      element->SetFrameCount(value > 0 ? static_cast<uint32_t>(value) : 1u);
    }
  }
  // Both the dictionary and the parsed element must say sequence, since AsSequence gives null for
  // another kind.
  if (entry.vr == ValueRepresentation::SQ && parsed->kind == DicomElementKindSequence) {
    element->kind = DicomElementKindSequence;
    element->itemCount = static_cast<int32_t>(AsSequence(parsed)->GetItemCount());
  }
  return element;
}

DicomDataElementPtr SolvexFileDataAdapter::GetRootElement(int32_t attributeId)
{
  return GetElement(attributeId, nullptr, 0);
}

DicomDataElementPtr SolvexFileDataAdapter::GetSequenceItem(DicomDataElement* sequence,
                                                           uint32_t itemIndex)
{
  if (!root_ || sequence == nullptr)
    return nullptr;
  auto* element = static_cast<SolvexDataElement*>(sequence);
  if (element->vr != ValueRepresentation::SQ || element->kind != DicomElementKindSequence)
    return nullptr;
  DicomDataSet* item = ItemOf(AsSequence(element->GetParsed()), itemIndex);
  if (item == nullptr)
    return nullptr;
  // Attribute 0 is the dictionary's entry for no attribute. The kind set below is what makes the
  // result usable as a parent in GetElement and HasElement.
  auto result = std::make_unique<SolvexDataElement>(DicomDictionary::GetAttribute(0), item);
  result->kind = DicomElementKindItem;
  return result;
}

bool SolvexFileDataAdapter::HasElement(int32_t attributeId, DicomDataElement* parent)
{
  if (!root_)
    return false;
  DicomDataSet* dataSet = root_.get();
  if (parent != nullptr) {
    auto* element = static_cast<SolvexDataElement*>(parent);
    // A parent must be an item. A sequence gives false, as there is no index here to choose one of
    // its items.
    dataSet = element->kind == DicomElementKindItem ? element->GetItem() : nullptr;
  }
  if (dataSet == nullptr)
    return false;
  return dataSet->FindElement(DicomDictionary::GetAttribute(attributeId).Tag()) != nullptr;
}

bool SolvexFileDataAdapter::RemoveElement(int32_t)
{
  return true;
}

DicomDataElementPtr SolvexFileDataAdapter::GetOrCreateElement(int32_t, DicomDataElement*, bool)
{
  return nullptr;
}

DicomDataElementPtr SolvexFileDataAdapter::CreateEncapsulatedPixelData(int32_t, DicomDataElement*,
                                                                       uint32_t)
{
  return nullptr;
}

DicomDataElementPtr SolvexFileDataAdapter::GetOrCreateRootElement(int32_t)
{
  return nullptr;
}

bool SolvexFileDataAdapter::IsEncodedPixelData(DicomDataElement*)
{
  return false;
}

// Remembers the kind of what it returns, because NextElement decides its next step from that.
DicomDataElementPtr SolvexFileDataAdapter::WalkElement(DicomDataSetElement* parsed)
{
  auto element = std::make_unique<SolvexDataElement>(parsed);
  walkKind_ = element->kind;
  return element;
}

// Markers stand for the borders of items and sequences and have no parsed element behind them.
DicomDataElementPtr SolvexFileDataAdapter::WalkMarker(DicomDataElementKind kind)
{
  auto element = std::make_unique<SolvexDataElement>();
  element->kind = kind;
  walkKind_ = kind;
  return element;
}

DicomDataElementPtr SolvexFileDataAdapter::FirstElement()
{
  walkStack_.clear();
  walkKind_ = -1;
  if (!root_)
    return nullptr;
  DicomDataSetElement* first = root_->First();
  if (first == nullptr)
    return nullptr;
  // The stack holds the data sets from the root down to the one being walked, so a size of 1 means
  // the top level.
  walkStack_.push_back(root_.get());
  return WalkElement(first);
}

// Continues from the kind returned last. For A, a sequence S with one item holding B, and then C,
// the walk gives A, S, item, B, end of item, end of sequence, C and then null.
DicomDataElementPtr SolvexFileDataAdapter::NextElement()
{
  if (!root_ || walkStack_.empty()) {
    walkKind_ = -1;
    return nullptr;
  }
  DicomDataSet* top = walkStack_.back();
  switch (walkKind_) {
  case DicomElementKindElement:
  // After a sequence ends, the cursor of its data set still stands on it, so the step onward is
  // the same as after a plain element.
  case DicomElementKindEndOfSequence: {
    if (DicomDataSetElement* next = top->Next())
      return WalkElement(next);
    if (walkStack_.size() > 1)
      return WalkMarker(DicomElementKindEndOfItem);
    break;
  }
  case DicomElementKindSequence: {
    // An empty sequence goes straight to its end marker with nothing pushed, so nothing needs to
    // be popped.
    DicomDataSet* item = ItemOf(AsSequence(top->Current()), 0);
    if (item == nullptr)
      return WalkMarker(DicomElementKindEndOfSequence);
    walkStack_.push_back(item);
    return WalkMarker(DicomElementKindItem);
  }
  case DicomElementKindItem: {
    if (walkStack_.size() <= 1)
      break;
    if (DicomDataSetElement* first = top->First())
      return WalkElement(first);
    return WalkMarker(DicomElementKindEndOfItem);
  }
  case DicomElementKindEndOfItem: {
    if (walkStack_.size() <= 1)
      break;
    // Popped first, because the sequence is the current element of the data set below; its item
    // cursor then leads to the next item.
    walkStack_.pop_back();
    DicomDataSetSequenceElement* sequence = AsSequence(walkStack_.back()->Current());
    DicomDataSet* item = sequence == nullptr ? nullptr : sequence->NextItem();
    if (item == nullptr)
      return WalkMarker(DicomElementKindEndOfSequence);
    walkStack_.push_back(item);
    return WalkMarker(DicomElementKindItem);
  }
  default:
    break;
  }
  // With this kind, further calls also give null until FirstElement starts a new walk.
  walkKind_ = -1;
  return nullptr;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
