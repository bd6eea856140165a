// One transfer request: an image or a whole series to be stored on a DICOM server or copied to a
// file repository. The destination and the instance or series are links of the data set.
#pragma once

#include "foundations/datamodule/dataset/DataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"
#include "foundations/datamodule/vocabularies/TransferStatus.h"

namespace VemraDental::DataModule {
class DestinationDataRow;
class InstanceDataRow;
class SeriesDataRow;

class TransferDataRow : public DataRow
{
public:
  // Status New, a fresh identity and the submission time of now.
  TransferDataRow();
  ~TransferDataRow() override;

  void Clear(bool includeBases) override;

  UIDDataType Guid;
  WStringDataType UserID;
  WStringDataType HostName;
  CodedStringDataType<TransferStatus::Enum> Status;
  NumberDataType<int> Code;
  WStringDataType Message;
  DateTimeDataType SubmissionDate;
  DateTimeDataType LastAttemptDate;
  WStringDataType Description;
  // Where the request's file lies; not part of the request document.
  StringDataType RequestFilePath;
  NumberDataType<int> Count;
  NumberDataType<int> Success;
  NumberDataType<int> Warning;
  NumberDataType<int> Error;

  // The related rows through the row's transfer data set; null (false) without one.
  static InstanceDataRow* GetInstance(TransferDataRow* row);
  static SeriesDataRow* GetSeries(TransferDataRow* row);
  static DestinationDataRow* GetDestination(TransferDataRow* row);
  static bool IsSeriesTransfer(TransferDataRow* row);

private:
  void ClearOwn();
};
} // namespace VemraDental::DataModule
