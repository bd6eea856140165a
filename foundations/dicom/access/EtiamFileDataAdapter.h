// The DICOM file adapter over the access library (adapter type 0): it keeps the open data set in
// the library's node tree and supplies the element operations the file adapter's reading and
// writing call. A data set opened for writing is saved to the adapter's path on Close, and only
// when every value put into it was taken.
#pragma once

#include "foundations/dicom/access/EtiamDataElement.h"
#include "foundations/dicom/reading/DicomFileDataAdapter.h"

#include <memory>
#include <string>
#include <vector>

class DCT_Node;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

class EtiamFileDataAdapter : public DicomFileDataAdapter
{
public:
  explicit EtiamFileDataAdapter(const std::string& path);
  ~EtiamFileDataAdapter() override;

  // Whether the access library can be loaded.
  bool IsInitialized() override;
  // Frees the open data set, the root element and the walk; the write state stays.
  bool CloseDataSet() override;
  bool IsDicomFile(bool allowRawDataSet) override;
  DicomDataElementPtr GetElement(int32_t attributeId, DicomDataElement* parent,
                                 uint32_t itemIndex) override;
  DicomDataElementPtr GetRootElement(int32_t attributeId) override;
  DicomDataElementPtr GetSequenceItem(DicomDataElement* sequence, uint32_t itemIndex) override;
  bool HasElement(int32_t attributeId, DicomDataElement* parent) override;
  bool Open(int32_t mode, const std::string& path) override;
  // Saves a data set opened for writing; false when the save fails or a value put into the data
  // set was refused (no file is left then).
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
  // The attribute's element under a container node; null when absent.
  DicomDataElementPtr Lookup(DCT_Node* container, int32_t attributeId);
  // The node of an element handed out by this adapter (or the root's for none).
  DCT_Node* NodeOf(DicomDataElement* element) const;
  // An element of the library's data for a node met by the walk.
  DicomDataElementPtr WalkElement(DCT_Node* node);
  DicomDataElementPtr WalkMarker(int32_t kind);
  DicomDataElementPtr NextAfter(DCT_Node* node);
  std::unique_ptr<EtiamDataElement> NewElement(const DicomAttribute& entry, DCT_Node* node,
                                               const MultiCharSetDataType& charSet);

  DCT_Node* dataSet_ = nullptr;
  int32_t created_ = 0;
  std::unique_ptr<EtiamDataElement> root_;
  // The walk: the node and kind of the element last handed out, and the sequences and items
  // entered.
  DCT_Node* walkNode_ = nullptr;
  int32_t walkKind_ = -1;
  std::vector<DCT_Node*> walkStack_;
  // Set when the library refused an element or a value of the data set being written.
  bool writeFailed_ = false;
};

// The constructor the adapter factory registers for type 0.
std::unique_ptr<DataAdapter> NewEtiamFileDataAdapter(const std::string& path);

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
