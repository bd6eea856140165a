// The implant library: manufacturers, their brands and the brands' implant models.
#pragma once

#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/services/ImplantBrandDataRow.h"
#include "foundations/datamodule/services/ImplantManufacturerDataRow.h"
#include "foundations/datamodule/services/ImplantModelDataRow.h"

namespace VemraDental::DataModule {
// Holds manufacturers, brands and models in linked tables and offers ways to make, find, add and
// list them. A row is made with a New method, filled in, and then added, brands and models under
// their parent. The find methods report through found, which is null whenever they return false.
class ImplantDataSet : public DataSet
{
public:
  ImplantDataSet();

  // False when a table or relation could not be set up; the New methods then return null and the
  // find, add and get methods false.
  bool IsCreated() const { return created_; }

  ImplantManufacturerDataRow* NewManufacturerRow();
  ImplantBrandDataRow* NewBrandRow();
  ImplantModelDataRow* NewModelRow();

  bool FindManufacturer(ImplantManufacturerDataRow* row, ImplantManufacturerDataRow*& found);
  bool FindBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* brand,
                 ImplantBrandDataRow*& found);
  // Matches by UID, else by a name that is not empty, else by the two diameters and the length.
  bool FindModel(ImplantBrandDataRow* brand, ImplantModelDataRow* model,
                 ImplantModelDataRow*& found);
  bool AddManufacturer(ImplantManufacturerDataRow* row);
  bool AddBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* brand);
  bool AddModel(ImplantBrandDataRow* brand, ImplantModelDataRow* model);

  bool GetManufacturers(DataCollection<DataRow*>& out);
  bool GetBrands(ImplantManufacturerDataRow* manufacturer, DataCollection<DataRow*>& out);
  bool GetModels(ImplantBrandDataRow* brand, DataCollection<DataRow*>& out);
  bool GetManufacturerOfBrand(ImplantBrandDataRow* brand, ImplantManufacturerDataRow*& out);
  bool GetBrandOfModel(ImplantModelDataRow* model, ImplantBrandDataRow*& out);
  bool BrandHasUserModels(ImplantBrandDataRow* brand);
  bool HasUserModels(ImplantManufacturerDataRow* manufacturer);

private:
  bool AddChild(DataTable* table, DataRelation* relation, DataRow* parent, DataRow* child);

  bool created_ = false;
  // Plain pointers for access: the base data set owns the tables and relations once they are
  // added.
  DataTableInterface<ImplantManufacturerDataRow>* manufacturers_ = nullptr;
  DataTableInterface<ImplantBrandDataRow>* brands_ = nullptr;
  DataTableInterface<ImplantModelDataRow>* models_ = nullptr;
  DataRelation* manufacturerBrands_ = nullptr;
  DataRelation* brandModels_ = nullptr;
};
} // namespace VemraDental::DataModule
