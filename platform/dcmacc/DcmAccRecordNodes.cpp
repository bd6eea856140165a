// The item of a patient, study or series record, so that callers can read any of its elements
// (its Specific Character Set among them).
#include "platform/dcmacc/DcmAcc.h"
#include "platform/dcmacc/DicomDirectory.h"

using velor::dcmacc::DirectoryRecord;

DCT_Node* dcAccDirGetPatientNode(DirectoryRecord* patient)
{
  return patient != nullptr ? patient->node : nullptr;
}

DCT_Node* dcAccDirGetStudyNode(DirectoryRecord* study)
{
  return study != nullptr ? study->node : nullptr;
}

DCT_Node* dcAccDirGetSeriesNode(DirectoryRecord* series)
{
  return series != nullptr ? series->node : nullptr;
}
