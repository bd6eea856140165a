/*
 * Offers the DICOM tree and directory code as C functions that work on pointers to library
 * objects. A data set is handled through its root DCT_Node: open or allocate it, walk or search
 * its children, read or change their values, then save and close it. A directory is walked from
 * the top down, with one record list per step: patients, their studies, their series, then the
 * leaves. Handles tie the calls together, so use what was obtained from a root or a directory
 * before closing that root or directory.
 */
#pragma once

// The access library's plain functions. Handles are opaque: a node of a parsed data set, an open
// DICOMDIR, a list of directory records and one record. Null or 0 answers failure or absence.
// Functions kept for callers that bind every name but call only some answer 0 or null.

#include <cstdint>

#include "platform/dcmacc/DCT_Node.h"

namespace velor::dcmacc {
// Forward declarations are enough, since the functions below pass these types by pointer. Callers
// cannot look inside them, so their layout can change without touching this header.
class DicomDirectory;
struct RecordList;
// Patients, studies, series and leaves share this one type. The compiler therefore accepts a study
// where a series is expected, and the caller has to keep track of the level a record came from.
struct DirectoryRecord;
} // namespace velor::dcmacc

// C linkage keeps the names unmangled, so they can be looked up by plain name at run time. It also
// rules out overloads, and a changed parameter list still links against old callers, so treat
// signatures as fixed. Default visibility exports the symbols even when the library is built with
// hidden visibility.
#define VELOR_DCMACC_API extern "C" __attribute__((visibility("default")))

// Dictionary and files.
VELOR_DCMACC_API int32_t dcFindElementIdType(int32_t elementId);
// Three results come back through the pointers, which leaves the return value to tell success from
// failure. Check it before reading them.
VELOR_DCMACC_API int32_t dcFindElementIdInfo(int32_t elementId, uint16_t* group, uint16_t* element,
                                             int32_t* valueRep);
VELOR_DCMACC_API int32_t dcFindValueRepresentation(uint16_t group, uint16_t element);
VELOR_DCMACC_API const char* dcGetTagPrintableName(uint16_t group, uint16_t element);
VELOR_DCMACC_API const char* dcGetVRPrintableName(int32_t valueRep);
VELOR_DCMACC_API int32_t dcGetTagElementId(uint16_t group, uint16_t element);
// Nonzero for a Part-10 file (preamble and "DICM").
VELOR_DCMACC_API int32_t dcIsDicomFile(const char* path);
VELOR_DCMACC_API int32_t dcSetPrivateDictionaryFile(const char* path);
VELOR_DCMACC_API int32_t dcTryToDecodeUNSequences(int32_t enable);

// Node fields. Lengths count value bytes; a container, a sequence and encapsulated pixel data
// have none.
VELOR_DCMACC_API int32_t dcAccGetNodeType(DCT_Node* node);
VELOR_DCMACC_API int32_t dcAccSetNodeType(DCT_Node* node, int32_t type);
VELOR_DCMACC_API int32_t dcAccGetValueRep(DCT_Node* node);
// The VR decides how the stored bytes are split into numbers when the tree is saved: PutValue
// hands over 12 bytes as six numbers for US but as three for UL. Change the value along with the
// VR when the width differs, and keep its length a multiple of that width.
VELOR_DCMACC_API int32_t dcAccSetValueRep(DCT_Node* node, int32_t valueRep);
VELOR_DCMACC_API uint16_t dcAccGetGroup(DCT_Node* node);
// At the root the group also decides where an element is saved: SaveDataSetFile puts group 0x0002
// into the meta group and other groups into the data set.
VELOR_DCMACC_API int32_t dcAccSetGroup(DCT_Node* node, uint16_t group);
VELOR_DCMACC_API uint16_t dcAccGetElement(DCT_Node* node);
VELOR_DCMACC_API int32_t dcAccSetElement(DCT_Node* node, uint16_t element);
// A length of 0 does not prove that pixel data is missing, because encapsulated frames are not
// counted here. Ask dcAccIsEncodedPixelData before drawing that conclusion.
VELOR_DCMACC_API uint32_t dcAccGetLength(DCT_Node* node);
VELOR_DCMACC_API int32_t dcAccSetLength(DCT_Node* node, uint32_t length);
// Siblings are walked by starting at dcAccGetFirst and calling this until it answers null. Below a
// sequence the siblings are item containers, and the elements lie one level further down, under
// each item.
VELOR_DCMACC_API DCT_Node* dcAccGetNext(DCT_Node* node);
VELOR_DCMACC_API int32_t dcAccSetNext(DCT_Node* node, DCT_Node* next);
VELOR_DCMACC_API DCT_Node* dcAccGetFirst(DCT_Node* node);
VELOR_DCMACC_API int32_t dcAccSetFirst(DCT_Node* node, DCT_Node* first);

// Data sets and nodes.
VELOR_DCMACC_API DCT_Node* dcAccOpenDataSetFile(const char* path, int32_t options);
// Parents own their children through unique_ptr, so once a root is released, node pointers taken
// from its tree dangle.
VELOR_DCMACC_API int32_t dcAccCloseDataSet(DCT_Node* root);
VELOR_DCMACC_API DCT_Node* dcAccAllocateDataSetNode(void);
VELOR_DCMACC_API DCT_Node* dcAccFindNodeWithGroupElement(DCT_Node* parent, uint16_t group,
                                                         uint16_t element);
VELOR_DCMACC_API DCT_Node* dcAccFindNodeWithElementId(DCT_Node* parent, int32_t elementId);
VELOR_DCMACC_API DCT_Node* dcAccAllocEmptyNode(void);
// A node saved without a VR gets the dictionary's. Ambiguous codes are settled in WritableVr: an
// OB-or-OW value of 6 bytes is written as OW, while one of 7 bytes becomes OB and is padded to 8.
VELOR_DCMACC_API DCT_Node* dcAccAllocNode(uint16_t group, uint16_t element, int32_t valueRep);
VELOR_DCMACC_API int32_t dcAccFreeNode(DCT_Node* node);
VELOR_DCMACC_API int32_t dcAccFreeNodeHierarchy(DCT_Node* node);

// Values.
VELOR_DCMACC_API int32_t dcAccGetValue(DCT_Node* node, void* buffer);
// In these numeric getters 0 is both a legal value and the answer for failure. Where the
// difference matters, check first that the node exists and has a length.
VELOR_DCMACC_API uint16_t dcAccGetUSValue(DCT_Node* node);
VELOR_DCMACC_API uint32_t dcAccGetULValue(DCT_Node* node);
VELOR_DCMACC_API int16_t dcAccGetSSValue(DCT_Node* node);
// DS values are decimal text, so a fraction such as 0.75 cannot survive in this integer form. Use
// dcAccGetDSDoubleValue for spacings, slopes and the like.
VELOR_DCMACC_API int32_t dcAccGetDSIntValue(DCT_Node* node);
VELOR_DCMACC_API double dcAccGetDSDoubleValue(DCT_Node* node);

// Dumps.
VELOR_DCMACC_API int32_t dcAccDump(DCT_Node* node);
// The void pointer hides the stream's type, so the compiler will not catch a wrong kind of pointer
// here.
VELOR_DCMACC_API int32_t dcAccDumpToStream(DCT_Node* node, void* stream);
VELOR_DCMACC_API int32_t dcAccDumpToFile(DCT_Node* node, const char* path);

// Editing and saving.
VELOR_DCMACC_API int32_t dcAccSaveDataSetAs(DCT_Node* root, const char* path, int32_t options);
// On saving, BuildElement writes a sequence's children in list order and builds each item from
// that child's own children. The node added should therefore be a container of elements; a bare
// element put here would be saved as an item without its value.
VELOR_DCMACC_API int32_t dcAccSeqAddTail(DCT_Node* sequence, DCT_Node* item);
VELOR_DCMACC_API int32_t dcAccSeqAddHead(DCT_Node* sequence, DCT_Node* item);
VELOR_DCMACC_API DCT_Node* dcAccSeqGetHead(DCT_Node* sequence);
VELOR_DCMACC_API int32_t dcAccRemoveNode(DCT_Node* parent, DCT_Node* node);
// Inserts an element in tag order, with the dictionary's VR and, when given, a first value.
VELOR_DCMACC_API DCT_Node* dcAccInsertNodeWithGroupElement(DCT_Node* parent, uint16_t group,
                                                           uint16_t element, const void* value,
                                                           uint32_t length);
// Keep tags unique under one parent: the save inserts with replacement, so of two nodes with the
// same tag the later one reaches the file.
VELOR_DCMACC_API DCT_Node* dcAccInsertNodeWithElementId(DCT_Node* parent, int32_t elementId,
                                                        const void* value, uint32_t length);
// Values are kept little-endian whatever the transfer syntax, and swapping is left to the save.
// Odd lengths are padded there too: text gets a space, while UI and byte strings get a zero, so a
// 5-character UID is written as 6 bytes.
VELOR_DCMACC_API int32_t dcAccSetValue(DCT_Node* node, const void* bytes, uint32_t length);
// Saving recomputes group lengths anyway. A length element for the group of the root's last
// element also makes ValueWrittenAfter decline, so long pixel data at the end then goes through
// the toolkit instead of being written directly from the tree.
VELOR_DCMACC_API int32_t dcAccAddGroupLengths(DCT_Node* root);
VELOR_DCMACC_API int32_t dcAccWriteNode(DCT_Node* node, void* stream);

// Pixel data.
VELOR_DCMACC_API DCT_Node* dcAccInsertEncodedPixelDataNode(DCT_Node* parent, int32_t frameCount);
VELOR_DCMACC_API int32_t dcAccGetFileData(DCT_Node* node, void* buffer, uint32_t length);
// A native frame of `length` bytes; for encapsulated pixel data, a frame's fragments joined when
// `length` is their total (what dcAccGetEncodedPixelInfo names for a frame of several fragments).
VELOR_DCMACC_API int32_t dcAccGetPixelData(DCT_Node* node, int32_t frame, uint32_t length,
                                           void* buffer);
// Decides how to size a frame buffer. A native frame's length follows from the image, for example
// 512 x 512 pixels of 2 bytes make 524288, while a compressed one has to be asked for with
// dcAccGetEncodedPixelInfo.
VELOR_DCMACC_API int32_t dcAccIsEncodedPixelData(DCT_Node* node);
// Give every frame its bytes before saving: BuildEncapsulated fails on an empty one. It also
// builds the offset table, counting 8 header bytes and the padded size per frame, so after a first
// frame of 101 bytes the second starts at 110. The meta group's transfer syntax must name the
// compression used, since the save takes the encoding from there.
VELOR_DCMACC_API int32_t dcAccSetEncodedPixelData(DCT_Node* node, int32_t frame, uint32_t length,
                                                  const void* bytes);
// A frame's compressed byte count and where it lies in the file; file offset -1 when the frame
// spans several fragments and so is no single run of the file.
VELOR_DCMACC_API int32_t dcAccGetEncodedPixelInfo(DCT_Node* node, int32_t frame, uint32_t* length,
                                                  int64_t* fileOffset);

// DICOMDIR.
VELOR_DCMACC_API velor::dcmacc::DicomDirectory* dcAccOpenDicomDir(const char* path,
                                                                  int32_t options);
// No function here releases a record list, a record or a returned string by itself, so finish with
// them before this call.
VELOR_DCMACC_API int32_t dcAccCloseDicomDir(velor::dcmacc::DicomDirectory* directory);
VELOR_DCMACC_API int32_t dcAccIsDicomDir(velor::dcmacc::DicomDirectory* directory);
VELOR_DCMACC_API int32_t dcAccDirBrowse(velor::dcmacc::DicomDirectory* directory, int32_t flags,
                                        void* clientData);

VELOR_DCMACC_API velor::dcmacc::RecordList*
dcAccDirGetPatientList(velor::dcmacc::DicomDirectory* directory);
VELOR_DCMACC_API const char* dcAccDirGetPatientID(velor::dcmacc::DirectoryRecord* patient);
VELOR_DCMACC_API const char* dcAccDirGetPatientsName(velor::dcmacc::DirectoryRecord* patient);
VELOR_DCMACC_API const char* dcAccDirGetPatientBirthDate(velor::dcmacc::DirectoryRecord* patient);
VELOR_DCMACC_API const char* dcAccDirGetPatientSex(velor::dcmacc::DirectoryRecord* patient);
VELOR_DCMACC_API DCT_Node* dcAccDirGetPatientNode(velor::dcmacc::DirectoryRecord* patient);
// Null may mean that nothing was attached or that the call failed. The pointer is untyped, so the
// caller has to remember what it stored.
VELOR_DCMACC_API void* dcAccDirGetPatientClientData(velor::dcmacc::DirectoryRecord* patient);
VELOR_DCMACC_API int32_t dcAccDirSetPatientClientData(velor::dcmacc::DirectoryRecord* patient,
                                                      void* data);

VELOR_DCMACC_API velor::dcmacc::RecordList*
dcAccDirGetStudyList(velor::dcmacc::DirectoryRecord* patient);
VELOR_DCMACC_API const char* dcAccDirGetStudyUID(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyID(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyDate(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyTime(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyAccessionNumber(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyDesc(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyManufacturer(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetStudyModality(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API DCT_Node* dcAccDirGetStudyNode(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API void* dcAccDirGetStudyClientData(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API int32_t dcAccDirSetStudyClientData(velor::dcmacc::DirectoryRecord* study,
                                                    void* data);

VELOR_DCMACC_API velor::dcmacc::RecordList*
dcAccDirGetSeriesList(velor::dcmacc::DirectoryRecord* study);
VELOR_DCMACC_API const char* dcAccDirGetSeriesUID(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API const char* dcAccDirGetSeriesDesc(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API const char* dcAccDirGetSeriesNumber(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API const char* dcAccDirGetSeriesModality(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API DCT_Node* dcAccDirGetSeriesNode(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API void* dcAccDirGetSeriesClientData(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API int32_t dcAccDirSetSeriesClientData(velor::dcmacc::DirectoryRecord* series,
                                                     void* data);

// Leaves: every record below a series.
VELOR_DCMACC_API velor::dcmacc::RecordList*
dcAccDirGetLeafList(velor::dcmacc::DirectoryRecord* series);
VELOR_DCMACC_API int32_t dcAccDirGetLeafType(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetLeafRecordType(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetLeafInstanceUID(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetLeafSOPClassUID(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetLeafFilename(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetLeafFullPath(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API int32_t dcAccDirGetLeafInstanceNumber(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char*
dcAccDirGetLeafSpecificCharacterSet(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API DCT_Node* dcAccDirGetLeafNode(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API void* dcAccDirGetLeafClientData(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API int32_t dcAccDirSetLeafClientData(velor::dcmacc::DirectoryRecord* leaf,
                                                   void* data);

// The getters from here on suit particular kinds of leaf: reports, key objects, presentations and
// images. Check dcAccDirGetLeafRecordType first, since the parameter type does not tell them
// apart.
VELOR_DCMACC_API const char*
dcAccDirGetReportVerificationFlag(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetReportCompletionFlag(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetReportContentDate(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetReportContentTime(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetKeyObjectContentDate(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetKeyObjectContentTime(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char*
dcAccDirGetPresentationCreationDate(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char*
dcAccDirGetPresentationCreationTime(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char*
dcAccDirGetPresentationCreatorsName(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetPresentationLabel(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char*
dcAccDirGetPresentationDescription(velor::dcmacc::DirectoryRecord* leaf);
// A 0 means that no row count was found, not that the image is empty. Do not size a buffer from
// it.
VELOR_DCMACC_API int32_t dcAccDirGetImageRows(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API int32_t dcAccDirGetImageColumns(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API int32_t dcAccDirGetImageNumberOfFrames(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetImagePhotoInterp(velor::dcmacc::DirectoryRecord* leaf);
VELOR_DCMACC_API const char* dcAccDirGetImageType(velor::dcmacc::DirectoryRecord* leaf);

// Record lists and creation.
VELOR_DCMACC_API int32_t dcAccListGetCount(velor::dcmacc::RecordList* list);
// Bound the index with dcAccListGetCount. Its 0 covers an empty list and a failure alike, so a
// loop over the count does nothing in both cases.
VELOR_DCMACC_API velor::dcmacc::DirectoryRecord*
dcAccListGetElementAt(velor::dcmacc::RecordList* list, int32_t index);
// Above 0 when the DICOMDIR was written.
VELOR_DCMACC_API int32_t dcCreateDicomdir(const char* path, const char* profile, int32_t options);

// The entries the host bridge imports: a file's root node, and its release.
VELOR_DCMACC_API DCT_Node* DcmOpenFile(const char* path, int32_t options);
// Pass the root that DcmOpenFile returned, not a node found below it, which belongs to its parent.
VELOR_DCMACC_API int32_t DcmCloseFile(DCT_Node* root);
