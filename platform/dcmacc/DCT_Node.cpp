/*
 * Holds a DICOM data set as a tree and answers lookups, edits and pixel data reads on it.
 * Containers keep elements in tag order for binary search, sequences hold items, and other
 * elements hold value bytes or encapsulated fragments. Parents own their children; parent_ and
 * index_ are back links that insertion and removal must keep current, because Next and RemoveChild
 * depend on them. FrameFragments maps a frame number to its fragments, and the methods that size
 * and copy encoded frames build on it.
 */
#include "platform/dcmacc/DCT_Node.h"

#include <algorithm>
#include <cstring>

#include "platform/dcmacc/LibraryVr.h"

namespace {

using velor::dcmacc::Fragment;

struct ElementId
{
  int32_t id;
  uint16_t group;
  uint16_t element;
};

// The library's element identifiers that callers look elements up by.
constexpr ElementId kElementIds[] = {
    {526, 0x0028, 0x0010},  // Rows
    {527, 0x0028, 0x0011},  // Columns
    {535, 0x0028, 0x0100},  // Bits Allocated
    {536, 0x0028, 0x0101},  // Bits Stored
    {920, 0x0088, 0x0200},  // Icon Image Sequence
    {1788, 0x7FE0, 0x0010}, // Pixel Data
};

constexpr uint16_t kNumberOfFramesGroup = 0x0028;
constexpr uint16_t kNumberOfFramesElement = 0x0008;

// Assembles the number byte by byte, so host byte order and alignment do not matter: 10 02 00 00
// gives 0x210. The caller guarantees four readable bytes.
uint32_t ReadLittle32(const uint8_t* bytes)
{
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

std::unique_ptr<DCT_Node> DCT_Node::NewContainer()
{
  std::unique_ptr<DCT_Node> node(new DCT_Node());
  node->container_ = true;
  return node;
}

std::unique_ptr<DCT_Node> DCT_Node::NewElement(uint16_t group, uint16_t element, int32_t valueRep)
{
  std::unique_ptr<DCT_Node> node(new DCT_Node());
  node->group_ = group;
  node->element_ = element;
  node->valueRep_ = valueRep;
  return node;
}

DCT_Node::~DCT_Node()
{
  // Deep trees are freed level by level without recursing through every destructor.
  std::vector<std::unique_ptr<DCT_Node>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<DCT_Node> node = std::move(pending.back());
    pending.pop_back();
    // The children move to the pending list before their parent dies at the end of this pass, so
    // its own destructor finds nothing to walk and the stack stays shallow however deep the items
    // nest.
    for (auto& child : node->children_)
      pending.push_back(std::move(child));
    node->children_.clear();
  }
}

bool DCT_Node::IsSequence() const
{
  return !container_ && valueRep_ == velor::dcmacc::kVrSQ;
}

DCT_Node* DCT_Node::Root()
{
  DCT_Node* node = this;
  while (node->parent_ != nullptr)
    node = node->parent_;
  return node;
}

// A sequence asks its items in order and skips those that lack the tag. A container looks only at
// its direct children and does not descend into nested sequences.
DCT_Node* DCT_Node::FindNode(uint16_t group, uint16_t element) const
{
  if (IsSequence()) {
    for (const auto& item : children_) {
      if (DCT_Node* found = item->FindNode(group, element))
        return found;
    }
    return nullptr;
  }
  if (!container_)
    return nullptr;
  const uint32_t tag = (static_cast<uint32_t>(group) << 16) | element;
  // The binary search needs the children in ascending tag order, group first and then element.
  const auto at = std::lower_bound(children_.begin(), children_.end(), tag,
                                   [](const auto& child, uint32_t t) { return child->Tag() < t; });
  if (at == children_.end() || (*at)->Tag() != tag)
    return nullptr;
  return at->get();
}

DCT_Node* DCT_Node::FindNode(int32_t elementId) const
{
  for (const ElementId& id : kElementIds) {
    if (id.id == elementId)
      return FindNode(id.group, id.element);
  }
  return nullptr;
}

// A 3-byte value read into 8 bytes returns 3 and sets the fourth byte to zero. A value that fills
// the buffer gets no zero byte, so callers must go by the count. With no value the buffer is left
// untouched.
uint32_t DCT_Node::GetValue(void* buffer, uint32_t bufferSize) const
{
  if (buffer == nullptr || bufferSize == 0 || value_.empty())
    return 0;
  const uint32_t count = std::min(bufferSize, ValueLength());
  std::memcpy(buffer, value_.data(), count);
  if (count < bufferSize)
    static_cast<uint8_t*>(buffer)[count] = 0;
  return count;
}

uint16_t DCT_Node::GetUSValue() const
{
  if (value_.size() < 2)
    return 0;
  // The low byte comes first, so bytes 00 02 read as 512. The VR is not checked.
  return static_cast<uint16_t>(value_[0] | (value_[1] << 8));
}

DCT_Node* DCT_Node::SeqGetHead() const
{
  return IsSequence() ? FirstChild() : nullptr;
}

int32_t DCT_Node::IsEncodedPixelData() const
{
  return encapsulated_ ? 1 : 0;
}

int32_t DCT_Node::GetPixelData(int32_t frame, uint32_t byteCount, void* buffer) const
{
  if (encapsulated_ || container_ || buffer == nullptr || byteCount == 0 || frame < 0)
    return 0;
  // The product is taken in 64 bits so that large frame numbers cannot wrap. Frame 2 of 1000 bytes
  // starts at 2000 and needs a value of at least 3000 bytes.
  const uint64_t start = static_cast<uint64_t>(frame) * byteCount;
  if (start + byteCount > value_.size())
    return 0;
  std::memcpy(buffer, value_.data() + start, byteCount);
  return 1;
}

DCT_Node* DCT_Node::Next() const
{
  if (parent_ == nullptr || index_ + 1 >= parent_->children_.size())
    return nullptr;
  return parent_->children_[index_ + 1].get();
}

// Only the VR code changes; value bytes are kept as they are and not converted. Fragments count as
// a value here, so encapsulated data cannot become a sequence.
bool DCT_Node::SetValueRep(int32_t valueRep)
{
  if (container_ || !velor::dcmacc::IsKnownVr(valueRep))
    return false;
  const bool toSequence = valueRep == velor::dcmacc::kVrSQ;
  if (toSequence && (!value_.empty() || encapsulated_))
    return false;
  if (!toSequence && !children_.empty())
    return false;
  valueRep_ = valueRep;
  return true;
}

bool DCT_Node::SetValue(const void* bytes, uint32_t length)
{
  if (container_ || IsSequence() || (bytes == nullptr && length != 0))
    return false;
  const auto* first = static_cast<const uint8_t*>(bytes);
  value_.assign(first, first + length);
  // A plain value ends any encapsulation, so the flags, table and fragments are reset together. If
  // encapsulated_ stayed set, GetPixelData would refuse the new bytes.
  encapsulated_ = false;
  framesInMemory_ = false;
  offsetTable_.clear();
  fragments_.clear();
  return true;
}

DCT_Node* DCT_Node::InsertElement(std::unique_ptr<DCT_Node> element)
{
  if (!container_ || element == nullptr)
    return nullptr;
  const uint32_t tag = element->Tag();
  const auto at = std::lower_bound(children_.begin(), children_.end(), tag,
                                   [](const auto& child, uint32_t t) { return child->Tag() < t; });
  // The element passed in is destroyed in this case, so callers must continue with the returned
  // pointer and not one they kept.
  if (at != children_.end() && (*at)->Tag() == tag)
    return at->get();
  const size_t index = static_cast<size_t>(at - children_.begin());
  element->parent_ = this;
  DCT_Node* inserted = element.get();
  children_.insert(at, std::move(element));
  // Every child from the insertion point on has moved up by one; those before it keep their index.
  Reindex(index);
  return inserted;
}

// Serves both sequence items and elements. Elements must arrive in ascending tag order, since
// FindNode searches on that order and nothing here checks it.
DCT_Node* DCT_Node::AppendChild(std::unique_ptr<DCT_Node> child)
{
  if (child == nullptr)
    return nullptr;
  child->parent_ = this;
  child->index_ = children_.size();
  children_.push_back(std::move(child));
  return children_.back().get();
}

bool DCT_Node::RemoveChild(const DCT_Node* child)
{
  if (child == nullptr || child->parent_ != this || child->index_ >= children_.size() ||
      children_[child->index_].get() != child)
    return false;
  const size_t index = child->index_;
  // Erasing destroys the child with its whole subtree, so pointers to any node in it end here.
  // Later siblings move down by one and need new indexes.
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  Reindex(index);
  return true;
}

void DCT_Node::Reindex(size_t from)
{
  for (size_t i = from; i < children_.size(); ++i)
    children_[i]->index_ = i;
}

void DCT_Node::MakeEncapsulated(std::vector<uint8_t> offsetTable, std::vector<Fragment> fragments)
{
  value_.clear();
  encapsulated_ = true;
  framesInMemory_ = false;
  offsetTable_ = std::move(offsetTable);
  fragments_ = std::move(fragments);
}

void DCT_Node::MakeFrameSlots(int32_t frameCount)
{
  MakeEncapsulated({}, std::vector<Fragment>(static_cast<size_t>(frameCount)));
  // MakeEncapsulated clears this flag, so it has to be set afterwards.
  framesInMemory_ = true;
}

bool DCT_Node::SetFrameFragment(int32_t frame, const void* bytes, uint32_t length)
{
  if (!encapsulated_ || frame < 0 || (bytes == nullptr && length != 0))
    return false;
  if (static_cast<size_t>(frame) >= fragments_.size())
    return false;
  // A frame can be replaced only where frames and fragments correspond one to one.
  if (!framesInMemory_ && FrameFragment(frame) == nullptr)
    return false;
  Fragment& fragment = fragments_[static_cast<size_t>(frame)];
  const auto* first = static_cast<const uint8_t*>(bytes);
  fragment.bytes.assign(first, first + length);
  if (fragment.bytes.size() % 2 != 0)
    fragment.bytes.push_back(0); // items hold an even number of bytes
  fragment.fileOffset = -1;
  return true;
}

// Reads the count from the element's sibling in the same container. A missing, empty, unreadable
// or non-positive count is taken as 1.
int32_t DCT_Node::NumberOfFrames() const
{
  if (parent_ == nullptr)
    return 1;
  const DCT_Node* frames = parent_->FindNode(kNumberOfFramesGroup, kNumberOfFramesElement);
  if (frames == nullptr || frames->value_.empty())
    return 1;
  // The value bytes need not end in zero, so they are copied into a string before atoi reads them.
  const std::string text(frames->value_.begin(), frames->value_.end());
  const int32_t count = std::atoi(text.c_str());
  return count > 0 ? count : 1;
}

namespace {

// Whether a fragment opens a compressed stream (JPEG SOI FFD8, JPEG 2000 SOC FF4F) and whether it
// closes one (EOI and EOC are both FFD9, perhaps followed by a few zero bytes: the pad byte that
// evens the item, or the padding of encoders that round fragments up further).
bool OpensStream(const std::vector<uint8_t>& bytes)
{
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] == 0xD8 || bytes[1] == 0x4F);
}

bool ClosesStream(const std::vector<uint8_t>& bytes)
{
  constexpr size_t kMostPadAfterEnd = 8;
  size_t end = bytes.size();
  // Up to eight trailing zeros are skipped: FF D9 00 still closes a stream, while nine zeros after
  // FF D9 do not. Stopping at two bytes leaves the marker test something to read.
  while (end > 2 && bytes.size() - end < kMostPadAfterEnd && bytes[end - 1] == 0x00)
    --end;
  return end >= 2 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9;
}

} // namespace

// Frames made in memory map one to one. Otherwise an offset table, when present, decides alone,
// and one that does not fit fails the call without trying the stream markers. On failure count
// stays 0, but first may already have moved.
bool DCT_Node::FrameFragments(int32_t frame, size_t& first, size_t& count) const
{
  first = 0;
  count = 0;
  if (!encapsulated_ || frame < 0)
    return false;
  const size_t index = static_cast<size_t>(frame);
  if (framesInMemory_) {
    if (index >= fragments_.size())
      return false;
    first = index;
    count = 1;
    return true;
  }
  if (offsetTable_.size() >= 4) {
    // The offset table gives where each frame starts among the fragment items (8-byte headers);
    // the frame runs to the next entry's item, the last one to the end.
    const size_t entries = offsetTable_.size() / 4;
    if (index >= entries)
      return false;
    const uint32_t start = ReadLittle32(offsetTable_.data() + 4 * index);
    // Table entries are 32-bit, so UINT64_MAX cannot clash with a real offset and can stand for no
    // next entry.
    const uint64_t end =
        index + 1 < entries ? ReadLittle32(offsetTable_.data() + 4 * (index + 1)) : UINT64_MAX;
    // Fragments of 100, 50 and 200 bytes start at 0, 108 and 166. With table entries 0 and 166,
    // frame 0 gets first 0 and count 2, and frame 1 gets first 2 and count 1.
    uint64_t position = 0;
    size_t i = 0;
    while (i < fragments_.size() && position < start)
      position += 8 + fragments_[i++].bytes.size();
    // The walk passes over a start that lies inside an item: 100 would end at 108 and is refused.
    // So is a start beyond the last item.
    if (position != start || i == fragments_.size())
      return false;
    first = i;
    while (i < fragments_.size() && position < end)
      position += 8 + fragments_[i++].bytes.size();
    // The next entry must fall on an item too, or the table does not describe these fragments.
    if (end != UINT64_MAX && position != end)
      return false;
    count = i - first;
    return true;
  }
  // Without a table: a single frame in all the fragments, one fragment per frame, or frames
  // found by their streams' markers: a frame ends with the fragment that closes its stream and
  // the next fragment opens the next one.
  const size_t frames = static_cast<size_t>(NumberOfFrames());
  if (index >= frames || fragments_.size() < frames)
    return false;
  if (frames == 1 || fragments_.size() == frames) {
    first = frames == 1 ? 0 : index;
    count = frames == 1 ? fragments_.size() : 1;
    return true;
  }
  // Four fragments where the first and third open a stream and the second and fourth close one
  // give starts 0 and 2, so frame 1 has first 2 and count 2.
  std::vector<size_t> starts;
  bool previousCloses = true;
  for (size_t i = 0; i < fragments_.size(); ++i) {
    const bool opens = OpensStream(fragments_[i].bytes);
    if (i == 0 && !opens)
      return false;
    // Both conditions are needed: opening bytes in the middle of a stream do not begin a frame
    // unless the fragment before closed its stream.
    if (previousCloses && opens)
      starts.push_back(i);
    previousCloses = ClosesStream(fragments_[i].bytes);
  }
  // When the starts disagree with the frame count, no frame is answered, not even the ones that
  // were found.
  if (starts.size() != frames)
    return false;
  first = starts[index];
  count = (index + 1 < frames ? starts[index + 1] : fragments_.size()) - first;
  return true;
}

const Fragment* DCT_Node::FrameFragment(int32_t frame) const
{
  size_t first = 0;
  size_t count = 0;
  // The pointer refers into fragments_ and ends when MakeEncapsulated or SetValue replaces that
  // list.
  return FrameFragments(frame, first, count) && count == 1 ? &fragments_[first] : nullptr;
}

// Pad bytes stored in the fragments are counted, so this is the exact byteCount that
// GetEncodedFrame expects.
uint64_t DCT_Node::EncodedFrameSize(int32_t frame) const
{
  size_t first = 0;
  size_t count = 0;
  if (!FrameFragments(frame, first, count))
    return 0;
  uint64_t size = 0;
  for (size_t i = first; i < first + count; ++i)
    size += fragments_[i].bytes.size();
  return size;
}

int32_t DCT_Node::GetEncodedFrame(int32_t frame, uint32_t byteCount, void* buffer) const
{
  size_t first = 0;
  size_t count = 0;
  // The exact size match keeps the copy loop within the buffer. Since byteCount 0 is refused, a
  // frame with only empty fragments fails like a missing one.
  if (buffer == nullptr || byteCount == 0 || !FrameFragments(frame, first, count) ||
      EncodedFrameSize(frame) != byteCount)
    return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  for (size_t i = first; i < first + count; ++i) {
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!fragments_[i].bytes.empty())
      std::memcpy(out, fragments_[i].bytes.data(), fragments_[i].bytes.size());
    out += fragments_[i].bytes.size();
  }
  return 1;
}
