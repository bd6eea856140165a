// The functions callers use. Every handle may be null; a null handle answers failure.
#include <cstring>
#include <fstream>

#include "platform/dcmacc/DataSetFile.h"
#include "platform/dcmacc/DcmAcc.h"
#include "platform/dcmacc/DicomDirectory.h"
#include "platform/dcmacc/Guarded.h"
#include "platform/dcmacc/LibraryVr.h"
#include "platform/win32/GatedCall.h"

using velor::dcmacc::DicomDirectory;
using velor::dcmacc::DirectoryRecord;
using velor::dcmacc::Guarded;
using velor::dcmacc::RecordList;

namespace {

// Every function is a call into this module from another (the bridge, a plug-in's writer thread,
// the data source), which may come while another thread exits: it is counted while it runs, and
// once the exit has begun it is answered at once with its failure answer, which is the table
// of the library's functions: 0 or null for every one, and no value representation (kNoValueRep)
// for dcAccGetValueRep. An exception becomes the same answer. The functions that no one calls
// (DcmAccUnused.cpp) touch nothing and answer that already.
template <typename Result, typename Body>
Result Entry(Result failure, Body&& body)
{
  // Guarded runs inside the gate, so an exception has already turned into the failure answer when
  // the counted call returns, and none leaves the module.
  return win32::GatedCall(failure, [&] { return Guarded(failure, std::forward<Body>(body)); });
}

constexpr size_t kPreambleLength = 128;
// Frames an encapsulated pixel data node can be made with.
constexpr int32_t kMaxFrames = 1 << 20;

// The text belongs to the record, which keeps one string per tag: the pointer holds until the same
// tag is asked of the same record again, or until the record goes with a new browse or the closing
// of its directory.
const char* Text(DirectoryRecord* record, uint16_t group, uint16_t element)
{
  return Entry(static_cast<const char*>(nullptr),
               [&]() -> const char* { return velor::dcmacc::RecordText(record, group, element); });
}

// The records linked below a record: a patient's studies, a study's series, a series' leaves.
RecordList* Lower(DirectoryRecord* record)
{
  // A record with nothing below it gives an empty list, not null; the list is part of the record
  // and lives as long as it does.
  return record != nullptr ? &record->lower : nullptr;
}

} // namespace

int32_t dcIsDicomFile(const char* path)
{
  return Entry(0, [&] {
    if (path == nullptr)
      return 0;
    std::ifstream file(path, std::ios::binary);
    // A DICOM file starts with 128 free bytes and then the four letters, so 132 bytes decide the
    // answer; a shorter file fails the read and is answered 0.
    char head[kPreambleLength + 4] = {};
    if (!file.read(head, sizeof head))
      return 0;
    return std::memcmp(head + kPreambleLength, "DICM", 4) == 0 ? 1 : 0;
  });
}

int32_t dcAccGetValueRep(DCT_Node* node)
{
  return Entry(velor::dcmacc::kNoValueRep, [&]() -> int32_t {
    return node != nullptr ? node->ValueRep() : velor::dcmacc::kNoValueRep;
  });
}

int32_t dcAccSetValueRep(DCT_Node* node, int32_t valueRep)
{
  return Entry(0,
               [&]() -> int32_t { return node != nullptr && node->SetValueRep(valueRep) ? 1 : 0; });
}

uint16_t dcAccGetGroup(DCT_Node* node)
{
  return Entry(uint16_t{0}, [&]() -> uint16_t { return node != nullptr ? node->Group() : 0; });
}

uint16_t dcAccGetElement(DCT_Node* node)
{
  return Entry(uint16_t{0}, [&]() -> uint16_t { return node != nullptr ? node->Element() : 0; });
}

uint32_t dcAccGetLength(DCT_Node* node)
{
  return Entry(uint32_t{0},
               [&]() -> uint32_t { return node != nullptr ? node->ValueLength() : 0; });
}

DCT_Node* dcAccGetNext(DCT_Node* node)
{
  return Entry(static_cast<DCT_Node*>(nullptr),
               [&]() -> DCT_Node* { return node != nullptr ? node->Next() : nullptr; });
}

DCT_Node* dcAccGetFirst(DCT_Node* node)
{
  return Entry(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
    // Only a data set or item and a sequence have children to walk; an element with a plain value
    // answers null.
    if (node == nullptr || (!node->IsContainer() && !node->IsSequence()))
      return nullptr;
    return node->FirstChild();
  });
}

DCT_Node* dcAccOpenDataSetFile(const char* path, int32_t /*options*/)
{
  return Entry(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
    if (path == nullptr)
      return nullptr;
    return velor::dcmacc::OpenDataSetFile(path).release(); // the caller's until dcAccCloseDataSet
  });
}

int32_t dcAccCloseDataSet(DCT_Node* root)
{
  return Entry(0, [&]() -> int32_t {
    // Only a root may be closed: a node with a parent is owned by that parent, and deleting it
    // here would free it a second time when the parent goes.
    if (root == nullptr || root->Parent() != nullptr)
      return 0;
    // Leaving the scope deletes the whole tree, so every node pointer the caller still holds from
    // it is dead after this call.
    std::unique_ptr<DCT_Node> owned(root);
    return 1;
  });
}

DCT_Node* dcAccAllocateDataSetNode(void)
{
  return Entry(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
    return DCT_Node::NewContainer().release(); // the caller's until added to a sequence or closed
  });
}

DCT_Node* dcAccFindNodeWithGroupElement(DCT_Node* parent, uint16_t group, uint16_t element)
{
  return Entry(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
    return parent != nullptr ? parent->FindNode(group, element) : nullptr;
  });
}

int32_t dcAccGetValue(DCT_Node* node, void* buffer)
{
  return Entry(0, [&]() -> int32_t {
    // An empty value answers 0 and leaves the buffer as it was, so a 0 does not by itself mean
    // that the element is absent.
    if (node == nullptr || buffer == nullptr || node->ValueLength() == 0)
      return 0;
    // No buffer size is passed in: the caller must have made room for dcAccGetLength bytes.
    std::memcpy(buffer, node->ValueBytes(), node->ValueLength());
    return 1;
  });
}

int32_t dcAccSaveDataSetAs(DCT_Node* root, const char* path, int32_t /*options*/)
{
  return Entry(0, [&] {
    if (root == nullptr || path == nullptr || root->Parent() != nullptr)
      return 0;
    return velor::dcmacc::SaveDataSetFile(*root, path) ? 1 : 0;
  });
}

int32_t dcAccSeqAddTail(DCT_Node* sequence, DCT_Node* item)
{
  return Entry(0, [&] {
    // The item must be free, since one with a parent already has an owner, and it must not be the
    // root of the tree that holds the sequence, or the tree would come to own itself and never be
    // freed.
    if (sequence == nullptr || item == nullptr || !sequence->IsSequence() || !item->IsContainer() ||
        item->Parent() != nullptr || sequence->Root() == item)
      return 0;
    sequence->AppendChild(std::unique_ptr<DCT_Node>(item)); // the sequence owns it from now on
    return 1;
  });
}

int32_t dcAccRemoveNode(DCT_Node* parent, DCT_Node* node)
{
  return Entry(0, [&] { return parent != nullptr && parent->RemoveChild(node) ? 1 : 0; });
}

DCT_Node* dcAccInsertNodeWithGroupElement(DCT_Node* parent, uint16_t group, uint16_t element,
                                          const void* value, uint32_t length)
{
  return Entry(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
    if (parent == nullptr || !parent->IsContainer() || (value == nullptr && length != 0))
      return nullptr;
    // An element already there is returned with its old value, and the value passed in is not
    // stored; to change it the caller follows with dcAccSetValue.
    if (DCT_Node* existing = parent->FindNode(group, element))
      return existing;
    // The caller gives no value representation, so it is looked up from the tag; dcAccSetValueRep
    // can change it afterwards.
    auto node = DCT_Node::NewElement(group, element, velor::dcmacc::DictionaryVr(group, element));
    if (length != 0)
      node->SetValue(value, length);
    return parent->InsertElement(std::move(node));
  });
}

int32_t dcAccSetValue(DCT_Node* node, const void* bytes, uint32_t length)
{
  return Entry(0, [&] { return node != nullptr && node->SetValue(bytes, length) ? 1 : 0; });
}

DCT_Node* dcAccInsertEncodedPixelDataNode(DCT_Node* parent, int32_t frameCount)
{
  return Entry(static_cast<DCT_Node*>(nullptr), [&]() -> DCT_Node* {
    constexpr uint16_t kGroup = 0x7FE0;
    constexpr uint16_t kElement = 0x0010;
    // Frame counts from 1 to 1048576 pass. Unlike dcAccInsertNodeWithGroupElement, pixel data that
    // is already there gives null rather than the existing node, so a node returned here is a new
    // one made for frameCount frames.
    if (parent == nullptr || !parent->IsContainer() || frameCount <= 0 || frameCount > kMaxFrames ||
        parent->FindNode(kGroup, kElement) != nullptr)
      return nullptr;
    auto node = DCT_Node::NewElement(kGroup, kElement, velor::dcmacc::kVrOB);
    node->MakeFrameSlots(frameCount);
    return parent->InsertElement(std::move(node));
  });
}

int32_t dcAccGetPixelData(DCT_Node* node, int32_t frame, uint32_t length, void* buffer)
{
  return Entry(0, [&] {
    if (node == nullptr)
      return 0;
    // An encapsulated frame spread over several fragments is not one run of the file: it is
    // given here, its fragments joined, for exactly the length its encoded pixel info names.
    return node->IsEncodedPixelData() != 0 ? node->GetEncodedFrame(frame, length, buffer)
                                           : node->GetPixelData(frame, length, buffer);
  });
}

int32_t dcAccIsEncodedPixelData(DCT_Node* node)
{
  return Entry(0, [&]() -> int32_t { return node != nullptr ? node->IsEncodedPixelData() : 0; });
}

int32_t dcAccSetEncodedPixelData(DCT_Node* node, int32_t frame, uint32_t length, const void* bytes)
{
  // The node's method takes the bytes before the length, the reverse of this function's
  // parameters.
  return Entry(
      0, [&] { return node != nullptr && node->SetFrameFragment(frame, bytes, length) ? 1 : 0; });
}

int32_t dcAccGetEncodedPixelInfo(DCT_Node* node, int32_t frame, uint32_t* length,
                                 int64_t* fileOffset)
{
  return Entry(0, [&]() -> int32_t {
    // Both outputs are written only on the way to answering 1; after a 0 they hold what the caller
    // had in them.
    if (node == nullptr || length == nullptr || fileOffset == nullptr)
      return 0;
    size_t first = 0;
    size_t count = 0;
    if (!node->FrameFragments(frame, first, count))
      return 0;
    // One fragment is one unbroken run of the file, so its length and offset let the caller read
    // the frame from the file directly.
    if (count == 1) {
      const velor::dcmacc::Fragment& fragment = node->Fragments()[first];
      if (fragment.fileOffset < 0)
        return 0;
      *length = static_cast<uint32_t>(fragment.bytes.size());
      *fileOffset = fragment.fileOffset;
      return 1;
    }
    // Several fragments: no single file offset holds the frame (offset -1); dcAccGetPixelData
    // gives its bytes.
    const uint64_t size = node->EncodedFrameSize(frame);
    // The length goes out in 32 bits, so a frame whose joined size would not fit is refused rather
    // than cut short. Three fragments of 1000, 1000 and 500 bytes pass and give length 2500 with
    // offset -1.
    if (size == 0 || size > UINT32_MAX)
      return 0;
    *length = static_cast<uint32_t>(size);
    *fileOffset = -1;
    return 1;
  });
}

DicomDirectory* dcAccOpenDicomDir(const char* path, int32_t /*options*/)
{
  return Entry(static_cast<DicomDirectory*>(nullptr), [&]() -> DicomDirectory* {
    if (path == nullptr)
      return nullptr;
    return DicomDirectory::Open(path).release(); // the caller's until dcAccCloseDicomDir
  });
}

int32_t dcAccCloseDicomDir(DicomDirectory* directory)
{
  return Entry(0, [&]() -> int32_t {
    if (directory == nullptr)
      return 0;
    // The directory owns the data set, the records, the lists and the texts taken from it, so the
    // pointers got through it die here.
    std::unique_ptr<DicomDirectory> owned(directory);
    return 1;
  });
}

int32_t dcAccIsDicomDir(DicomDirectory* directory)
{
  return Entry(
      0, [&]() -> int32_t { return directory != nullptr && directory->IsDicomDir() ? 1 : 0; });
}

int32_t dcAccDirBrowse(DicomDirectory* directory, int32_t /*flags*/, void* /*clientData*/)
{
  // Opening only reads the file; the records are built here, so this comes before any list is
  // asked for. A second browse builds new records and makes the old record pointers invalid.
  return Entry(0, [&] { return directory != nullptr && directory->Browse() ? 1 : 0; });
}

RecordList* dcAccDirGetPatientList(DicomDirectory* directory)
{
  return Entry(static_cast<RecordList*>(nullptr), [&]() -> RecordList* {
    return directory != nullptr ? directory->Patients() : nullptr;
  });
}

const char* dcAccDirGetPatientID(DirectoryRecord* patient)
{
  // Null says the record lacks the element, while an element present without a value gives an
  // empty string; this holds for the getters below that go through Text as well.
  return Text(patient, 0x0010, 0x0020);
}

const char* dcAccDirGetPatientsName(DirectoryRecord* patient)
{
  // The bytes come undecoded; the character set, if the record names one, is in the item that
  // dcAccDirGetPatientNode returns.
  return Text(patient, 0x0010, 0x0010);
}

const char* dcAccDirGetPatientBirthDate(DirectoryRecord* patient)
{
  return Text(patient, 0x0010, 0x0030);
}

const char* dcAccDirGetPatientSex(DirectoryRecord* patient)
{
  return Text(patient, 0x0010, 0x0040);
}

RecordList* dcAccDirGetStudyList(DirectoryRecord* patient)
{
  return Entry(static_cast<RecordList*>(nullptr), [&]() -> RecordList* { return Lower(patient); });
}

const char* dcAccDirGetStudyUID(DirectoryRecord* study)
{
  return Text(study, 0x0020, 0x000D);
}

const char* dcAccDirGetStudyID(DirectoryRecord* study)
{
  return Text(study, 0x0020, 0x0010);
}

const char* dcAccDirGetStudyDate(DirectoryRecord* study)
{
  return Text(study, 0x0008, 0x0020);
}

const char* dcAccDirGetStudyTime(DirectoryRecord* study)
{
  return Text(study, 0x0008, 0x0030);
}

const char* dcAccDirGetStudyAccessionNumber(DirectoryRecord* study)
{
  return Text(study, 0x0008, 0x0050);
}

const char* dcAccDirGetStudyDesc(DirectoryRecord* study)
{
  return Text(study, 0x0008, 0x1030);
}

RecordList* dcAccDirGetSeriesList(DirectoryRecord* study)
{
  return Entry(static_cast<RecordList*>(nullptr), [&]() -> RecordList* { return Lower(study); });
}

const char* dcAccDirGetSeriesUID(DirectoryRecord* series)
{
  return Text(series, 0x0020, 0x000E);
}

const char* dcAccDirGetSeriesDesc(DirectoryRecord* series)
{
  return Text(series, 0x0008, 0x103E);
}

const char* dcAccDirGetSeriesNumber(DirectoryRecord* series)
{
  return Text(series, 0x0020, 0x0011);
}

const char* dcAccDirGetSeriesModality(DirectoryRecord* series)
{
  return Text(series, 0x0008, 0x0060);
}

RecordList* dcAccDirGetLeafList(DirectoryRecord* series)
{
  return Entry(static_cast<RecordList*>(nullptr), [&]() -> RecordList* { return Lower(series); });
}

const char* dcAccDirGetLeafInstanceUID(DirectoryRecord* leaf)
{
  return Text(leaf, 0x0004, 0x1511);
}

const char* dcAccDirGetLeafSOPClassUID(DirectoryRecord* leaf)
{
  return Text(leaf, 0x0004, 0x1510);
}

const char* dcAccDirGetLeafFullPath(DirectoryRecord* leaf)
{
  // The path is built from the record's file ID below the directory's folder and kept in the
  // record; whether the file exists is not checked.
  return Entry(static_cast<const char*>(nullptr),
               [&]() -> const char* { return velor::dcmacc::RecordFullPath(leaf); });
}

int32_t dcAccDirGetLeafInstanceNumber(DirectoryRecord* leaf)
{
  return Entry(0, [&] {
    const char* text = Text(leaf, 0x0020, 0x0013);
    // atoi skips leading spaces and stops at the first character after the number, so " 12 " gives
    // 12; missing, empty or non-numeric text gives 0, which looks the same as a real 0.
    return text != nullptr ? std::atoi(text) : 0;
  });
}

const char* dcAccDirGetLeafSpecificCharacterSet(DirectoryRecord* leaf)
{
  return Text(leaf, 0x0008, 0x0005);
}

DCT_Node* dcAccDirGetLeafNode(DirectoryRecord* leaf)
{
  // The item stays part of the directory's data set and must not be closed or added to a sequence
  // by the caller.
  return Entry(static_cast<DCT_Node*>(nullptr),
               [&]() -> DCT_Node* { return leaf != nullptr ? leaf->node : nullptr; });
}

int32_t dcAccListGetCount(RecordList* list)
{
  return Entry(0, [&]() -> int32_t {
    return list != nullptr ? static_cast<int32_t>(list->records.size()) : 0;
  });
}

DirectoryRecord* dcAccListGetElementAt(RecordList* list, int32_t index)
{
  return Entry(static_cast<DirectoryRecord*>(nullptr), [&]() -> DirectoryRecord* {
    // Valid indexes run from 0 to dcAccListGetCount - 1; the sign is tested before the cast, which
    // would turn -1 into a huge number.
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->records.size())
      return nullptr;
    return list->records[static_cast<size_t>(index)];
  });
}

int32_t dcCreateDicomdir(const char* path, const char* profile, int32_t /*options*/)
{
  return Entry(0, [&] {
    if (path == nullptr)
      return 0;
    return velor::dcmacc::CreateDicomDir(path, profile) ? 1 : 0;
  });
}

DCT_Node* DcmOpenFile(const char* path, int32_t options)
{
  // This is the same function under a second name, so a root opened by either may be closed by
  // either closing function.
  return dcAccOpenDataSetFile(path, options);
}

int32_t DcmCloseFile(DCT_Node* root)
{
  return dcAccCloseDataSet(root);
}
