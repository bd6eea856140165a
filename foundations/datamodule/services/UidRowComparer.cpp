/*
 * Decides whether two rows stand for the same entity by finding the row type they share and
 * comparing its one identifying value. Cheap checks on null, kind and object identity come first,
 * then one typed comparison per row type, and the first type that fits gives the answer.
 */
#include "foundations/datamodule/services/UidRowComparer.h"

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/services/DicomServerDataRow.h"
#include "foundations/datamodule/services/FileRepositoryDataRow.h"

namespace velor::datamodule {
namespace {
using namespace VemraDental::DataModule;

bool SameText(const StringDataType& a, const StringDataType& b)
{
  // Two null texts count as different, so rows without an identity are not merged with each other.
  return !a.IsNull() && !b.IsNull() && a.GetValue() == b.GetValue();
}

template <typename R>
bool Both(DataRow* a, DataRow* b, R*& ra, R*& rb)
{
  // Both pointers are written even when a cast fails; they may be used after a true result.
  ra = dynamic_cast<R*>(a);
  rb = dynamic_cast<R*>(b);
  return ra && rb;
}
} // namespace

bool UidRowComparer::Equals(DataRow* given, DataRow* candidate)
{
  if (!given || !candidate || given->GetKind() != candidate->GetKind())
    return false;
  // Placed before the identity tests, so a row whose UID is null still equals itself.
  if (given == candidate)
    return true;
  PatientDataRow *pa, *pb;
  if (Both(given, candidate, pa, pb))
    return !pa->PatientID.IsNull() && !pb->PatientID.IsNull() && pa->PatientID == pb->PatientID;
  StudyDataRow *sa, *sb;
  if (Both(given, candidate, sa, sb))
    return SameText(sa->StudyInstanceUID, sb->StudyInstanceUID);
  SeriesDataRow *ea, *eb;
  if (Both(given, candidate, ea, eb))
    return SameText(ea->SeriesInstanceUID, eb->SeriesInstanceUID);
  InstanceDataRow *ia, *ib;
  if (Both(given, candidate, ia, ib))
    return SameText(ia->SOPInstanceUID, ib->SOPInstanceUID);
  DicomServerDataRow *da, *db;
  if (Both(given, candidate, da, db))
    return SameText(da->DicomServer.Guid, db->DicomServer.Guid);
  FileRepositoryDataRow *fa, *fb;
  if (Both(given, candidate, fa, fb))
    return SameText(fa->FileRepository.Guid, fb->FileRepository.Guid);
  // Distinct rows of a type without a branch above end up unequal.
  return false;
}
} // namespace velor::datamodule
