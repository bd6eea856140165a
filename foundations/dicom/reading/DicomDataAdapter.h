// The common base of the DICOM adapters: it owns what a write needs (the data controller and the
// pixel-data encoder) and the one character set with which the current file's texts are read and
// written.
#pragma once

#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/adapterbase/transformers/DataTransformerEncoder.h"
#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "foundations/dicomwire/dictionary/DicomDictionaryForm.h"

#include <memory>

namespace VemraDental::DataModule {
class InstanceDataRow;
}

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DicomFileDataController;

inline namespace VELOR_DICOM_FORM {

class DicomDataAdapter : public DataAdapter
{
public:
  DicomDataAdapter();
  // Releases the controller, the encoder and the character set (the base CloseDataSet).
  ~DicomDataAdapter() override;

  // Makes the controller and the encoder of a write, releasing earlier ones.
  virtual bool PrepareWrite(InstanceDataRow* instance, TransferSyntax::Enum* transferSyntax) = 0;
  // The base releases the controller and the encoder and clears the character set; the back ends
  // replace it by the release of their open data set.
  virtual bool CloseDataSet();

  DicomFileDataController* GetDataController() const { return controller_.get(); }
  // The controller's class lives with the writing code, which installs it; the adapter only owns
  // it, so its deleter travels with the pointer.
  void SetDataController(std::shared_ptr<DicomFileDataController> controller)
  {
    controller_ = std::move(controller);
  }
  DataTransformerModule::DataTransformerEncoder* GetEncoder() const { return encoder_.get(); }
  void SetEncoder(std::unique_ptr<DataTransformerModule::DataTransformerEncoder> encoder)
  {
    encoder_ = std::move(encoder);
  }

  MultiCharSetDataType& GetCharacterSet() { return characterSet_; }
  const MultiCharSetDataType& GetCharacterSet() const { return characterSet_; }

protected:
  // The base release, for the destructor and for back ends that want it too.
  void ReleaseWriteState();

private:
  std::shared_ptr<DicomFileDataController> controller_;
  std::unique_ptr<DataTransformerModule::DataTransformerEncoder> encoder_;
  MultiCharSetDataType characterSet_{CharSet::Default};
};

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
