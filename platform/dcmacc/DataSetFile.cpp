#include "platform/dcmacc/DataSetFile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcostrmf.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dctk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dcmacc/LibraryVr.h"
#include "platform/dcmacc/MemoryInputStream.h"
#include "platform/dcmacc/SteppedRead.h"
#include "platform/dcmacc/ToolkitLog.h"

namespace velor::dcmacc {

// Values are kept little-endian and handed to the toolkit as native arrays.
static_assert(std::endian::native == std::endian::little,
              "the library runs on little-endian hosts");

namespace {

constexpr uint16_t kMetaGroup = 0x0002;

struct ReadContext
{
  E_TransferSyntax transferSyntax = EXS_Unknown;
  const FileLayout* layout = nullptr;
  size_t nextEncapsulated = 0;
};

void ReadItem(DcmItem& item, DCT_Node& container, ReadContext& context);

// Calls visit on each child of a toolkit item or sequence, in order. The toolkit finds a child
// by its index by walking its list from one end, so a loop over indices would cost the square of
// the count (a sequence of a million items, say); each child is taken from the one before
// instead, which costs one step while the list still stands there: nothing visit does moves it.
template <class Container, class Visit>
void ForEachChild(Container& container, Visit&& visit)
{
  for (DcmObject* child = container.nextInContainer(nullptr); child != nullptr;
       child = container.nextInContainer(child))
    visit(*child);
}

// The bytes of a byte or word string as the toolkit holds them (in machine order, which is
// little-endian), or null.
const uint8_t* HeldBytes(DcmElement& element)
{
  Uint8* bytes = nullptr;
  Uint16* words = nullptr;
  switch (element.getVR()) {
  case EVR_OB:
  case EVR_UN:
    return element.getUint8Array(bytes).good() ? bytes : nullptr;
  case EVR_OW:
    return element.getUint16Array(words).good() ? reinterpret_cast<const uint8_t*>(words) : nullptr;
  default:
    return nullptr;
  }
}

// `held`: the toolkit holds the value as it is (not encapsulated pixel data).
std::vector<uint8_t> LittleEndianValue(DcmElement& element, bool held)
{
  // Long values (pixel data above all) are copied once, without clearing a buffer first.
  const Uint32 length = element.getLength();
  if (held && length != 0 && length != DCM_UndefinedLength) {
    if (const uint8_t* bytes = HeldBytes(element))
      return std::vector<uint8_t>(bytes, bytes + length);
  }
  std::vector<uint8_t> value(element.getLength());
  if (!value.empty() && element
                            .getPartialValue(value.data(), 0, static_cast<Uint32>(value.size()),
                                             nullptr, EBO_LittleEndian)
                            .bad())
    value.clear();
  return value;
}

std::vector<uint8_t> ItemBytes(DcmPixelItem& item)
{
  Uint8* bytes = nullptr;
  const Uint32 length = item.getLength();
  if (length == 0 || item.getUint8Array(bytes).bad() || bytes == nullptr)
    return {};
  return std::vector<uint8_t>(bytes, bytes + length);
}

// Encapsulated pixel data: the offset table and the fragments, with the file offsets the walk
// found when its items match the toolkit's.
bool ReadEncapsulated(DcmPixelData& pixelData, DCT_Node& node, ReadContext& context)
{
  DcmPixelSequence* sequence = nullptr;
  if (!DcmXfer(context.transferSyntax).isEncapsulated() ||
      pixelData.getEncapsulatedRepresentation(context.transferSyntax, nullptr, sequence).bad() ||
      sequence == nullptr || sequence->card() == 0)
    return false;
  const std::vector<ValueSpan>* spans = nullptr;
  if (context.layout != nullptr && context.layout->offsetsValid &&
      context.nextEncapsulated < context.layout->encapsulated.size())
    spans = &context.layout->encapsulated[context.nextEncapsulated++];
  if (spans != nullptr && spans->size() != sequence->card())
    spans = nullptr;

  std::vector<uint8_t> offsetTable;
  std::vector<Fragment> fragments;
  size_t i = 0;
  ForEachChild(*sequence, [&](DcmObject& child) {
    // A pixel sequence holds pixel items only.
    std::vector<uint8_t> bytes = ItemBytes(static_cast<DcmPixelItem&>(child));
    if (spans != nullptr && (*spans)[i].length != bytes.size())
      spans = nullptr;
    if (i++ == 0)
      offsetTable = std::move(bytes);
    else
      fragments.push_back(Fragment{std::move(bytes), -1});
  });
  if (spans != nullptr) {
    for (size_t i = 0; i < fragments.size(); ++i)
      fragments[i].fileOffset = (*spans)[i + 1].offset;
  }
  node.MakeEncapsulated(std::move(offsetTable), std::move(fragments));
  return true;
}

std::unique_ptr<DCT_Node> ReadElement(DcmElement& element, ReadContext& context)
{
  const DcmTag& tag = element.getTag();
  const DcmEVR vr = element.ident();
  if (vr == EVR_SQ) {
    auto node = DCT_Node::NewElement(tag.getGTag(), tag.getETag(), kVrSQ);
    ForEachChild(static_cast<DcmSequenceOfItems&>(element), [&](DcmObject& child) {
      auto item = DCT_Node::NewContainer();
      ReadItem(static_cast<DcmItem&>(child), *item, context);
      node->AppendChild(std::move(item));
    });
    return node;
  }
  auto node = DCT_Node::NewElement(tag.getGTag(), tag.getETag(), FromToolkitVr(element.getVR()));
  if (vr == EVR_PixelData && ReadEncapsulated(static_cast<DcmPixelData&>(element), *node, context))
    return node;
  node->SetValue(LittleEndianValue(element, vr != EVR_PixelData ||
                                                !DcmXfer(context.transferSyntax).isEncapsulated()));
  return node;
}

void ReadItem(DcmItem& item, DCT_Node& container, ReadContext& context)
{
  ForEachChild(item, [&](DcmObject& child) {
    container.InsertElement(ReadElement(static_cast<DcmElement&>(child), context));
  });
}

// Writing.

using ElementPtr = std::unique_ptr<DcmElement>;

// Long byte and word strings (pixel data above all) are not copied into the toolkit: it reads
// them from the tree, block by block through its write cache, as it writes the element, and
// swaps the words itself when the file is big endian. The tree outlives the save.
constexpr size_t kStreamedValue = 64 * 1024;

bool BuildItem(const DCT_Node& container, DcmItem& item, E_TransferSyntax transferSyntax);

// A VR the toolkit writes: the library's ambiguous codes resolved, codes it lacks as UN.
DcmEVR WritableVr(const DCT_Node& node)
{
  DcmEVR vr = static_cast<DcmEVR>(ToToolkitVr(node.ValueRep()));
  if (node.ValueRep() == kNoValueRep)
    vr = static_cast<DcmEVR>(ToToolkitVr(DictionaryVr(node.Group(), node.Element())));
  switch (vr) {
  case EVR_xs:
    return EVR_US;
  case EVR_ox:
    return node.ValueLength() % 2 == 0 ? EVR_OW : EVR_OB;
  case EVR_OV:
  case EVR_SV:
  case EVR_UV:
  case EVR_UNKNOWN:
    return EVR_UN;
  default:
    return vr;
  }
}

// The value as numbers of type T. The bytes come from a vector, whose storage is aligned for
// any of them; the toolkit copies them once.
template <typename T>
const T* Numbers(const uint8_t* bytes)
{
  return reinterpret_cast<const T*>(bytes);
}

// Hands the value to the toolkit, which keeps its own copy: the only copy made here.
OFCondition PutValue(DcmElement& element, DcmEVR vr, const uint8_t* bytes, size_t length)
{
  if (length == 0)
    return EC_Normal;
  switch (vr) {
  case EVR_US:
  case EVR_OW:
    return element.putUint16Array(Numbers<Uint16>(bytes), length / 2);
  case EVR_AT:
    return element.putUint16Array(Numbers<Uint16>(bytes), length / 4);
  case EVR_SS:
    return element.putSint16Array(Numbers<Sint16>(bytes), length / 2);
  case EVR_UL:
  case EVR_OL:
    return element.putUint32Array(Numbers<Uint32>(bytes), length / 4);
  case EVR_SL:
    return element.putSint32Array(Numbers<Sint32>(bytes), length / 4);
  case EVR_FL:
  case EVR_OF:
    return element.putFloat32Array(Numbers<Float32>(bytes), length / 4);
  case EVR_FD:
  case EVR_OD:
    return element.putFloat64Array(Numbers<Float64>(bytes), length / 8);
  case EVR_OB:
  case EVR_UN:
    return element.putUint8Array(bytes, length);
  default:
    return element.putString(reinterpret_cast<const char*>(bytes), static_cast<Uint32>(length));
  }
}

void AppendLittle32(std::vector<uint8_t>& bytes, uint32_t value)
{
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
}

ElementPtr BuildEncapsulated(const DCT_Node& node, E_TransferSyntax transferSyntax)
{
  std::vector<uint8_t> offsetTable = node.OffsetTable();
  if (node.FramesInMemory()) {
    // One fragment per frame: the table gives where each starts, for more than one frame.
    offsetTable.clear();
    uint32_t position = 0;
    for (const Fragment& fragment : node.Fragments()) {
      if (fragment.bytes.empty())
        return nullptr; // a frame never written
      if (node.Fragments().size() > 1)
        AppendLittle32(offsetTable, position);
      position += 8 + static_cast<uint32_t>(fragment.bytes.size() + fragment.bytes.size() % 2);
    }
  }
  auto sequence = std::make_unique<DcmPixelSequence>(DCM_PixelSequenceTag);
  auto table = std::make_unique<DcmPixelItem>(DCM_PixelItemTag);
  if (!offsetTable.empty() && table->putUint8Array(offsetTable.data(), offsetTable.size()).bad())
    return nullptr;
  sequence->insert(table.release());
  for (const Fragment& fragment : node.Fragments()) {
    auto item = std::make_unique<DcmPixelItem>(DCM_PixelItemTag);
    const std::vector<uint8_t>* bytes = &fragment.bytes;
    std::vector<uint8_t> padded;
    if (bytes->size() % 2 != 0) {
      padded.reserve(bytes->size() + 1);
      padded.assign(bytes->begin(), bytes->end());
      padded.push_back(0); // items hold an even number of bytes
      bytes = &padded;
    }
    if (!bytes->empty() && item->putUint8Array(bytes->data(), bytes->size()).bad())
      return nullptr;
    sequence->insert(item.release());
  }
  auto pixelData = std::make_unique<DcmPixelData>(DcmTag(DCM_PixelData, EVR_OB));
  pixelData->putOriginalRepresentation(transferSyntax, nullptr, sequence.release());
  return pixelData;
}

ElementPtr BuildElement(const DCT_Node& node, E_TransferSyntax transferSyntax)
{
  if (node.IsSequence()) {
    auto sequence =
        std::make_unique<DcmSequenceOfItems>(DcmTag(node.Group(), node.Element(), EVR_SQ));
    for (const auto& child : node.Children()) {
      auto item = std::make_unique<DcmItem>();
      if (!BuildItem(*child, *item, transferSyntax) || sequence->append(item.get()).bad())
        return nullptr;
      item.release(); // owned by the sequence
    }
    return sequence;
  }
  if (node.IsEncapsulated())
    return BuildEncapsulated(node, transferSyntax);
  // The VR is always given: the toolkit would make a private tag without its creator UN.
  const DcmEVR vr = WritableVr(node);
  DcmElement* created = nullptr;
  if (DcmItem::newDicomElementWithVR(created, DcmTag(node.Group(), node.Element(), vr)).bad() ||
      created == nullptr)
    return nullptr;
  ElementPtr element(created);
  const std::vector<uint8_t>& value = node.Value();
  if ((vr == EVR_OB || vr == EVR_OW) && value.size() >= kStreamedValue && value.size() % 2 == 0 &&
      value.size() < DCM_UndefinedLength) {
    auto factory = std::make_unique<MemoryStreamFactory>(
        value.data(), static_cast<offile_off_t>(value.size()), 0);
    if (element
            ->createValueFromTempFile(factory.get(), static_cast<Uint32>(value.size()),
                                      EBO_LittleEndian)
            .bad())
      return nullptr;
    factory.release(); // the element's from here on
    return element;
  }
  if (value.size() % 2 == 0) {
    if (PutValue(*element, vr, value.data(), value.size()).bad())
      return nullptr;
    return element;
  }
  // An odd length gets its pad byte in a copy (texts and odd byte strings, all short).
  std::vector<uint8_t> padded;
  padded.reserve(value.size() + 1);
  padded.assign(value.begin(), value.end());
  padded.push_back(DcmVR(vr).isaString() && vr != EVR_UI ? ' ' : 0);
  if (PutValue(*element, vr, padded.data(), padded.size()).bad())
    return nullptr;
  return element;
}

bool BuildItem(const DCT_Node& container, DcmItem& item, E_TransferSyntax transferSyntax)
{
  for (const auto& child : container.Children()) {
    ElementPtr element = BuildElement(*child, transferSyntax);
    if (element == nullptr || item.insert(element.get(), true).bad())
      return false;
    element.release(); // owned by the item
  }
  return true;
}

std::string Text(const DCT_Node* node)
{
  if (node == nullptr)
    return {};
  std::string text(node->Value().begin(), node->Value().end());
  while (!text.empty() && (text.back() == 0 || text.back() == ' '))
    text.pop_back();
  return text;
}

// The meta values the tree holds, completed where they are missing.
bool CompleteMeta(DcmMetaInfo& meta, const DCT_Node& root, E_TransferSyntax transferSyntax)
{
  if (!meta.tagExists(DCM_FileMetaInformationVersion)) {
    const Uint8 version[] = {0, 1};
    if (meta.putAndInsertUint8Array(DCM_FileMetaInformationVersion, version, 2).bad())
      return false;
  }
  const std::string sopClass = Text(root.FindNode(0x0008, 0x0016));
  if (!meta.tagExists(DCM_MediaStorageSOPClassUID) && !sopClass.empty())
    meta.putAndInsertString(DCM_MediaStorageSOPClassUID, sopClass.c_str());
  const std::string sopInstance = Text(root.FindNode(0x0008, 0x0018));
  if (!meta.tagExists(DCM_MediaStorageSOPInstanceUID) && !sopInstance.empty())
    meta.putAndInsertString(DCM_MediaStorageSOPInstanceUID, sopInstance.c_str());
  if (meta.putAndInsertString(DCM_TransferSyntaxUID, DcmXfer(transferSyntax).getXferID()).bad())
    return false;
  if (!meta.tagExists(DCM_ImplementationClassUID))
    meta.putAndInsertString(DCM_ImplementationClassUID, OFFIS_IMPLEMENTATION_CLASS_UID);
  if (!meta.tagExists(DCM_ImplementationVersionName))
    meta.putAndInsertString(DCM_ImplementationVersionName, OFFIS_DTK_IMPLEMENTATION_VERSION_NAME);
  return meta
      .computeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit,
                                    EET_ExplicitLength)
      .good();
}

// The long byte or word string that ends the data set (the pixel data, as a rule) is not handed
// to the toolkit: once the toolkit has written everything before it, its header and the tree's
// bytes follow in one write, without a copy. Only in the native encodings, and only when no
// group length counts it.
const DCT_Node* ValueWrittenAfter(const DCT_Node& root, E_TransferSyntax transferSyntax)
{
  if (transferSyntax != EXS_LittleEndianExplicit && transferSyntax != EXS_LittleEndianImplicit &&
      transferSyntax != EXS_BigEndianExplicit)
    return nullptr;
  if (root.Children().empty())
    return nullptr;
  const DCT_Node& last = *root.Children().back();
  const DcmEVR vr = last.IsSequence() || last.IsEncapsulated() ? EVR_SQ : WritableVr(last);
  if (last.Group() == kMetaGroup || last.Element() == 0x0000 || (vr != EVR_OB && vr != EVR_OW) ||
      last.ValueLength() < kStreamedValue || last.ValueLength() % 2 != 0 ||
      last.ValueLength() >= DCM_UndefinedLength || root.FindNode(last.Group(), 0x0000) != nullptr)
    return nullptr;
  // The toolkit writes in tag order: the value must come last in that order too.
  for (const auto& child : root.Children()) {
    if (child.get() != &last && child->Tag() >= last.Tag())
      return nullptr;
  }
  return &last;
}

bool WriteAll(int descriptor, const uint8_t* bytes, size_t length)
{
  while (length != 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// The element as the toolkit encodes a byte or word string with an explicit length; the
// toolkit's own swap puts numbers and words in the transfer syntax's byte order.
bool WriteValueAfter(FILE* file, const DCT_Node& node, E_TransferSyntax transferSyntax)
{
  const DcmXfer xfer(transferSyntax);
  const E_ByteOrder order = xfer.getByteOrder();
  const DcmEVR vr = WritableVr(node);
  const uint32_t length = node.ValueLength();
  std::vector<uint8_t> header;
  const auto put = [&](auto number) {
    swapIfNecessary(order, gLocalByteOrder, &number, sizeof(number), sizeof(number));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&number);
    header.insert(header.end(), bytes, bytes + sizeof(number));
  };
  put(static_cast<uint16_t>(node.Group()));
  put(static_cast<uint16_t>(node.Element()));
  if (xfer.isExplicitVR()) {
    const char* name = DcmVR(vr).getValidVRName();
    header.insert(header.end(),
                  {static_cast<uint8_t>(name[0]), static_cast<uint8_t>(name[1]), 0, 0});
  }
  put(length);
  // Straight to the descriptor: the buffer of the stream would only copy the value once more.
  if (std::fflush(file) != 0 || !WriteAll(fileno(file), header.data(), header.size()))
    return false;
  const uint8_t* bytes = node.ValueBytes();
  if (order == gLocalByteOrder || vr != EVR_OW)
    return WriteAll(fileno(file), bytes, length);
  // Words in the other byte order, swapped through a block at a time.
  std::vector<uint8_t> block(std::min<size_t>(length, size_t{1} << 20));
  for (uint32_t at = 0; at < length;) {
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(block.size()), length - at);
    std::memcpy(block.data(), bytes + at, count);
    swapIfNecessary(order, gLocalByteOrder, block.data(), count, 2);
    if (!WriteAll(fileno(file), block.data(), count))
      return false;
    at += count;
  }
  return true;
}

// The file's writes are gathered in blocks of this size: the toolkit hands a long value over in
// pieces of its write cache (64 KB), and every write call costs the file system its own work.
constexpr size_t kFileBuffer = size_t{1} << 20;

// Writes meta group and data set into the open file, which it closes.
bool WriteFile(DcmMetaInfo& meta, DcmDataset& dataset, const DCT_Node* after, FILE* file,
               E_TransferSyntax transferSyntax, E_EncodingType lengths)
{
  std::unique_ptr<char[]> buffer;
  if (after == nullptr)
    buffer.reset(new (std::nothrow) char[kFileBuffer]);
  if (buffer != nullptr)
    std::setvbuf(file, buffer.get(), _IOFBF, kFileBuffer);
  // The stream closes the file when it goes; the buffer outlives it.
  DcmOutputFileStream out(file);
  if (out.status().bad())
    return false;
  meta.transferInit();
  const bool metaWritten =
      meta.write(out, EXS_LittleEndianExplicit, EET_ExplicitLength, nullptr).good();
  meta.transferEnd();
  if (!metaWritten)
    return false;
  dataset.transferInit();
  const bool written =
      dataset.write(out, transferSyntax, lengths, nullptr, EGL_recalcGL, EPD_noChange).good();
  dataset.transferEnd();
  out.flush();
  if (!written || out.status().bad())
    return false;
  if (after != nullptr && !WriteValueAfter(file, *after, transferSyntax))
    return false;
  // What is still in the buffer is written here, where a failure is seen.
  return std::fflush(file) == 0 && std::ferror(file) == 0;
}

} // namespace

std::unique_ptr<DCT_Node> OpenDataSetFile(const std::string& path, FileLayout* layoutOut)
{
  const ToolkitLogScope quiet;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes))
    return nullptr;
  FileLayout layout = ScanBytes(bytes);
  if (HarmToToolkit(layout) != nullptr)
    return nullptr;
  DcmFileFormat file;
  if (ReadFileInSteps(file, bytes, layout.stepEnds).bad() || file.loadAllDataIntoMemory().bad())
    return nullptr;
  std::vector<uint8_t>().swap(bytes); // the toolkit holds every value now
  ReadContext context;
  context.transferSyntax = file.getDataset()->getOriginalXfer();
  context.layout = layout.readable ? &layout : nullptr;
  auto root = DCT_Node::NewContainer();
  root->SetUndefinedLengths(layout.undefinedLengths);
  ReadItem(*file.getMetaInfo(), *root, context);
  ReadItem(*file.getDataset(), *root, context);
  if (layoutOut != nullptr)
    *layoutOut = std::move(layout);
  return root;
}

bool SaveDataSetFile(const DCT_Node& root, const std::string& path)
{
  const ToolkitLogScope quiet;
  if (!root.IsContainer() || path.empty())
    return false;
  E_TransferSyntax transferSyntax = EXS_LittleEndianExplicit;
  if (const DCT_Node* uid = root.FindNode(kMetaGroup, 0x0010); uid != nullptr) {
    const std::string text = Text(uid);
    if (!text.empty())
      transferSyntax = DcmXfer(text.c_str()).getXfer();
  }
  if (transferSyntax == EXS_Unknown)
    return false;

  DcmMetaInfo meta;
  DcmDataset dataset;
  const DCT_Node* after = ValueWrittenAfter(root, transferSyntax);
  for (const auto& child : root.Children()) {
    if (child.get() == after)
      continue;
    ElementPtr element = BuildElement(*child, transferSyntax);
    DcmItem& target = child->Group() == kMetaGroup ? static_cast<DcmItem&>(meta) : dataset;
    if (element == nullptr || target.insert(element.get(), true).bad())
      return false;
    element.release(); // owned by the target
  }
  if (!CompleteMeta(meta, root, transferSyntax))
    return false;

  // Written beside the target and renamed over it, so that a failed save leaves the old file.
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0)
    return false;
  // The new file keeps the old one's permissions; a new one gets the usual ones.
  struct stat existing = {};
  fchmod(descriptor, stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
  FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    std::remove(temporary.c_str());
    return false;
  }
  const E_EncodingType lengths = root.UndefinedLengths() ? EET_UndefinedLength : EET_ExplicitLength;
  bool saved = false;
  try {
    saved = WriteFile(meta, dataset, after, file, transferSyntax, lengths) &&
            std::rename(temporary.c_str(), path.c_str()) == 0;
  } catch (...) {
    // The toolkit threw: the half-written file goes before the failure is answered.
  }
  if (!saved)
    std::remove(temporary.c_str());
  return saved;
}

} // namespace velor::dcmacc
