// Base of the controllers that complete and check the rows of a data set before they are stored:
// each repair or refusal goes into the controller's error list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace VemraDental::DataModule {
class DataRow;

namespace DataAdapterModule::DicomCodecModule {
class DicomDataControllerErrors;
} // namespace DataAdapterModule::DicomCodecModule

class DataController
{
public:
  DataController();
  DataController(const DataController&) = delete;
  DataController& operator=(const DataController&) = delete;
  virtual ~DataController();

  // Not used by the writers; no controller validates a whole row.
  virtual bool Validate(DataRow* row);

  // The errors raised so far, in the order raised; null when the controller keeps none.
  const DataAdapterModule::DicomCodecModule::DicomDataControllerErrors* GetErrors() const
  {
    return errors_.get();
  }

protected:
  std::unique_ptr<DataAdapterModule::DicomCodecModule::DicomDataControllerErrors> errors_;
};
} // namespace VemraDental::DataModule
