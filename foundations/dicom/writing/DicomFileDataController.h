// Completes the rows of one instance before it is written as a DICOM file: required values get a
// default or are marked to be written empty, missing UIDs are generated and the file meta values
// follow the data set. This class holds the checks every SOP class shares and is the controller
// of the non-image classes; each repair is recorded as an error of severity Error.
#pragma once

#include "foundations/datamodule/dataset/DataError.h"
#include "foundations/dicom/writing/DicomDataController.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {
class EquipmentDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DicomFileDataController : public DicomDataController
{
public:
  DicomFileDataController();
  ~DicomFileDataController() override = default;

  // Each answers false only for a row of the wrong kind for the controller: the write stops.
  virtual bool CompleteInstance(InstanceDataRow* row);
  virtual bool CompleteEquipment(EquipmentDataRow* row);
  virtual bool CompleteSeries(SeriesDataRow* row);
  virtual bool CompleteStudy(StudyDataRow* row);
  virtual bool CompletePatient(PatientDataRow* row);
  // Appends an error; false without a list.
  virtual bool AddError(int32_t severity, int32_t kind, int32_t attributeId,
                        const std::string& text);

protected:
  // The check procedures of every controller. Each error has severity Error.

  // A null value is written as an empty element.
  template <typename V>
  void RequireEmpty(V& value, int32_t attributeId)
  {
    if (!value.IsNull())
      return;
    AddError(DataError::Error, DataError::AttributeMissingEmptyUsed, attributeId, std::string());
    value.SetPresent(true);
  }

  // A null value takes the default, whose text the error carries.
  template <typename V>
  void RequireDefault(V& value, const V& fallback, const std::string& fallbackText,
                      int32_t attributeId)
  {
    if (!value.IsNull())
      return;
    AddError(DataError::Error, DataError::AttributeMissingDefaultUsed, attributeId, fallbackText);
    value = fallback;
    value.SetPresent(true);
  }

  // A null value that is not present becomes present: a type-2 attribute written empty.
  template <typename V>
  static void PresentIfNull(V& value)
  {
    if (value.IsNull() && !value.IsPresent())
      value.SetPresent(true);
  }

  // A value must equal the reference; a different value (or any value beside a null reference)
  // is replaced by it, with its old text in the error. A null value takes the reference as its
  // default when withDefault is set and is written empty otherwise.
  template <typename V>
  void RequireEqual(V& value, const V& reference, bool withDefault, int32_t attributeId,
                    const std::string& valueText, const std::string& referenceText, bool equal)
  {
    if (value.IsNull()) {
      if (withDefault)
        RequireDefault(value, reference, referenceText, attributeId);
      else
        RequireEmpty(value, attributeId);
      return;
    }
    if (equal && !reference.IsNull())
      return;
    AddError(DataError::Error, DataError::WrongValue, attributeId, valueText);
    const bool present = value.IsPresent();
    value = reference;
    value.SetPresent(present);
  }

  // A value outside the allowed set is reported and kept; a null one is written empty.
  template <typename V>
  void RequireAllowed(V& value, bool allowed, const std::string& valueText, int32_t attributeId)
  {
    if (value.IsNull()) {
      AddError(DataError::Error, DataError::AttributeMissingEmptyUsed, attributeId, std::string());
      value.SetPresent(true);
      return;
    }
    if (!allowed)
      AddError(DataError::Error, DataError::WrongValue, attributeId, valueText);
  }
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
