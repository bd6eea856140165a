// Base of every row of the data model: its class, its table, its state and an attached object.
#pragma once

#include <cstdint>
#include <memory>

namespace VemraDental::DataModule {
class DataTable;
class DataSet;

enum DataRowState : int32_t
{
  DataRowStateFresh = -1,
  DataRowStateNew = 0,
  DataRowStateAdded = 1,
  DataRowStateDetached = 2,
  DataRowStateUnchanged = 3,
  DataRowStateModified = 4,
  DataRowStateDeleted = 5
};

enum DataRowType : int32_t
{
  DataRowTypeNone = 0,
  DataRowTypePatient = 1,
  DataRowTypeStudy,
  DataRowTypeSeries,
  DataRowTypeDxSeries,
  DataRowTypeIoSeries,
  DataRowTypeCtSeries,
  DataRowTypeCrSeries,
  DataRowTypeXRay3DCraniofacialSeries,
  DataRowTypePresentationStateSeries,
  DataRowTypeEquipment,
  DataRowTypeDxEquipment,
  DataRowTypeScEquipment,
  DataRowTypeInstance,
  DataRowTypeImage,
  DataRowTypeDxImage,
  DataRowTypeIoImage,
  DataRowTypeCtImage,
  DataRowTypeScImage,
  DataRowTypeVlImage,
  DataRowTypeCrImage,
  DataRowTypeXRay3DCraniofacialImage,
  DataRowTypePresentationState,
  DataRowTypeGrayscalePresentationState,
  DataRowTypeDicomServer,
  DataRowTypeFileRepository,
  DataRowTypeTransfer,
  DataRowTypeReport,
  DataRowTypeSolvexReport,
  DataRowTypeImplantBrand,
  DataRowTypeImplantManufacturer,
  DataRowTypeImplantModel
};

enum DataRowKind : int32_t
{
  DataRowKindNone = 0,
  DataRowKindPatient = 1,
  DataRowKindStudy = 2,
  DataRowKindSeries = 3,
  DataRowKindEquipment = 4,
  DataRowKindInstance = 5,
  DataRowKindImage = 6,
  DataRowKindPresentationState = 7,
  DataRowKindDestination = 8,
  DataRowKindTransfer = 9,
  DataRowKindReport = 10,
  DataRowKindImplantBrand = 11,
  DataRowKindImplantManufacturer = 12,
  DataRowKindImplantModel = 13
};

// The kind a row type belongs to; 0 for types outside the table.
int32_t DataRowKindGroup(int32_t rowType);

// Anything a caller hangs on a row; the row deletes it.
class DataRowAttachment
{
public:
  virtual ~DataRowAttachment() = default;
};

class DataRow
{
public:
  DataRow() = default;
  DataRow(const DataRow&) = delete;
  DataRow& operator=(const DataRow&) = delete;
  virtual ~DataRow();

  // The base drops the attached object whatever includeBases says.
  virtual void Clear(bool includeBases);
  void ClearAll() { Clear(true); }

  int32_t GetRowType() const { return rowType_; }
  int32_t GetKind() const { return DataRowKindGroup(rowType_); }
  bool IsKind(int32_t kind) const { return GetKind() == kind; }
  DataTable* GetTable() const { return table_; }
  DataSet* GetDataSet() const;
  int32_t GetRowState() const { return rowState_; }
  // For the users of the model that mark rows modified or deleted for the adapters.
  void SetRowState(int32_t state) { rowState_ = state; }
  int32_t GetRowIndex() const { return rowIndex_; }

  bool AcceptChanges();

  DataRowAttachment* GetAttachedObject() const { return attached_.get(); }
  void SetAttachedObject(std::unique_ptr<DataRowAttachment> object)
  {
    attached_ = std::move(object);
  }
  void DeleteAttachedObject() { attached_.reset(); }

protected:
  int32_t rowType_ = DataRowTypeNone;

private:
  friend class DataTable;
  DataTable* table_ = nullptr;
  int32_t rowState_ = DataRowStateFresh;
  int32_t rowIndex_ = -1;
  std::unique_ptr<DataRowAttachment> attached_;
};

// Base of every row of a patient data set: a partial clear keeps the attached object.
class PatientDataSetDataRow : public DataRow
{
public:
  void Clear(bool includeBases) override
  {
    if (includeBases)
      DataRow::Clear(true);
  }
};
} // namespace VemraDental::DataModule
