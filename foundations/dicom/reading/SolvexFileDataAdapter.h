// The DICOM file adapter of type code 2: it reads a file with the own Part-10 parser into a
// parsed data set and answers the element operations from that tree. It is read only: it refuses
// the write mode and creates no element. The data source reads every acquired file through it.
#pragma once

#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/parser/DicomFileDataStream.h"
#include "foundations/dicom/reading/DicomFileDataAdapter.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class SolvexDataElement;

class SolvexFileDataAdapter : public DicomFileDataAdapter
{
public:
  explicit SolvexFileDataAdapter(const std::string& path);
  ~SolvexFileDataAdapter() override;

  // Nothing is written through the own parser.
  bool PrepareWrite(InstanceDataRow* instance, TransferSyntax::Enum* transferSyntax) override;
  // Releases the parsed tree, the walk and the file.
  bool CloseDataSet() override;

  bool IsDicomFile(bool allowRawDataSet) override;
  DicomDataElementPtr GetElement(int32_t attributeId, DicomDataElement* parent,
                                 uint32_t itemIndex) override;
  DicomDataElementPtr GetRootElement(int32_t attributeId) override;
  DicomDataElementPtr GetSequenceItem(DicomDataElement* sequence, uint32_t itemIndex) override;
  bool HasElement(int32_t attributeId, DicomDataElement* parent) override;
  // Mode 0 only; the path argument is not used: the adapter reads its own path.
  bool Open(int32_t mode, const std::string& path) override;
  bool Close() override;
  bool RemoveElement(int32_t attributeId) override;
  DicomDataElementPtr GetOrCreateElement(int32_t attributeId, DicomDataElement* parent,
                                         bool sequenceItself) override;
  DicomDataElementPtr CreateEncapsulatedPixelData(int32_t attributeId, DicomDataElement* parent,
                                                  uint32_t frameCount) override;
  DicomDataElementPtr GetOrCreateRootElement(int32_t attributeId) override;
  DicomDataElementPtr FirstElement() override;
  DicomDataElementPtr NextElement() override;
  bool IsEncodedPixelData(DicomDataElement* element) override;

private:
  // The data set a lookup with this parent reads: the root, an item, or the item of that index
  // of a parent sequence; null when there is none.
  DicomDataSet* DataSetOf(DicomDataElement* parent, uint32_t itemIndex) const;
  // A walk element made from a parsed element, or a marker of a kind bound to nothing.
  DicomDataElementPtr WalkElement(DicomDataSetElement* parsed);
  DicomDataElementPtr WalkMarker(DicomDataElementKind kind);
  // Open in the given mode, with the reason when the file is refused.
  velor::core::Status OpenForReading(int32_t mode);

  std::unique_ptr<DicomDataSet> root_;
  std::unique_ptr<DicomFileDataStream> stream_;
  uint64_t fileSize_ = 0;
  // The walk: the data sets entered (the root at the bottom) and the kind of the last element.
  std::deque<DicomDataSet*> walkStack_;
  int32_t walkKind_ = -1;
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
