#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DCT_Node;

// Reads a DICOM result file through the access library into the few values the host's records
// need, the native pixel data and the icon image. The pixel and icon buffers are locked movable
// global blocks: a conversion that hands one to the host takes it over (Take...), and the
// reader frees at Close any buffer it still owns.
class CCommonTagsDicomFile
{
public:
  CCommonTagsDicomFile();
  virtual ~CCommonTagsDicomFile();
  CCommonTagsDicomFile(const CCommonTagsDicomFile&) = delete;
  CCommonTagsDicomFile& operator=(const CCommonTagsDicomFile&) = delete;

  virtual void Reset();
  virtual bool Load(const std::string& path);
  virtual bool Close();

  double GetPixelSpacingColumn() const { return pixelSpacing_[0]; }
  double GetPixelSpacingRow() const { return pixelSpacing_[1]; }
  const std::string& GetDetectorId() const { return detectorId_; }
  const std::string& GetCalibrationDate() const { return calibrationDate_; }
  const std::string& GetProcessingCode() const { return processingCode_; }
  bool IsInverted() const { return inverted_ != 0; }
  uint32_t GetSamplesPerPixel() const { return samplesPerPixel_; }
  uint16_t GetRows() const { return rows_; }
  uint16_t GetColumns() const { return columns_; }
  double GetImagerPixelSpacingColumn() const { return imagerPixelSpacing_[0]; }
  double GetImagerPixelSpacingRow() const { return imagerPixelSpacing_[1]; }
  uint16_t GetBitsAllocated() const { return bitsAllocated_; }
  uint16_t GetBitsStored() const { return bitsStored_; }
  void* GetPixelBuffer() const { return pixelBuffer_; }
  // The buffer passes to the caller, who frees it.
  void* TakePixelBuffer();
  bool IsIconInverted() const { return iconInverted_ != 0; }
  uint32_t GetIconSamplesPerPixel() const { return iconSamplesPerPixel_; }
  uint16_t GetIconRows() const { return iconRows_; }
  uint16_t GetIconColumns() const { return iconColumns_; }
  uint16_t GetIconBitsAllocated() const { return iconBitsAllocated_; }
  uint16_t GetIconBitsStored() const { return iconBitsStored_; }
  void* GetIconBuffer() const { return iconBuffer_; }
  void* TakeIconBuffer();
  const std::string& GetManufacturer() const { return manufacturer_; }
  const std::string& GetModelName() const { return modelName_; }
  const std::string& GetPatientId() const { return patientId_; }
  const std::string& GetSopClassUid() const { return sopClassUid_; }
  const std::string& GetModality() const { return modality_; }
  double GetKvp() const { return kvp_; }
  double GetExposureTime() const { return exposureTime_; }
  double GetTubeCurrent() const { return tubeCurrent_; }
  double GetDoseProduct() const { return doseProduct_; }
  const std::vector<std::string>& GetAnatomicStructureCodes() const { return anatomicCodes_; }
  const std::string& GetImageComments() const { return imageComments_; }

  // The byte count of a sample for a bits value: 8 -> 1; 10, 12, 14, 16 -> 2; 32 -> 4; else 0.
  static uint32_t BytesPerSample(uint16_t bits);

protected:
  DCT_Node* Root() const { return root_; }

  // Element readers of the root (or of an item). Each traces one line and answers whether a
  // value was obtained; a missing element or one without value leaves the target unchanged.
  bool ReadText(uint16_t group, uint16_t element, const char* label, std::string& target,
                DCT_Node* item = nullptr);
  bool ReadUS(uint16_t group, uint16_t element, const char* label, uint16_t& target,
              DCT_Node* item = nullptr);
  bool ReadDecimal(uint16_t group, uint16_t element, const char* label, double& target);
  bool ReadDecimalPair(uint16_t group, uint16_t element, const char* label, double& first,
                       double& second);
  // Two 16-bit values of one element, first then second; not traced.
  bool ReadUSPair(uint16_t group, uint16_t element, uint16_t (&target)[2]);
  // The Code Value of every item of a code sequence.
  bool ReadCodeSequence(uint16_t group, uint16_t element, std::vector<std::string>& codes);

private:
  void RetrievePixelData();
  void RetrieveIcon();
  void FreeBuffers();

  double pixelSpacing_[2];
  std::string detectorId_;
  std::string calibrationDate_;
  std::string processingCode_;
  uint8_t inverted_;
  uint32_t samplesPerPixel_;
  uint16_t rows_;
  uint16_t columns_;
  double imagerPixelSpacing_[2];
  uint16_t bitsAllocated_;
  uint16_t bitsStored_;
  void* pixelBuffer_ = nullptr;
  uint8_t iconInverted_;
  uint32_t iconSamplesPerPixel_;
  uint16_t iconRows_;
  uint16_t iconColumns_;
  uint16_t iconBitsAllocated_;
  uint16_t iconBitsStored_;
  void* iconBuffer_ = nullptr;
  std::string manufacturer_;
  std::string modelName_;
  std::string patientId_;
  std::string sopClassUid_;
  std::string modality_;
  double kvp_;
  double exposureTime_;
  double tubeCurrent_;
  double doseProduct_;
  std::vector<std::string> anatomicCodes_;
  std::string imageComments_;
  DCT_Node* root_ = nullptr;
};
