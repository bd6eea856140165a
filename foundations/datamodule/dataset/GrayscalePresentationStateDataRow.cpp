/*
 * Keeps a two-level list of referenced images, series first and then instances with their frames,
 * and answers whether an image or frame is on it. The overloads for a single frame or no frame
 * build a FrameList and pass it on, those for a row first look up its series, and all of them end
 * in the AddReferencedImage that takes a FrameList. The queries walk the same
 * ReferencedSeriesSequence and stop at the first series that says yes. Clearing and copying handle
 * the own attributes here and leave the rest to PresentationStateDataRow.
 */
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"

#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/RowMembers.h"

namespace VemraDental::DataModule {
GrayscalePresentationStateDataRow::GrayscalePresentationStateDataRow()
{
  rowType_ = DataRowTypeGrayscalePresentationState;
}

GrayscalePresentationStateDataRow::~GrayscalePresentationStateDataRow()
{
  // ClearOwn is not virtual and covers this class alone; the base destructors that run next clear
  // their own parts.
  ClearOwn();
}

void GrayscalePresentationStateDataRow::ClearOwn()
{
  // The same attribute list is expanded here and in AssignOwn, so clearing and copying cover the
  // same members. A new member has to join that list to take part in either.
  VELOR_GRAYSCALE_PRESENTATION_STATE_ROW_ATTRIBUTES(VELOR_ROW_CLEAR_MEMBER)
}

void GrayscalePresentationStateDataRow::Clear(bool includeBases)
{
  ClearOwn();
  if (includeBases)
    PresentationStateDataRow::Clear(true);
}

void GrayscalePresentationStateDataRow::AssignOwn(const GrayscalePresentationStateDataRow& other)
{
  VELOR_GRAYSCALE_PRESENTATION_STATE_ROW_ATTRIBUTES(VELOR_ROW_ASSIGN_MEMBER)
}

GrayscalePresentationStateDataRow&
GrayscalePresentationStateDataRow::operator=(const GrayscalePresentationStateDataRow& other)
{
  // Without this test a self-assignment would clear the attributes before AssignOwn reads them.
  if (this == &other)
    return *this;
  ClearOwn();
  AssignOwn(other);
  PresentationStateDataRow::operator=(other);
  return *this;
}

namespace {
PresentationStateDataRow::FrameList OneFrame(unsigned frame)
{
  PresentationStateDataRow::FrameList frames;
  // Indexing creates the element, so frame 3 gives a list with the single entry 3 at index 0.
  frames[0].SetValue(frame);
  return frames;
}
} // namespace

bool GrayscalePresentationStateDataRow::AddReferencedImage(const UIDDataType& seriesUid,
                                                           const UIDDataType& instanceUid,
                                                           SOPClass::Enum sopClass,
                                                           const FrameList& frames)
{
  const unsigned count = static_cast<unsigned>(ReferencedSeriesSequence.GetCount());
  SeriesReferenceDataType* series = nullptr;
  for (unsigned i = 0; i < count && !series; ++i) {
    // Asked before indexing, because operator[] on a missing index would add an empty series.
    if (!ReferencedSeriesSequence.Contains(i))
      continue;
    SeriesReferenceDataType& candidate = ReferencedSeriesSequence[i];
    // A null series UID never matches, not even another null one, so such a call goes on to make a
    // new series entry.
    if (!candidate.SeriesInstanceUID.IsNull() && !seriesUid.IsNull() &&
        candidate.SeriesInstanceUID.GetValue() == seriesUid.GetValue())
      series = &candidate;
  }
  if (!series) {
    // Indexing creates the entry: with series at 0 and 1, count is 2 and the new series gets index
    // 2.
    series = &ReferencedSeriesSequence[count];
    series->SeriesInstanceUID.MergeFrom(seriesUid);
  }
  InstanceReferenceDataType reference;
  reference.ReferencedSOPClassUID.SetValue(sopClass);
  reference.ReferencedSOPInstanceUID.MergeFrom(instanceUid);
  reference.ReferencedFrameNumber = frames;
  // The series entry decides whether the instance is taken, and its answer is the caller's result.
  return series->AddInstanceReference(reference);
}

bool GrayscalePresentationStateDataRow::AddReferencedImage(const UIDDataType& seriesUid,
                                                           const UIDDataType& instanceUid,
                                                           SOPClass::Enum sopClass, unsigned frame)
{
  return AddReferencedImage(seriesUid, instanceUid, sopClass, OneFrame(frame));
}

bool GrayscalePresentationStateDataRow::AddReferencedImage(const UIDDataType& seriesUid,
                                                           const UIDDataType& instanceUid,
                                                           SOPClass::Enum sopClass)
{
  return AddReferencedImage(seriesUid, instanceUid, sopClass, FrameList());
}

bool GrayscalePresentationStateDataRow::AddReferencedImageRow(InstanceDataRow* row,
                                                              const FrameList& frames)
{
  // A row for which no series is found is refused before anything is added; row is read here only
  // after this check.
  SeriesDataRow* series = SeriesOfInstance(row);
  if (!series)
    return false;
  return AddReferencedImage(series->SeriesInstanceUID, row->SOPInstanceUID,
                            row->SOPClass.GetValue(), frames);
}

bool GrayscalePresentationStateDataRow::AddReferencedImageRow(InstanceDataRow* row, unsigned frame)
{
  return AddReferencedImageRow(row, OneFrame(frame));
}

bool GrayscalePresentationStateDataRow::AddReferencedImageRow(InstanceDataRow* row)
{
  return AddReferencedImageRow(row, FrameList());
}

bool GrayscalePresentationStateDataRow::ReferencesImageFrame(const UIDDataType& instanceUid,
                                                             unsigned frame) const
{
  // The series UID plays no part in the lookup: the instance UID and frame are put to each series
  // in turn, and an empty sequence gives false.
  for (const auto& [index, series] : ReferencedSeriesSequence.GetElements()) {
    if (series.ReferencesInstanceFrame(instanceUid, frame))
      return true;
  }
  return false;
}

bool GrayscalePresentationStateDataRow::ReferencesImage(const UIDDataType& instanceUid) const
{
  for (const auto& [index, series] : ReferencedSeriesSequence.GetElements()) {
    if (series.ReferencesInstance(instanceUid))
      return true;
  }
  return false;
}

bool GrayscalePresentationStateDataRow::ReferencesImageRowFrame(InstanceDataRow* row,
                                                                unsigned frame) const
{
  // The short circuit answers a null row with false before its UID is read.
  return row && ReferencesImageFrame(row->SOPInstanceUID, frame);
}

bool GrayscalePresentationStateDataRow::ReferencesImageRow(InstanceDataRow* row) const
{
  return row && ReferencesImage(row->SOPInstanceUID);
}
} // namespace VemraDental::DataModule
