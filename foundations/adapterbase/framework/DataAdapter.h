// The base of every persistence back end: it owns a connection and up to four commands, fills a
// data set (select path), writes a data set's changed rows back (update path) and offers the
// write slots of the back ends that store instances. Subclasses keep the slot order below and
// append their own virtual operations after VisitElements.
#pragma once

#include "foundations/adapterbase/framework/DataAdapterError.h"
#include "foundations/adapterbase/framework/DataAdapterType.h"
#include "foundations/adapterbase/framework/DataCommand.h"
#include "foundations/adapterbase/framework/DataConnection.h"
#include "foundations/adapterbase/framework/DataFillOptions.h"
#include "foundations/adapterbase/framework/DataFilter.h"
#include "foundations/core/Status.h"
#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VemraDental::DataModule {
class DataRow;
class DataSet;
class InstanceDataRow;
class PatientDataSet;
} // namespace VemraDental::DataModule

namespace velor::dataadapters {
// The caller's side of VisitElements. The back ends that walk elements derive their own visitor
// interface from it (the DICOM adapters: one operation that takes an element and answers 0 stop,
// 1 next, anything else the same element again) and refuse any other visitor.
class DataElementVisitor
{
public:
  virtual ~DataElementVisitor() = default;
};
} // namespace velor::dataadapters

namespace VemraDental::DataModule::DataAdapterModule {

class DataAdapter
{
public:
  DataAdapter() = default;
  DataAdapter(const DataAdapter&) = delete;
  DataAdapter& operator=(const DataAdapter&) = delete;

  // Deletes the connection, then the select, insert, update and delete commands.
  virtual ~DataAdapter();
  virtual bool IsInitialized() { return true; }
  // The command of a kind (DataCommandKind) or the connection the adapter owns, else the shared
  // dummy one of the overload. The two overloads behave alike; the framework uses the second.
  virtual DataCommand* GetCommand(int32_t kind) const;
  virtual DataCommand* GetCommand(int32_t kind);
  virtual DataConnection* GetConnection() const;
  virtual DataConnection* GetConnection();
  // Reads the source into the patient data set and hands the instance rows read or matched to
  // `instances`. optionValue: an image is loaded only when it is 0; rowAlignment and interleave
  // go to the pixel-data decoder; sopClass, when not 0, replaces the stored SOP class.
  virtual bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                    DataFillOptions* options, int32_t& optionValue, int32_t& rowAlignment,
                    int32_t& interleave, int32_t& sopClass);
  // The select path: the select command fills the data set through the opened connection.
  virtual bool FillRows(DataSet* target);
  virtual bool GetChanges(DataSet* dataSet, DataCollection<DataRow*>& rows);
  virtual bool UpdateRow(DataRow* row);
  virtual bool SaveRow(DataRow* row);
  // The media application profile of the directory writer (1 to 4).
  virtual bool UpdateDirectory(int32_t profile);
  // Writes the instance with its parent rows over the file at sourcePath; removedAttributes
  // (attribute ids) may be null.
  virtual bool WriteInstanceWithParents(InstanceDataRow* instance, const std::string& sourcePath,
                                        const TransferSyntax::Enum* transferSyntax,
                                        const std::vector<int32_t>* removedAttributes);
  virtual bool WriteInstance(InstanceDataRow* instance, const std::string& destination,
                             const TransferSyntax::Enum* transferSyntax);
  virtual bool WriteInstances(DataCollection<InstanceDataRow*>& instances);
  // The update path: every added, modified or deleted row through the command of its state.
  virtual bool Update(DataSet* dataSet);
  virtual bool VisitElements(velor::dataadapters::DataElementVisitor* visitor);

  int32_t GetType() const { return type_; }
  // The factory stores the code it created the adapter for.
  void SetType(int32_t type) { type_ = type; }
  DataAdapterError& GetError() { return error_; }
  // Why the last Fill refused its source; Ok after one that succeeded, and from back ends that
  // give no reason.
  velor::core::Status GetRefusal() const { return refusal_; }
  const DataAdapterError& GetError() const { return error_; }
  int32_t GetFillMode() const { return fillMode_; }
  void SetFillMode(int32_t mode) { fillMode_ = mode; }
  DataFilter& GetFilter() { return filter_; }
  const DataFilter& GetFilter() const { return filter_; }

protected:
  // Back ends hand their objects over in their constructor; the adapter owns them.
  void SetConnection(std::unique_ptr<DataConnection> connection);
  void SetCommand(int32_t kind, std::unique_ptr<DataCommand> command);
  DataConnection* OwnConnection() const { return connection_.get(); }
  DataCommand* OwnCommand(int32_t kind) const;
  void SetRefusal(velor::core::Status reason) { refusal_ = reason; }

private:
  int32_t type_ = DataAdapterType::None;
  DataAdapterError error_;
  velor::core::Status refusal_;
  int32_t fillMode_ = 1;
  DataFilter filter_;
  std::unique_ptr<DataConnection> connection_;
  std::unique_ptr<DataCommand> selectCommand_;
  std::unique_ptr<DataCommand> insertCommand_;
  std::unique_ptr<DataCommand> updateCommand_;
  std::unique_ptr<DataCommand> deleteCommand_;
};

} // namespace VemraDental::DataModule::DataAdapterModule

namespace velor::dataadapters {
// The FillRows of the adapters that read one file (DICOM file, TIFF, JPEG): for a patient data
// set, the adapter's own Fill with no options, option value 0, row alignment 1, interleave 0 and
// no SOP class, into an instance collection that is dropped afterwards; false for any other set.
bool FillRowsThroughFill(VemraDental::DataModule::DataAdapterModule::DataAdapter& adapter,
                         VemraDental::DataModule::DataSet* target);
} // namespace velor::dataadapters
