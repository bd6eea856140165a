// Functions bound by name but called by no one: each answers 0 or null.
#include "platform/dcmacc/DcmAcc.h"

using velor::dcmacc::DirectoryRecord;

// No argument is read, so a null or dead handle makes no difference to this function or those
// below.
int32_t dcFindElementIdType(int32_t)
{
  return 0;
}
int32_t dcFindElementIdInfo(int32_t, uint16_t*, uint16_t*, int32_t*)
{
  return 0;
}
// The answer is 0, not the kNoValueRep with which dcAccGetValueRep reports a missing
// representation.
int32_t dcFindValueRepresentation(uint16_t, uint16_t)
{
  return 0;
}
const char* dcGetTagPrintableName(uint16_t, uint16_t)
{
  return nullptr;
}
const char* dcGetVRPrintableName(int32_t)
{
  return nullptr;
}
int32_t dcGetTagElementId(uint16_t, uint16_t)
{
  return 0;
}
int32_t dcSetPrivateDictionaryFile(const char*)
{
  return 0;
}
int32_t dcTryToDecodeUNSequences(int32_t)
{
  return 0;
}
int32_t dcAccGetNodeType(DCT_Node*)
{
  return 0;
}
int32_t dcAccSetNodeType(DCT_Node*, int32_t)
{
  return 0;
}
int32_t dcAccSetGroup(DCT_Node*, uint16_t)
{
  return 0;
}
int32_t dcAccSetElement(DCT_Node*, uint16_t)
{
  return 0;
}
// Nothing changes: dcAccGetLength goes on reporting the length it reported before.
int32_t dcAccSetLength(DCT_Node*, uint32_t)
{
  return 0;
}
int32_t dcAccSetNext(DCT_Node*, DCT_Node*)
{
  return 0;
}
int32_t dcAccSetFirst(DCT_Node*, DCT_Node*)
{
  return 0;
}
DCT_Node* dcAccFindNodeWithElementId(DCT_Node*, int32_t)
{
  return nullptr;
}
DCT_Node* dcAccAllocEmptyNode(void)
{
  return nullptr;
}
DCT_Node* dcAccAllocNode(uint16_t, uint16_t, int32_t)
{
  return nullptr;
}
// Nothing is freed: a node from dcAccAllocateDataSetNode still belongs to the caller afterwards
// and is released with dcAccCloseDataSet.
int32_t dcAccFreeNode(DCT_Node*)
{
  return 0;
}
int32_t dcAccFreeNodeHierarchy(DCT_Node*)
{
  return 0;
}
// The 0 is not the element's value; the raw bytes come from dcAccGetValue. The same goes for the
// numeric getters that follow.
uint16_t dcAccGetUSValue(DCT_Node*)
{
  return 0;
}
uint32_t dcAccGetULValue(DCT_Node*)
{
  return 0;
}
int16_t dcAccGetSSValue(DCT_Node*)
{
  return 0;
}
int32_t dcAccGetDSIntValue(DCT_Node*)
{
  return 0;
}
double dcAccGetDSDoubleValue(DCT_Node*)
{
  return 0;
}
int32_t dcAccDump(DCT_Node*)
{
  return 0;
}
int32_t dcAccDumpToStream(DCT_Node*, void*)
{
  return 0;
}
int32_t dcAccDumpToFile(DCT_Node*, const char*)
{
  return 0;
}
// The item is not taken over: after the 0 the caller still owns it, and has to add it with
// dcAccSeqAddTail or close it.
int32_t dcAccSeqAddHead(DCT_Node*, DCT_Node*)
{
  return 0;
}
DCT_Node* dcAccSeqGetHead(DCT_Node*)
{
  return nullptr;
}
// Nothing is inserted; elements are added by group and element number with
// dcAccInsertNodeWithGroupElement.
DCT_Node* dcAccInsertNodeWithElementId(DCT_Node*, int32_t, const void*, uint32_t)
{
  return nullptr;
}
int32_t dcAccAddGroupLengths(DCT_Node*)
{
  return 0;
}
int32_t dcAccWriteNode(DCT_Node*, void*)
{
  return 0;
}
// The buffer is left unwritten, so the caller must not take its contents for file data after the
// 0.
int32_t dcAccGetFileData(DCT_Node*, void*, uint32_t)
{
  return 0;
}
void* dcAccDirGetPatientClientData(DirectoryRecord*)
{
  return nullptr;
}
// The pointer is not kept: dcAccDirGetPatientClientData goes on answering null. The study, series
// and leaf pairs below work alike.
int32_t dcAccDirSetPatientClientData(DirectoryRecord*, void*)
{
  return 0;
}
const char* dcAccDirGetStudyManufacturer(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetStudyModality(DirectoryRecord*)
{
  return nullptr;
}
void* dcAccDirGetStudyClientData(DirectoryRecord*)
{
  return nullptr;
}
int32_t dcAccDirSetStudyClientData(DirectoryRecord*, void*)
{
  return 0;
}
void* dcAccDirGetSeriesClientData(DirectoryRecord*)
{
  return nullptr;
}
int32_t dcAccDirSetSeriesClientData(DirectoryRecord*, void*)
{
  return 0;
}
int32_t dcAccDirGetLeafType(DirectoryRecord*)
{
  return 0;
}
const char* dcAccDirGetLeafRecordType(DirectoryRecord*)
{
  return nullptr;
}
// The answer is null even for a record that names a file; dcAccDirGetLeafFullPath builds the path.
const char* dcAccDirGetLeafFilename(DirectoryRecord*)
{
  return nullptr;
}
void* dcAccDirGetLeafClientData(DirectoryRecord*)
{
  return nullptr;
}
int32_t dcAccDirSetLeafClientData(DirectoryRecord*, void*)
{
  return 0;
}
const char* dcAccDirGetReportVerificationFlag(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetReportCompletionFlag(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetReportContentDate(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetReportContentTime(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetKeyObjectContentDate(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetKeyObjectContentTime(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetPresentationCreationDate(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetPresentationCreationTime(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetPresentationCreatorsName(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetPresentationLabel(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetPresentationDescription(DirectoryRecord*)
{
  return nullptr;
}
// The 0 stands for no answer, not for an image without rows; the item from dcAccDirGetLeafNode
// holds whatever elements the record has.
int32_t dcAccDirGetImageRows(DirectoryRecord*)
{
  return 0;
}
int32_t dcAccDirGetImageColumns(DirectoryRecord*)
{
  return 0;
}
int32_t dcAccDirGetImageNumberOfFrames(DirectoryRecord*)
{
  return 0;
}
const char* dcAccDirGetImagePhotoInterp(DirectoryRecord*)
{
  return nullptr;
}
const char* dcAccDirGetImageType(DirectoryRecord*)
{
  return nullptr;
}
