#pragma once

#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"

namespace velor::dataadapters {

// What the TIFF and JPEG file adapters share: the file path given at construction, the
// FillRows of the adapters that read one file, and an update that writes the instance rows of a
// patient data set through the adapter's WriteInstances.
class ImageFileDataAdapter : public VemraDental::DataModule::DataAdapterModule::DataAdapter
{
public:
  explicit ImageFileDataAdapter(const std::string& path) : path_(path) {}
  ~ImageFileDataAdapter() override;

  bool FillRows(VemraDental::DataModule::DataSet* target) override;
  // The instance rows of a patient data set through WriteInstances; its result (false for any
  // other data set).
  bool Update(VemraDental::DataModule::DataSet* dataSet) override;

  const std::string& GetPath() const { return path_; }

private:
  std::string path_;
};

} // namespace velor::dataadapters
