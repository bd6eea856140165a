// The DICOM file adapter shared by both file back ends: the reading of a file into rows (Fill)
// and, beneath it and the writer, a typed layer of element access that reads or writes one
// attribute, given by its dictionary id, as one value type of the data model. The back ends only
// supply the elements (the abstract operations below).
#pragma once

#include "foundations/dicom/codec/DicomDataElement.h"
#include "foundations/dicom/reading/DicomCodecRead.h"
#include "foundations/dicom/reading/DicomDataAdapter.h"

#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"
#include "foundations/datamodule/values/MatrixDataType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

using DicomDataElementPtr = std::unique_ptr<DicomDataElement>;

// The caller's side of VisitElements: called for every element of the file; 1 goes on to the next
// element, 0 stops, any other answer calls it again on the same element.
class DicomElementVisitor : public velor::dataadapters::DataElementVisitor
{
public:
  virtual uint8_t Visit(DicomDataElement& element) = 0;
};

class DicomFileDataAdapter : public DicomDataAdapter
{
public:
  // Open modes.
  static constexpr int32_t ReadMode = 0;
  static constexpr int32_t WriteMode = 1;

  explicit DicomFileDataAdapter(const std::string& path);
  ~DicomFileDataAdapter() override;

  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
            DataFillOptions* options, int32_t& firstFrame, int32_t& rowAlignment,
            int32_t& interleave, int32_t& sopClass) override;
  bool FillRows(DataSet* target) override;
  bool UpdateRow(DataRow* row) override;
  bool SaveRow(DataRow* row) override;
  bool UpdateDirectory(int32_t profile) override;
  bool VisitElements(velor::dataadapters::DataElementVisitor* visitor) override;
  // The write path, defined with the writing code (foundations/dicom/writing).
  bool PrepareWrite(InstanceDataRow* instance, TransferSyntax::Enum* transferSyntax) override;
  bool WriteInstanceWithParents(InstanceDataRow* instance, const std::string& sourcePath,
                                const TransferSyntax::Enum* transferSyntax,
                                const std::vector<int32_t>* removedAttributes) override;
  bool WriteInstance(InstanceDataRow* instance, const std::string& destination,
                     const TransferSyntax::Enum* transferSyntax) override;
  bool WriteInstances(DataCollection<InstanceDataRow*>& instances) override;

  // The element operations of the back ends. Every element handed out belongs to the caller.
  virtual bool IsDicomFile(bool allowRawDataSet) = 0;
  // With no parent: the attribute in the root data set; with an item: in that item; with a
  // sequence: in its item of that index. Null when absent.
  virtual DicomDataElementPtr GetElement(int32_t attributeId, DicomDataElement* parent,
                                         uint32_t itemIndex) = 0;
  virtual DicomDataElementPtr GetRootElement(int32_t attributeId) = 0;
  // The item of that index of the attribute's sequence in the parent.
  virtual DicomDataElementPtr GetItem(int32_t attributeId, DicomDataElement* parent,
                                      uint32_t itemIndex);
  virtual DicomDataElementPtr GetSequenceItem(DicomDataElement* sequence, uint32_t itemIndex) = 0;
  virtual bool HasElement(int32_t attributeId, DicomDataElement* parent) = 0;
  // Mode 0 reads the adapter's own file; mode 1 starts a new data set (empty path) or opens the
  // file at the path for changing. Any open data set is closed first.
  virtual bool Open(int32_t mode, const std::string& path) = 0;
  // Saves a data set opened in mode 1 to the adapter's path, then closes it.
  virtual bool Close() = 0;
  virtual bool RemoveElement(int32_t attributeId);
  // The attribute's element, created when absent; for a sequence with sequenceItself false a new
  // item appended to it.
  virtual DicomDataElementPtr GetOrCreateElement(int32_t attributeId, DicomDataElement* parent,
                                                 bool sequenceItself) = 0;
  virtual DicomDataElementPtr CreateEncapsulatedPixelData(int32_t attributeId,
                                                          DicomDataElement* parent,
                                                          uint32_t frameCount) = 0;
  virtual DicomDataElementPtr GetOrCreateRootElement(int32_t attributeId) = 0;
  // The walk over every element, entering sequences and items; null at the end.
  virtual DicomDataElementPtr FirstElement() = 0;
  virtual DicomDataElementPtr NextElement() = 0;
  virtual bool IsEncodedPixelData(DicomDataElement* element);

  const std::string& GetPath() const { return path_; }
  int32_t GetOpenMode() const { return openMode_; }

  // Get side. An absent element leaves the value null and not present; a present one is
  // converted by its codec. Get operations never fail.
  template <typename V>
  bool GetValue(int32_t attributeId, V& value, DicomDataElement* parent = nullptr);
  // A date element (DA or DT) and, when timeId is not 0, a time element into one value.
  bool GetDateTime(int32_t dateId, int32_t timeId, DateTimeDataType& value,
                   DicomDataElement* parent = nullptr);
  // The bytes of one frame of pixel data: frameLength bytes of frame frameNumber. notLocated,
  // when given, says whether encapsulated fragments are there that make no such frame.
  bool GetFrameBytes(int32_t attributeId, PointerDataType& value, uint32_t frameNumber,
                     uint32_t frameLength, DicomDataElement* parent = nullptr,
                     bool* notLocated = nullptr);
  // Every item of a sequence into the list entry of its index; readItem (adapter, item element,
  // entry) -> bool. A failing item clears the list, marks it not present and fails.
  template <typename T, typename ReadItem>
  bool GetSequence(int32_t attributeId, CoreMultiDataType<T, unsigned>& list,
                   DicomDataElement* parent, ReadItem readItem);

  // Put side. A null value that is not present writes nothing; a null present value makes an
  // empty element; any other value is written by the element's codec.
  template <typename V>
  bool PutValue(int32_t attributeId, const V& value, DicomDataElement* parent = nullptr);
  // As PutValue, with the adapter's character set given to the element first (single texts and
  // person names).
  template <typename V>
  bool PutText(int32_t attributeId, const V& value, DicomDataElement* parent = nullptr);
  // Each entry in index order into a new item of the sequence; putItem (adapter, item element,
  // entry) -> bool. An item that cannot be made fails the put.
  template <typename T, typename PutItem>
  bool PutSequence(int32_t attributeId, const CoreMultiDataType<T, unsigned>& list,
                   DicomDataElement* parent, PutItem putItem);

protected:
  void SetOpenMode(int32_t mode) { openMode_ = mode; }

private:
  template <typename V>
  bool PutThroughCodec(int32_t attributeId, const V& value, DicomDataElement* parent,
                       bool withCharacterSet);

  std::string path_;
  int32_t openMode_ = ReadMode;
};

template <typename V>
bool DicomFileDataAdapter::GetValue(int32_t attributeId, V& value, DicomDataElement* parent)
{
  if (!value.IsNull())
    value.Clear();
  value.SetPresent(false);
  DicomDataElementPtr element = GetElement(attributeId, parent, 0);
  if (!element)
    return true;
  velor::dicom::reading::AssignRead(value, *element->GetCodec());
  value.SetPresent(true);
  return true;
}

template <typename T, typename ReadItem>
bool DicomFileDataAdapter::GetSequence(int32_t attributeId, CoreMultiDataType<T, unsigned>& list,
                                       DicomDataElement* parent, ReadItem readItem)
{
  list.Clear();
  list.SetPresent(false);
  DicomDataElementPtr sequence = GetElement(attributeId, parent, 0);
  if (!sequence)
    return true;
  list.SetPresent(true);
  for (uint32_t index = 0;; ++index) {
    DicomDataElementPtr item = GetSequenceItem(sequence.get(), index);
    if (!item)
      return true;
    if (!readItem(*this, item.get(), list[index])) {
      list.Clear();
      list.SetPresent(false);
      return false;
    }
  }
}

template <typename V>
bool DicomFileDataAdapter::PutThroughCodec(int32_t attributeId, const V& value,
                                           DicomDataElement* parent, bool withCharacterSet)
{
  if (value.IsNull() && !value.IsPresent())
    return true;
  DicomDataElementPtr element = GetOrCreateElement(attributeId, parent, false);
  if (!element)
    return true;
  if (withCharacterSet)
    element->charSet = GetCharacterSet();
  if (!value.IsNull())
    element->GetCodec()->Set(value);
  return true;
}

template <typename V>
bool DicomFileDataAdapter::PutValue(int32_t attributeId, const V& value, DicomDataElement* parent)
{
  return PutThroughCodec(attributeId, value, parent, false);
}

template <typename V>
bool DicomFileDataAdapter::PutText(int32_t attributeId, const V& value, DicomDataElement* parent)
{
  return PutThroughCodec(attributeId, value, parent, true);
}

template <typename T, typename PutItem>
bool DicomFileDataAdapter::PutSequence(int32_t attributeId,
                                       const CoreMultiDataType<T, unsigned>& list,
                                       DicomDataElement* parent, PutItem putItem)
{
  if (list.IsNull() && !list.IsPresent())
    return true;
  for (const auto& [index, entry] : list.GetElements()) {
    DicomDataElementPtr item = GetOrCreateElement(attributeId, parent, false);
    if (!item || !putItem(*this, item.get(), entry))
      return false;
  }
  return true;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
