/*
 * Carries out the reading operations that are common to the file back ends. Fill hands the whole
 * job to a DicomFileReader working on this adapter, while VisitElements opens the file itself,
 * walks its elements and closes it. The typed getters fetch an element from the back end, let its
 * codec convert the value and free the element on return. They open nothing themselves, and they
 * report an absent element through the value's present flag, not through the result.
 */
#include "foundations/dicom/reading/DicomFileDataAdapter.h"

#include "foundations/dicom/reading/DicomFileReader.h"

#include "foundations/dicomwire/dictionary/DicomDictionary.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

DicomFileDataAdapter::DicomFileDataAdapter(const std::string& path) : path_(path)
{
}

DicomFileDataAdapter::~DicomFileDataAdapter() = default;

bool DicomFileDataAdapter::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                                DataFillOptions* options, int32_t& firstFrame,
                                int32_t& rowAlignment, int32_t& interleave, int32_t& sopClass)
{
  velor::dicom::reading::DicomFileReader reader(*this);
  const velor::core::Status status = reader.Fill(
      target, instances, options == nullptr ? 0 : *options, static_cast<uint32_t>(firstFrame),
      rowAlignment, interleave, static_cast<SOPClass::Enum>(sopClass));
  // The status is stored on success too, before it is reduced to a bool.
  SetRefusal(status);
  return status.IsOk();
}

bool DicomFileDataAdapter::FillRows(DataSet* target)
{
  return velor::dataadapters::FillRowsThroughFill(*this, target);
}

// The update operations have no DICOM meaning.
bool DicomFileDataAdapter::UpdateRow(DataRow*)
{
  return false;
}

bool DicomFileDataAdapter::SaveRow(DataRow*)
{
  return false;
}

bool DicomFileDataAdapter::UpdateDirectory(int32_t)
{
  return false;
}

bool DicomFileDataAdapter::VisitElements(velor::dataadapters::DataElementVisitor* visitor)
{
  // A null visitor or one of another type fails here, before the file is opened.
  auto* dicomVisitor = dynamic_cast<DicomElementVisitor*>(visitor);
  if (dicomVisitor == nullptr)
    return false;
  // Local to this walk, so the adapter's own character set stays unchanged. Each Specific
  // Character Set element met replaces it for the elements that follow.
  MultiCharSetDataType characterSet(CharSet::Default);
  if (!Open(ReadMode, std::string()))
    return false;
  // Starting at 1 lets a file without elements count as a completed walk.
  uint8_t answer = 1;
  for (DicomDataElementPtr element = FirstElement(); element; element = NextElement()) {
    if (element->Tag() == DicomDictionary::GetAttribute(AttributeId::SpecificCharacterSet).Tag()) {
      std::string text;
      velor::dicom::reading::AssignRead(text, *element->GetCodec());
      characterSet.FromString(text, DicomValueSeparator);
    } else {
      element->charSet = characterSet;
    }
    // An answer of 2, for example, repeats the call on the same element, so a visitor must at some
    // point return 0 or 1 for the walk to move on.
    do {
      answer = dicomVisitor->Visit(*element);
    } while (answer != 0 && answer != 1);
    if (answer == 0)
      break;
  }
  // Closing also happens after a stop, yet a walk stopped with 0 returns false even when the close
  // succeeds.
  const bool closed = Close();
  return closed && answer != 0;
}

DicomDataElementPtr DicomFileDataAdapter::GetItem(int32_t attributeId, DicomDataElement* parent,
                                                  uint32_t itemIndex)
{
  DicomDataElementPtr sequence = GetElement(attributeId, parent, 0);
  if (!sequence)
    return nullptr;
  // The sequence element is freed on return, so the item handed out has to be usable without it.
  return GetSequenceItem(sequence.get(), itemIndex);
}

bool DicomFileDataAdapter::RemoveElement(int32_t)
{
  return true;
}

bool DicomFileDataAdapter::IsEncodedPixelData(DicomDataElement*)
{
  return false;
}

bool DicomFileDataAdapter::GetDateTime(int32_t dateId, int32_t timeId, DateTimeDataType& value,
                                       DicomDataElement* parent)
{
  if (!value.IsNull())
    value.Clear();
  // Without a date element the value stays null and not present, and the time element is not
  // looked up at all.
  value.SetPresent(false);
  DicomDataElementPtr date = GetElement(dateId, parent, 0);
  if (!date)
    return true;
  std::string text;
  velor::dicom::reading::AssignRead(text, *date->GetCodec());
  value.ParseDateTime(text);
  value.SetPresent(true);
  // A timeId of 0 means the date element alone supplies the value.
  if (timeId == 0)
    return true;
  DicomDataElementPtr time = GetElement(timeId, parent, 0);
  if (!time)
    return true;
  velor::dicom::reading::AssignRead(text, *time->GetCodec());
  // Runs after the date has been parsed into the same value; when the time element is absent, the
  // date alone remains and counts as present.
  value.ParseTime(text);
  return true;
}

bool DicomFileDataAdapter::GetFrameBytes(int32_t attributeId, PointerDataType& value,
                                         uint32_t frameNumber, uint32_t frameLength,
                                         DicomDataElement* parent, bool* notLocated)
{
  value.Reset();
  value.SetPresent(false);
  if (notLocated != nullptr)
    *notLocated = false;
  DicomDataElementPtr element = GetElement(attributeId, parent, 0);
  if (!element)
    return true;
  // The codec takes no frame arguments, so the request travels in the element's fields and must be
  // set before the read.
  element->frameNumber = static_cast<int32_t>(frameNumber);
  element->frameLength = static_cast<int32_t>(frameLength);
  element->frameNotLocated = false;
  velor::dicom::reading::AssignRead(value, *element->GetCodec());
  // Present means only that the element exists; a caller learns through notLocated that the frame
  // was not found.
  value.SetPresent(true);
  if (notLocated != nullptr)
    *notLocated = element->frameNotLocated;
  return true;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
