#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velor::dcmacc {

// One fragment of encapsulated pixel data: its bytes and where they start in the file the node
// was read from (-1 once written in memory).
struct Fragment
{
  std::vector<uint8_t> bytes;
  int64_t fileOffset = -1;
};

// Library VR code of a node that has none yet (containers, elements the dictionary lacks).
constexpr int32_t kNoValueRep = -1;

} // namespace velor::dcmacc

// One node of a parsed data set: a container (the data set itself or a sequence item), whose
// children are elements in tag order, or an element with its tag, library VR code and value
// bytes (always little-endian). A sequence element's children are its items. Handles stay valid
// for the life of the tree: changing a node's VR or value never replaces the node.
class __attribute__((visibility("default"))) DCT_Node
{
public:
  static std::unique_ptr<DCT_Node> NewContainer();
  static std::unique_ptr<DCT_Node> NewElement(uint16_t group, uint16_t element, int32_t valueRep);

  DCT_Node(const DCT_Node&) = delete;
  DCT_Node& operator=(const DCT_Node&) = delete;
  ~DCT_Node();

  // The child element with this tag; on a sequence, the first match among its items.
  DCT_Node* FindNode(uint16_t group, uint16_t element) const;
  // The same by the library's element identifier (Rows, Columns, Bits Allocated, Bits Stored,
  // Icon Image Sequence, Pixel Data); null for any other identifier.
  DCT_Node* FindNode(int32_t elementId) const;
  // Copies at most bufferSize bytes of the value; a zero byte follows them when room is left.
  // Answers the number of bytes copied, 0 when there is no value.
  uint32_t GetValue(void* buffer, uint32_t bufferSize) const;
  // The first value as an unsigned 16-bit number, 0 without one.
  uint16_t GetUSValue() const;
  // The first item of a sequence.
  DCT_Node* SeqGetHead() const;
  int32_t IsEncodedPixelData() const;
  // Copies native frame `frame` of byteCount bytes; nonzero on success.
  int32_t GetPixelData(int32_t frame, uint32_t byteCount, void* buffer) const;

  // Read straight from the node: the next sibling (an item's next item), the value bytes.
  DCT_Node* Next() const;
  const uint8_t* ValueBytes() const { return value_.data(); }
  uint32_t ValueLength() const { return static_cast<uint32_t>(value_.size()); }

  bool IsContainer() const { return container_; }
  bool IsSequence() const;
  uint16_t Group() const { return group_; }
  uint16_t Element() const { return element_; }
  uint32_t Tag() const { return (static_cast<uint32_t>(group_) << 16) | element_; }
  int32_t ValueRep() const { return valueRep_; }
  DCT_Node* Parent() const { return parent_; }
  DCT_Node* Root();
  const std::vector<std::unique_ptr<DCT_Node>>& Children() const { return children_; }
  DCT_Node* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  const std::vector<uint8_t>& Value() const { return value_; }

  // Editing. SetValueRep refuses SQ on an element holding a value and any other VR on a
  // sequence holding items.
  bool SetValueRep(int32_t valueRep);
  bool SetValue(const void* bytes, uint32_t length);
  void SetValue(std::vector<uint8_t> bytes) { value_ = std::move(bytes); }
  // Inserts an element into a container in tag order; an existing element of that tag is
  // answered unchanged.
  DCT_Node* InsertElement(std::unique_ptr<DCT_Node> element);
  // Appends an element without looking at the order (the reader fills containers in file order).
  DCT_Node* AppendChild(std::unique_ptr<DCT_Node> child);
  // Removes a direct child; false when it is not one.
  bool RemoveChild(const DCT_Node* child);

  // Encapsulated pixel data: the offset table and the fragments as stored.
  bool IsEncapsulated() const { return encapsulated_; }
  void MakeEncapsulated(std::vector<uint8_t> offsetTable,
                        std::vector<velor::dcmacc::Fragment> fragments);
  // Encapsulated pixel data made in memory: one empty fragment per frame.
  void MakeFrameSlots(int32_t frameCount);
  const std::vector<uint8_t>& OffsetTable() const { return offsetTable_; }
  const std::vector<velor::dcmacc::Fragment>& Fragments() const { return fragments_; }
  // Replaces the fragment holding frame `frame`; odd lengths get a zero pad byte.
  bool SetFrameFragment(int32_t frame, const void* bytes, uint32_t length);
  // The fragments [first, first + count) that make frame `frame`; false when none are found.
  bool FrameFragments(int32_t frame, size_t& first, size_t& count) const;
  // The fragment that holds frame `frame` alone, or null when the frame is not one fragment.
  const velor::dcmacc::Fragment* FrameFragment(int32_t frame) const;
  // The bytes of a frame's fragments joined: their count (0 when the frame is not found), and a
  // copy that succeeds only for exactly that count.
  uint64_t EncodedFrameSize(int32_t frame) const;
  int32_t GetEncodedFrame(int32_t frame, uint32_t byteCount, void* buffer) const;
  // A data set read from a file remembers whether its sequences had undefined lengths, so that
  // saving writes them the same way.
  void SetUndefinedLengths(bool undefined) { undefinedLengths_ = undefined; }
  bool UndefinedLengths() const { return undefinedLengths_; }
  // True when every fragment was set after the node was made in memory (offsets are computed).
  bool FramesInMemory() const { return framesInMemory_; }

private:
  DCT_Node() = default;
  int32_t NumberOfFrames() const;
  void Reindex(size_t from);

  bool container_ = false;
  uint16_t group_ = 0;
  uint16_t element_ = 0;
  int32_t valueRep_ = velor::dcmacc::kNoValueRep;
  std::vector<uint8_t> value_;
  std::vector<std::unique_ptr<DCT_Node>> children_;
  DCT_Node* parent_ = nullptr;
  size_t index_ = 0;
  bool encapsulated_ = false;
  bool framesInMemory_ = false;
  bool undefinedLengths_ = false;
  std::vector<uint8_t> offsetTable_;
  std::vector<velor::dcmacc::Fragment> fragments_;
};
