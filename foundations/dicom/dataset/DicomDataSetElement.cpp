#include "foundations/dicom/dataset/DicomDataSetElement.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomDataSetElement::DicomDataSetElement(size_t bufferSize) : value(bufferSize)
{
}

DicomDataSetElement::~DicomDataSetElement() = default;

void DicomDataSetElement::TakeFrom(DicomDataSetElement& record)
{
  kind = record.kind;
  offset = record.offset;
  group = record.group;
  element = record.element;
  vr = record.vr;
  valuePosition = record.valuePosition;
  length = record.length;
  fragment = record.fragment;
  // A block this element held goes with `previous`; the assignment then shares the record's
  // block, and detaching the record leaves it with this element alone.
  SmartBuffer previous;
  previous = value;
  value.Detach();
  value = record.value;
  record.value.Detach();
}

void DicomDataSetElement::Clear()
{
  kind = DicomElementKindElement;
  offset = -1;
  group = 0;
  element = 0;
  vr = 0;
  valuePosition = -1;
  length = 0;
  fragment = false;
  value.Reset();
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
