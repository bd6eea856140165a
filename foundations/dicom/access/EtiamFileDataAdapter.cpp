/*
 * Reads, edits and writes a DICOM file through the node tree of the access library. Open produces
 * the data set, lookups and the walk wrap its nodes in elements, and Close saves a data set opened
 * for writing and then releases it. Elements refer to nodes of the open data set and report
 * refused values to a flag in the adapter, which makes Close refuse to save. The walk keeps its
 * own position and a stack of open containers, so it is independent of lookups by attribute.
 */
#include "foundations/dicom/access/EtiamFileDataAdapter.h"

#include "foundations/core/ByteOrder.h"
#include "foundations/dicom/access/EtiamDcmAcc32Wrapper.h"
#include "foundations/dicom/parser/DicomVRTable.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <fstream>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {
namespace {

namespace Lib = DcmAcc32;

// Library option values of the opening and saving calls.
constexpr int32_t kOpenOptions = 1024;
constexpr int32_t kSaveOptions = 4;
// The library's VR code of a sequence.
constexpr int32_t kLibrarySQ = 10;

// Made on first use and kept to the end of the process, so the returned reference stays valid.
const MultiCharSetDataType& DefaultCharSet()
{
  static const MultiCharSetDataType charSet(CharSet::Default);
  return charSet;
}

// The item of that index of a sequence node; null past the last.
DCT_Node* ItemAt(DCT_Node* sequence, uint32_t index)
{
  // Each call walks from the first item, so the cost grows with the index. With two items, index 1
  // takes one step to the second, and index 2 takes two steps and ends on null.
  DCT_Node* item = Lib::dcAccGetFirst(sequence);
  for (uint32_t i = 0; item != nullptr && i < index; ++i)
    item = Lib::dcAccGetNext(item);
  return item;
}
} // namespace

EtiamFileDataAdapter::EtiamFileDataAdapter(const std::string& path) : DicomFileDataAdapter(path)
{
}

// Releases the data set without saving it; only Close writes the file.
EtiamFileDataAdapter::~EtiamFileDataAdapter()
{
  CloseDataSet();
}

// True says only that the library can be loaded. Its names are bound on first real use, so Open
// can still refuse.
bool EtiamFileDataAdapter::IsInitialized()
{
  return IsDcmAcc32Available();
}

bool EtiamFileDataAdapter::CloseDataSet()
{
  // A data set exists only after the library was bound, so this test also keeps the close call
  // from going through a null entry pointer.
  if (dataSet_ != nullptr)
    Lib::dcAccCloseDataSet(dataSet_);
  dataSet_ = nullptr;
  // The root element and the walk position refer to nodes of the closed data set, so they are
  // dropped with it. Elements handed out earlier must not be used after this point.
  root_.reset();
  walkNode_ = nullptr;
  walkKind_ = -1;
  walkStack_.clear();
  return true;
}

bool EtiamFileDataAdapter::IsDicomFile(bool allowRawDataSet)
{
  if (!EnsureDcmAcc32Loaded())
    return false;
  if (Lib::dcIsDicomFile(GetPath().c_str()) != 0)
    return true;
  if (!allowRawDataSet)
    return false;
  std::ifstream file(GetPath(), std::ios::binary);
  char head[4];
  if (!file.read(head, sizeof head))
    return false;
  // A bare data set starting with the group length of group 0008 or 0002.
  const uint32_t first = velor::core::LoadLittle<uint32_t>(head);
  // Group and element are read as one little-endian number, so only element 0000 matches: bytes 08
  // 00 00 00 give 8, while 08 00 05 00 give 0x00050008 and are refused. A file shorter than four
  // bytes has already failed the read.
  return first == 8 || first == 2;
}

// Read mode opens the adapter's own path. Any other mode edits the file at the given path, or
// starts an empty data set when that path is empty. On failure the reason is left in the refusal.
bool EtiamFileDataAdapter::Open(int32_t mode, const std::string& path)
{
  using velor::core::StatusCode;
  SetRefusal(velor::core::Status::Ok());
  if (!EnsureDcmAcc32Loaded()) {
    SetRefusal({StatusCode::Internal, "the DICOM access library cannot be loaded"});
    return false;
  }
  // Drops whatever an earlier Open left, unsaved changes included.
  CloseDataSet();
  if (mode == ReadMode) {
    // Reading also accepts a bare data set without the DICOM file header; the branch for changing
    // an existing file does not.
    if (IsDicomFile(true))
      dataSet_ = Lib::dcAccOpenDataSetFile(GetPath().c_str(), kOpenOptions);
    else
      SetRefusal({StatusCode::Unsupported, "not a DICOM file"});
  } else if (!path.empty()) {
    // An existing file is changed here and saved under the adapter's path.
    if (Lib::dcIsDicomFile(path.c_str()) != 0)
      dataSet_ = Lib::dcAccOpenDataSetFile(path.c_str(), kOpenOptions);
  } else {
    dataSet_ = Lib::dcAccAllocateDataSetNode();
  }
  created_ = mode;
  SetOpenMode(mode);
  writeFailed_ = false;
  root_ = std::make_unique<EtiamDataElement>(dataSet_);
  // The general reason is set only when no more exact one was recorded, so "not a DICOM file"
  // survives.
  if (dataSet_ == nullptr && GetRefusal().IsOk())
    SetRefusal({StatusCode::Malformed, "the DICOM access library cannot read the file"});
  return dataSet_ != nullptr;
}

// Saves under the adapter's path unless the mode was 0, and releases the data set even when saving
// fails. A second call finds no data set and answers false.
bool EtiamFileDataAdapter::Close()
{
  if (!EnsureDcmAcc32Loaded() || dataSet_ == nullptr || !root_)
    return false;
  bool result = true;
  if (created_ != 0) {
    // A data set that lost a value is not saved: the caller learns that the file is missing.
    result =
        !writeFailed_ && Lib::dcAccSaveDataSetAs(dataSet_, GetPath().c_str(), kSaveOptions) == 1;
  }
  CloseDataSet();
  return result;
}

std::unique_ptr<EtiamDataElement>
EtiamFileDataAdapter::NewElement(const DicomAttribute& entry, DCT_Node* node,
                                 const MultiCharSetDataType& charSet)
{
  auto element = std::make_unique<EtiamDataElement>(entry, node, charSet);
  // The element points into this adapter, so it must not be written to after the adapter is gone.
  // One refused value on any such element is enough to stop the save.
  element->writeFailure = &writeFailed_;
  return element;
}

// A null element stands for the root of the data set. An element of another back end fails the
// cast and gives null, which callers treat as having no container.
DCT_Node* EtiamFileDataAdapter::NodeOf(DicomDataElement* element) const
{
  if (element == nullptr)
    return root_ ? root_->GetNode() : nullptr;
  auto* etiam = dynamic_cast<EtiamDataElement*>(element);
  return etiam != nullptr ? etiam->GetNode() : nullptr;
}

// Shared by the reading lookups. Null covers an attribute the dictionary does not know, a missing
// container and an absent node alike.
DicomDataElementPtr EtiamFileDataAdapter::Lookup(DCT_Node* container, int32_t attributeId)
{
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  if (entry.id == 0 || container == nullptr)
    return nullptr;
  DCT_Node* node = Lib::dcAccFindNodeWithGroupElement(container, entry.group, entry.element);
  if (node == nullptr)
    return nullptr;
  // Only text is decoded with the file's character set; other values take the default.
  auto element = NewElement(entry, node, IsTextVR(entry.vr) ? GetCharacterSet() : DefaultCharSet());
  if (entry.id == AttributeId::PixelData)
    element->filePath = GetPath();
  // A value the dictionary leaves US or SS reads as the file (or, implicit, the library) says.
  if (entry.vr == ValueRepresentation::XS) {
    // Only US and SS are accepted here; with any other answer the element keeps the dictionary's
    // undecided XS.
    const int32_t vr = LibraryVrToDicomVr(Lib::dcAccGetValueRep(node));
    if (vr == ValueRepresentation::US || vr == ValueRepresentation::SS)
      element->vr = static_cast<ValueRepresentation::Enum>(vr);
  }
  if (entry.vr == ValueRepresentation::SQ) {
    element->kind = DicomElementKindSequence;
    // Items are counted by walking them, so every lookup of a sequence costs one pass over its
    // items.
    for (DCT_Node* item = Lib::dcAccGetFirst(node); item != nullptr; item = Lib::dcAccGetNext(item))
      ++element->itemCount;
  }
  return element;
}

// The item index matters only when the parent is a sequence; a null parent means the data set, and
// an item is searched directly.
DicomDataElementPtr EtiamFileDataAdapter::GetElement(int32_t attributeId, DicomDataElement* parent,
                                                     uint32_t itemIndex)
{
  if (!EnsureDcmAcc32Loaded())
    return nullptr;
  if (parent == nullptr)
    return Lookup(dataSet_, attributeId);
  if (parent->kind == DicomElementKindItem)
    return Lookup(NodeOf(parent), attributeId);
  DCT_Node* sequence = NodeOf(parent);
  // A sequence whose id is 0 is refused here, though GetSequenceItem still accepts it.
  if (attributeId == 0 || parent->id == 0 || parent->vr != ValueRepresentation::SQ ||
      sequence == nullptr)
    return nullptr;
  DCT_Node* item = ItemAt(sequence, itemIndex);
  return item != nullptr ? Lookup(item, attributeId) : nullptr;
}

DicomDataElementPtr EtiamFileDataAdapter::GetRootElement(int32_t attributeId)
{
  if (!EnsureDcmAcc32Loaded())
    return nullptr;
  return Lookup(dataSet_, attributeId);
}

DicomDataElementPtr EtiamFileDataAdapter::GetSequenceItem(DicomDataElement* sequence,
                                                          uint32_t itemIndex)
{
  if (!EnsureDcmAcc32Loaded() || sequence == nullptr || sequence->vr != ValueRepresentation::SQ ||
      NodeOf(sequence) == nullptr)
    return nullptr;
  DCT_Node* item = ItemAt(NodeOf(sequence), itemIndex);
  if (item == nullptr)
    return nullptr;
  // An item has no attribute of its own, so it gets an empty entry. Its kind is what lets
  // GetElement search it directly when it is passed as parent.
  auto element = NewElement(DicomAttribute(), item, DefaultCharSet());
  element->kind = DicomElementKindItem;
  return element;
}

bool EtiamFileDataAdapter::HasElement(int32_t attributeId, DicomDataElement* parent)
{
  if (!EnsureDcmAcc32Loaded())
    return false;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  DCT_Node* container = parent != nullptr ? NodeOf(parent) : dataSet_;
  return entry.id != 0 && container != nullptr &&
         Lib::dcAccFindNodeWithGroupElement(container, entry.group, entry.element) != nullptr;
}

// Searches from the data set itself and takes no parent, unlike HasElement.
bool EtiamFileDataAdapter::RemoveElement(int32_t attributeId)
{
  if (!EnsureDcmAcc32Loaded() || dataSet_ == nullptr)
    return false;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  if (entry.id == 0)
    return false;
  DCT_Node* node = Lib::dcAccFindNodeWithGroupElement(dataSet_, entry.group, entry.element);
  return node != nullptr && Lib::dcAccRemoveNode(dataSet_, node) == 1;
}

// Finds or inserts the node. For a sequence, unless the sequence itself is asked for, it appends a
// new item and returns that, so two calls with the same sequence attribute leave two items.
DicomDataElementPtr EtiamFileDataAdapter::GetOrCreateElement(int32_t attributeId,
                                                             DicomDataElement* parent,
                                                             bool sequenceItself)
{
  if (!EnsureDcmAcc32Loaded())
    return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  DCT_Node* container = NodeOf(parent);
  if (entry.id == 0 || container == nullptr) {
    // Setting the flag here means a value with nowhere to go also stops the save, even if the
    // caller ignores the null result.
    writeFailed_ = true;
    return nullptr;
  }
  DCT_Node* node = Lib::dcAccFindNodeWithGroupElement(container, entry.group, entry.element);
  const bool sequence = entry.vr == ValueRepresentation::SQ;
  if (node == nullptr) {
    // Inserted without a value; the caller writes it through the returned element.
    node = Lib::dcAccInsertNodeWithGroupElement(container, entry.group, entry.element, nullptr, 0);
    if (node != nullptr && sequence)
      Lib::dcAccSetValueRep(node, kLibrarySQ);
  }
  if (node == nullptr) {
    writeFailed_ = true;
    return nullptr;
  }
  if (sequence && !sequenceItself) {
    DCT_Node* item = Lib::dcAccAllocateDataSetNode();
    if (item == nullptr || Lib::dcAccSeqAddTail(node, item) != 1) {
      // The item did not get into the sequence, so nothing else would release it.
      if (item != nullptr)
        Lib::dcAccCloseDataSet(item);
      writeFailed_ = true;
      return nullptr;
    }
    return NewElement(DicomAttribute(), item, GetCharacterSet());
  }
  auto element = NewElement(entry, node, GetCharacterSet());
  if (sequence)
    element->kind = DicomElementKindSequence;
  return element;
}

DicomDataElementPtr EtiamFileDataAdapter::GetOrCreateRootElement(int32_t attributeId)
{
  return GetOrCreateElement(attributeId, nullptr, false);
}

// Only pixel data is accepted. The frame count is used only when the node is inserted; an existing
// node is returned as it is.
DicomDataElementPtr EtiamFileDataAdapter::CreateEncapsulatedPixelData(int32_t attributeId,
                                                                      DicomDataElement* parent,
                                                                      uint32_t frameCount)
{
  if (!EnsureDcmAcc32Loaded() || attributeId != AttributeId::PixelData)
    return nullptr;
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId);
  DCT_Node* container = NodeOf(parent);
  if (container == nullptr)
    return nullptr;
  DCT_Node* node = Lib::dcAccFindNodeWithGroupElement(container, entry.group, entry.element);
  if (node == nullptr)
    node = Lib::dcAccInsertEncodedPixelDataNode(container, static_cast<int32_t>(frameCount));
  if (node == nullptr) {
    writeFailed_ = true;
    return nullptr;
  }
  return NewElement(entry, node, DefaultCharSet());
}

bool EtiamFileDataAdapter::IsEncodedPixelData(DicomDataElement* element)
{
  DCT_Node* node = element != nullptr ? NodeOf(element) : nullptr;
  return element != nullptr && element->id == AttributeId::PixelData && node != nullptr &&
         Lib::dcAccIsEncodedPixelData(node) == 1;
}

DicomDataElementPtr EtiamFileDataAdapter::WalkElement(DCT_Node* node)
{
  const uint16_t group = Lib::dcAccGetGroup(node);
  const uint16_t number = Lib::dcAccGetElement(node);
  const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(MakeDicomTag(group, number));
  auto element = NewElement(entry, node, DefaultCharSet());
  // Group and number come from the node, so an element the dictionary does not know still shows
  // its real tag.
  element->group = group;
  element->element = number;
  const int32_t vr = LibraryVrToDicomVr(Lib::dcAccGetValueRep(node));
  // An unknown or UN answer says nothing useful, so the dictionary's VR is kept.
  if (vr != ValueRepresentation::Unknown && vr != ValueRepresentation::UN)
    element->vr = static_cast<ValueRepresentation::Enum>(vr);
  element->valueLength = Lib::dcAccGetLength(node);
  // The kind must be set after the VR: a node the library reports as SQ is then entered as a
  // sequence even if the dictionary has no such entry.
  element->kind =
      element->vr == ValueRepresentation::SQ ? DicomElementKindSequence : DicomElementKindElement;
  walkNode_ = node;
  walkKind_ = element->kind;
  return element;
}

// Markers have no node. The walk node stays as it was, and the next step takes its position from
// the stack.
DicomDataElementPtr EtiamFileDataAdapter::WalkMarker(int32_t kind)
{
  auto marker = NewElement(DicomAttribute(), nullptr, DefaultCharSet());
  marker->kind = static_cast<DicomDataElementKind>(kind);
  walkKind_ = kind;
  return marker;
}

// The element after a node in its container: its sibling, or the end of the item it closes.
DicomDataElementPtr EtiamFileDataAdapter::NextAfter(DCT_Node* node)
{
  if (DCT_Node* next = Lib::dcAccGetNext(node))
    return WalkElement(next);
  // A non-empty stack means the node lies inside an item, which must be closed before the walk
  // goes on.
  if (!walkStack_.empty())
    return WalkMarker(DicomElementKindEndOfItem);
  // No case in NextElement matches -1, so further calls give null until FirstElement starts again.
  walkKind_ = -1;
  return nullptr;
}

DicomDataElementPtr EtiamFileDataAdapter::FirstElement()
{
  walkStack_.clear();
  walkNode_ = nullptr;
  walkKind_ = -1;
  if (!EnsureDcmAcc32Loaded() || dataSet_ == nullptr || !root_)
    return nullptr;
  DCT_Node* first = Lib::dcAccGetFirst(dataSet_);
  return first != nullptr ? WalkElement(first) : nullptr;
}

// Steps by the kind last returned. For a sequence S with one item holding A, followed by B, the
// calls give S, item, A, end of item, end of sequence, B, null. Sequences and items are pushed on
// entry and popped after their end marker.
DicomDataElementPtr EtiamFileDataAdapter::NextElement()
{
  if (!EnsureDcmAcc32Loaded() || dataSet_ == nullptr || !root_)
    return nullptr;
  switch (walkKind_) {
  case DicomElementKindElement:
    return NextAfter(walkNode_);
  case DicomElementKindSequence: {
    // Pushed before looking for items, so that an empty sequence also has an entry for its end
    // marker to pop.
    walkStack_.push_back(walkNode_);
    DCT_Node* item = Lib::dcAccGetFirst(walkNode_);
    if (item == nullptr)
      return WalkMarker(DicomElementKindEndOfSequence);
    walkNode_ = item;
    auto element = NewElement(DicomAttribute(), item, DefaultCharSet());
    element->kind = DicomElementKindItem;
    walkKind_ = DicomElementKindItem;
    return element;
  }
  case DicomElementKindItem: {
    walkStack_.push_back(walkNode_);
    DCT_Node* first = Lib::dcAccGetFirst(walkNode_);
    return first != nullptr ? WalkElement(first) : WalkMarker(DicomElementKindEndOfItem);
  }
  case DicomElementKindEndOfSequence: {
    if (walkStack_.empty())
      return nullptr;
    DCT_Node* sequence = walkStack_.back();
    walkStack_.pop_back();
    // With the sequence popped, the top of the stack is the item around it, if any, so a nested
    // sequence without a sibling leads to the end of that item.
    return NextAfter(sequence);
  }
  case DicomElementKindEndOfItem: {
    if (walkStack_.empty())
      return nullptr;
    DCT_Node* item = walkStack_.back();
    walkStack_.pop_back();
    // The sequence stays on the stack while its items follow one another; only the finished item
    // was popped.
    DCT_Node* next = Lib::dcAccGetNext(item);
    if (next == nullptr)
      return WalkMarker(DicomElementKindEndOfSequence);
    walkNode_ = next;
    auto element = NewElement(DicomAttribute(), next, DefaultCharSet());
    element->kind = DicomElementKindItem;
    walkKind_ = DicomElementKindItem;
    return element;
  }
  default:
    return nullptr;
  }
}

std::unique_ptr<DataAdapter> NewEtiamFileDataAdapter(const std::string& path)
{
  return std::make_unique<EtiamFileDataAdapter>(path);
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
