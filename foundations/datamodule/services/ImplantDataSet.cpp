/*
 * Keeps the implant library in three tables, with one-to-many relations from manufacturer to brand
 * and from brand to model. The constructor makes the tables before the relations that join them,
 * and the other methods give null or false unless both relations exist. An add first looks for an
 * equal row, for brands and models only under the same parent, and refuses the new row if there is
 * one. Brands and models are then put in their table and linked to the parent. Reads follow the
 * relations down to children or up to the single parent.
 */
#include "foundations/datamodule/services/ImplantDataSet.h"

#include "foundations/datamodule/services/ServiceTables.h"

#include <new>

namespace VemraDental::DataModule {
namespace {
using namespace velor::datamodule;

// Two null UIDs do not count as equal, so rows without an identity do not match each other here.
bool SameUID(const UIDDataType& a, const UIDDataType& b)
{
  return !a.IsNull() && !b.IsNull() && a.GetValue() == b.GetValue();
}

bool SameName(const WStringDataType& a, const WStringDataType& b)
{
  return !a.IsNull() && !b.IsNull() && a == b;
}

// Exact comparison without tolerance: 4.1 matches 4.1 but not 4.11, and a null on either side is
// no match.
bool SameNumber(const NumberDataType<double>& a, const NumberDataType<double>& b)
{
  return !a.IsNull() && !b.IsNull() && a.GetValue() == b.GetValue();
}

// The first candidate equal to the given row by UID, else (UID null) by name.
template <typename R>
bool FindByIdentity(R* given, DataCollection<DataRow*>& candidates, R*& found)
{
  found = nullptr;
  if (!given)
    return false;
  for (DataRow* row : candidates.Items()) {
    auto* candidate = static_cast<R*>(row);
    // The given row alone decides which key counts. If it has UID X and name A, a candidate with
    // UID Y and name A is no match; the name is compared only when the given UID is null.
    const bool equal = !given->UID.IsNull() ? SameUID(given->UID, candidate->UID)
                                            : SameName(given->Name, candidate->Name);
    if (equal) {
      found = candidate;
      return true;
    }
  }
  return false;
}
} // namespace

ImplantDataSet::ImplantDataSet() : DataSet(DataSetKindImplantLibrary)
{
  manufacturers_ =
      AddOwnedTable<DataTableInterface<ImplantManufacturerDataRow>>(*this, "Manufacturers");
  brands_ = AddOwnedTable<DataTableInterface<ImplantBrandDataRow>>(*this, "Brands");
  models_ = AddOwnedTable<DataTableInterface<ImplantModelDataRow>>(*this, "Models");
  manufacturerBrands_ = AddOwnedRelation(*this, manufacturers_, brands_);
  brandModels_ = AddOwnedRelation(*this, brands_, models_);
  // A relation is null when either of its tables is, so two relations prove that all three tables
  // exist and later methods need to test only this flag.
  created_ = manufacturerBrands_ && brandModels_;
}

ImplantManufacturerDataRow* ImplantDataSet::NewManufacturerRow()
{
  if (!created_)
    return nullptr;
  return static_cast<ImplantManufacturerDataRow*>(
      manufacturers_->RegisterNewRow(new (std::nothrow) ImplantManufacturerDataRow));
}

// The new row belongs to no manufacturer yet; AddBrand makes that link.
ImplantBrandDataRow* ImplantDataSet::NewBrandRow()
{
  if (!created_)
    return nullptr;
  return static_cast<ImplantBrandDataRow*>(
      brands_->RegisterNewRow(new (std::nothrow) ImplantBrandDataRow));
}

ImplantModelDataRow* ImplantDataSet::NewModelRow()
{
  if (!created_)
    return nullptr;
  return static_cast<ImplantModelDataRow*>(
      models_->RegisterNewRow(new (std::nothrow) ImplantModelDataRow));
}

bool ImplantDataSet::FindManufacturer(ImplantManufacturerDataRow* row,
                                      ImplantManufacturerDataRow*& found)
{
  found = nullptr;
  // With both UID and name null there is nothing to search by.
  if (!created_ || !row || (row->UID.IsNull() && row->Name.IsNull()))
    return false;
  DataCollection<DataRow*> all;
  return GetManufacturers(all) && FindByIdentity(row, all, found);
}

// Searches only the brands of this manufacturer, so two manufacturers may each have a brand of the
// same name. False means no match, but also a manufacturer that is not in this set.
bool ImplantDataSet::FindBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* brand,
                               ImplantBrandDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> brands;
  if (!GetBrands(manufacturer, brands) || !brand || (brand->UID.IsNull() && brand->Name.IsNull()))
    return false;
  return FindByIdentity(brand, brands, found);
}

bool ImplantDataSet::FindModel(ImplantBrandDataRow* brand, ImplantModelDataRow* model,
                               ImplantModelDataRow*& found)
{
  found = nullptr;
  DataCollection<DataRow*> models;
  if (!GetModels(brand, models) || !model)
    return false;
  // A name that is empty but not null does not count as a name, so such a model goes on to the
  // size match below, while a null name ends the search.
  if (!model->UID.IsNull() || (!model->Name.IsNull() && !model->Name.IsEmpty()))
    return FindByIdentity(model, models, found);
  if (model->Name.IsNull())
    return false;
  // A model without identity or name is known by its size.
  for (DataRow* row : models.Items()) {
    auto* candidate = static_cast<ImplantModelDataRow*>(row);
    const ImplantDimensions& a = model->Dimensions;
    const ImplantDimensions& b = candidate->Dimensions;
    // All three sizes must be set and equal; a model with upper 4.1, lower 3.5 and a null length
    // matches nothing. Colour and scale play no part.
    if (SameNumber(a.UpperDiameter, b.UpperDiameter) &&
        SameNumber(a.LowerDiameter, b.LowerDiameter) && SameNumber(a.Length, b.Length)) {
      found = candidate;
      return true;
    }
  }
  return false;
}

bool ImplantDataSet::AddManufacturer(ImplantManufacturerDataRow* row)
{
  ImplantManufacturerDataRow* found = nullptr;
  if (!created_ || FindManufacturer(row, found))
    return false;
  return manufacturers_->AddRow(row, false);
}

// The row goes into its table first and is linked second. If the link fails the row is taken out
// again, so that no child stays in the table without a parent.
bool ImplantDataSet::AddChild(DataTable* table, DataRelation* relation, DataRow* parent,
                              DataRow* child)
{
  if (!table->AddRow(child, false))
    return false;
  if (relation->Add(parent, child))
    return true;
  table->RemoveRow(child);
  return false;
}

bool ImplantDataSet::AddBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* brand)
{
  ImplantBrandDataRow* found = nullptr;
  // FindBrand is also false for a manufacturer that is not in the set, so such a call goes on to
  // AddChild, where the link decides.
  if (!created_ || !brand || FindBrand(manufacturer, brand, found))
    return false;
  return AddChild(brands_, manufacturerBrands_, manufacturer, brand);
}

bool ImplantDataSet::AddModel(ImplantBrandDataRow* brand, ImplantModelDataRow* model)
{
  ImplantModelDataRow* found = nullptr;
  if (!created_ || !model || FindModel(brand, model, found))
    return false;
  return AddChild(models_, brandModels_, brand, model);
}

bool ImplantDataSet::GetManufacturers(DataCollection<DataRow*>& out)
{
  out.Clear();
  return created_ && CollectRows(manufacturers_, out);
}

bool ImplantDataSet::GetBrands(ImplantManufacturerDataRow* manufacturer,
                               DataCollection<DataRow*>& out)
{
  out.Clear();
  return created_ && ChildrenOf(manufacturerBrands_, manufacturers_, manufacturer, out);
}

bool ImplantDataSet::GetModels(ImplantBrandDataRow* brand, DataCollection<DataRow*>& out)
{
  out.Clear();
  return created_ && ChildrenOf(brandModels_, brands_, brand, out);
}

// Needs exactly one parent: a brand with no manufacturer link, or with more than one, gives false
// and a null out.
bool ImplantDataSet::GetManufacturerOfBrand(ImplantBrandDataRow* brand,
                                            ImplantManufacturerDataRow*& out)
{
  out = nullptr;
  return created_ && SingleParentOf(manufacturerBrands_, brands_, brand, out);
}

bool ImplantDataSet::GetBrandOfModel(ImplantModelDataRow* model, ImplantBrandDataRow*& out)
{
  out = nullptr;
  return created_ && SingleParentOf(brandModels_, models_, model, out);
}

bool ImplantDataSet::BrandHasUserModels(ImplantBrandDataRow* brand)
{
  DataCollection<DataRow*> models;
  if (!GetModels(brand, models))
    return false;
  // A new model row starts with System false, so a model counts as a user model until that flag is
  // set. A brand without models gives false.
  for (DataRow* row : models.Items())
    if (!static_cast<ImplantModelDataRow*>(row)->System.GetValue())
      return true;
  return false;
}

// Stops at the first brand that has a user model; false also covers a manufacturer outside this
// set.
bool ImplantDataSet::HasUserModels(ImplantManufacturerDataRow* manufacturer)
{
  DataCollection<DataRow*> brands;
  if (!GetBrands(manufacturer, brands))
    return false;
  for (DataRow* row : brands.Items())
    if (BrandHasUserModels(static_cast<ImplantBrandDataRow*>(row)))
      return true;
  return false;
}
} // namespace VemraDental::DataModule
