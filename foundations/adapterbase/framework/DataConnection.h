// The link between an adapter and its store, opened around each fill and each update.
#pragma once

#include "foundations/adapterbase/framework/DataAdapterError.h"

#include <cstdint>

namespace VemraDental::DataModule::DataAdapterModule {
class DataConnection
{
public:
  explicit DataConnection(int32_t adapterType) : adapterType_(adapterType) {}
  DataConnection(const DataConnection&) = delete;
  DataConnection& operator=(const DataConnection&) = delete;

  // The base clears the error whatever the flag says.
  virtual void Clear(bool flag);
  virtual ~DataConnection() = default;
  virtual bool IsInitialized() = 0;
  // True opens for reading (the select path), false for writing (the update path).
  virtual bool Open(bool mode) = 0;
  virtual bool Close() = 0;
  virtual bool DoOpen(bool mode) = 0;

  int32_t GetAdapterType() const { return adapterType_; }
  DataAdapterError& GetError() { return error_; }
  const DataAdapterError& GetError() const { return error_; }
  bool IsOpen() const { return isOpen_; }

protected:
  void SetOpen(bool open) { isOpen_ = open; }

private:
  int32_t adapterType_;
  DataAdapterError error_;
  bool isOpen_ = false;
};
} // namespace VemraDental::DataModule::DataAdapterModule
