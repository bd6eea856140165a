#pragma once

#include <memory>
#include <string>

#include "foundations/adapterbase/framework/DataAdapter.h"

class TiXmlDocument;
class TiXmlElement;

namespace VemraDental::DataModule {
class ImplantBrandDataRow;
class ImplantDataSet;
class ImplantManufacturerDataRow;
class ImplantModelDataRow;
} // namespace VemraDental::DataModule

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {

// The implant library: manufacturers, their brands and the brands' implant models in one XML file
// of its own format. The connection text is the library's file path or the library's XML text
// itself; a library given as text is read only. Only the user's models are ever written, never
// those of a system library.
class ImplantXmlDataAdapter : public DataAdapter
{
public:
  explicit ImplantXmlDataAdapter(const std::string& connectionText);
  ~ImplantXmlDataAdapter() override;

  // Reads the whole library into an implant data set; a failure leaves the target cleared.
  bool FillRows(DataSet* target) override;
  // Writes one user model, with its brand and manufacturer, as the whole library file.
  bool SaveRow(DataRow* row) override;
  // Writes every user model of an implant data set as the library file.
  bool Update(DataSet* dataSet) override;
  virtual void CloseDocument();

  // Set once a library read declared itself a system library.
  bool IsSystemLibrary() const { return systemLibrary_; }

private:
  bool OpenDocument(bool writing);
  bool ConnectionIsText() const;
  bool ReadManufacturer(ImplantDataSet& target);
  bool ReadBrand(ImplantDataSet& target, ImplantManufacturerDataRow* manufacturer,
                 ImplantManufacturerDataRow*& linkedManufacturer);
  bool ReadImplant(ImplantDataSet& target, ImplantManufacturerDataRow* manufacturer,
                   ImplantBrandDataRow* brand, ImplantManufacturerDataRow*& linkedManufacturer,
                   ImplantBrandDataRow*& linkedBrand);
  void WriteManufacturer(ImplantManufacturerDataRow* manufacturer);
  void WriteBrand(ImplantBrandDataRow* brand);
  void WriteImplant(ImplantModelDataRow* model);

  std::string connectionText_;
  std::unique_ptr<TiXmlDocument> document_;
  TiXmlElement* root_ = nullptr;
  TiXmlElement* currentImplant_ = nullptr;
  TiXmlElement* currentBrand_ = nullptr;
  TiXmlElement* currentManufacturer_ = nullptr;
  bool systemLibrary_ = false;
};

} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
