/*
 * Checks the implant library XML adapter from both sides: what it writes for a data set and what
 * rows it makes from a document. Rows come from LibraryFixture or from a literal XML text, Update
 * or SaveRow turns them into a file in a temporary folder, and FillRows reads them into a fresh
 * ImplantDataSet that the assertions walk through. The adapter's single string argument is either
 * a file path or the XML text itself, and several tests depend on that difference. Rows hang in
 * three levels, manufacturer, brand and model, so a parent must be in the set before its children
 * are added.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "foundations/dataadapters/xml/DecimalPunct.h"
#include "foundations/dataadapters/xml/ImplantXmlDataAdapter.h"
#include "foundations/dataadapters/xml/tests/XmlTestFiles.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/services/ImplantDataSet.h"
#include "testing/TempSystemRoot.h"

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {
namespace {

using velor::dataadapters::testing::Slurp;
using velor::dataadapters::testing::XmllintAccepts;

size_t Count(DataCollection<DataRow*>& rows)
{
  return rows.Count();
}

// Counts the top level only, so a manufacturer with two brands counts once. It is the quick check
// for a cleared target, which gives 0.
size_t ManufacturerCount(ImplantDataSet& set)
{
  DataCollection<DataRow*> rows;
  set.GetManufacturers(rows);
  return Count(rows);
}

// Every model of the library, in manufacturer, brand and model order.
std::vector<ImplantModelDataRow*> Models(ImplantDataSet& set)
{
  // The tests index into this list, so its order matters: models are grouped by their parents in
  // the data set and not by their place in the document. In kTextLibrary "Joined" comes last in
  // the text but lands at index 4, ahead of "Merged" at 5, because its brand joined the first
  // manufacturer.
  std::vector<ImplantModelDataRow*> out;
  DataCollection<DataRow*> manufacturers;
  set.GetManufacturers(manufacturers);
  for (DataRow* m : manufacturers.Items()) {
    DataCollection<DataRow*> brands;
    // The casts are unchecked; they rely on each getter giving rows of its own level only.
    set.GetBrands(static_cast<ImplantManufacturerDataRow*>(m), brands);
    for (DataRow* b : brands.Items()) {
      DataCollection<DataRow*> models;
      set.GetModels(static_cast<ImplantBrandDataRow*>(b), models);
      for (DataRow* model : models.Items())
        out.push_back(static_cast<ImplantModelDataRow*>(model));
    }
  }
  return out;
}

TEST(ImplantDecimals, ParseTakesPointOrCommaAndFormatIsPercentG)
{
  struct Parse
  {
    const char* text;
    double expected;
  };
  // The second argument of ParseDecimal is the answer when no number can be read, so "abc" and the
  // empty text give -1. That makes a real -1 look the same as a failure. The comma is a decimal
  // sign and not a thousands separator: "12,5" gives 12.5, and "1,000.5" gives 1. Leading blanks
  // and exponents are accepted.
  for (const Parse& c : {Parse{"12.5", 12.5}, Parse{"12,5", 12.5}, Parse{"abc", -1}, Parse{"", -1},
                         Parse{"1.5mm", 1}, Parse{"-3", -3}, Parse{"4", 4}, Parse{"1e3", 1000},
                         Parse{" 7.25", 7.25}, Parse{"1,000.5", 1}, Parse{".5x", 0.5}}) {
    EXPECT_EQ(velor::dataadapters::ParseDecimal(c.text, -1), c.expected) << c.text;
  }
  struct Format
  {
    double value;
    const char* expected;
  };
  // Percent-g keeps six significant digits and drops trailing zeros, so 1234.5678 becomes
  // "1234.57" and 1234567 turns to exponent form. The sum 0.1 + 0.2 is slightly more than 0.3 in
  // binary, and the rounding hides that.
  for (const Format& c : {Format{12.5, "12.5"}, Format{4.1, "4.1"}, Format{-1, "-1"},
                          Format{0, "0"}, Format{1234567, "1.23457e+06"}, Format{1e-5, "1e-05"},
                          Format{0.1 + 0.2, "0.3"}, Format{1234.5678, "1234.57"}}) {
    EXPECT_EQ(velor::dataadapters::FormatDecimal(c.value), c.expected) << c.value;
  }
}

// A library with every attribute set: two manufacturers, the first with two brands.
struct LibraryFixture
{
  ImplantDataSet set;

  // Fills the row before adding it, as the finds go by UID and name. The fixture methods use
  // EXPECT and not ASSERT because the fatal macros of GoogleTest need a function that returns
  // void, and these return the row.
  ImplantManufacturerDataRow* Manufacturer(const std::string& uid, const std::string& name)
  {
    ImplantManufacturerDataRow* row = set.NewManufacturerRow();
    row->UID.SetValue(uid);
    row->Name.SetText(name);
    EXPECT_TRUE(set.AddManufacturer(row));
    return row;
  }
  // The colour values differ from each other so that swapped channels would show, and the blue of
  // 0 proves that a zero is written as b="0" and not left out. The model file follows from the
  // name: "Tissue" gives "Tissue.stl".
  ImplantBrandDataRow* Brand(ImplantManufacturerDataRow* manufacturer, const std::string& uid,
                             const std::string& name)
  {
    ImplantBrandDataRow* row = set.NewBrandRow();
    row->UID.SetValue(uid);
    row->Name.SetText(name);
    row->Red.SetValue(200);
    row->Green.SetValue(100);
    row->Blue.SetValue(0);
    row->Model.SetText(name + ".stl");
    EXPECT_TRUE(set.AddBrand(manufacturer, row));
    return row;
  }
  // Only the identity, the length and the system flag vary; the other values are fixed so that the
  // golden text can repeat them. The system flag decides whether Update writes the model at all,
  // and no implant attribute carries it in the file.
  ImplantModelDataRow* Model(ImplantBrandDataRow* brand, const std::string& uid,
                             const std::string& name, double length, bool system = false)
  {
    ImplantModelDataRow* row = set.NewModelRow();
    row->UID.SetValue(uid);
    row->Name.SetText(name);
    row->Dimensions.UpperDiameter.SetValue(4.8);
    row->Dimensions.LowerDiameter.SetValue(4.1);
    // The file keeps this value under the attribute "lenght". Writer and reader agree on that
    // spelling, so it must stay as it is for existing libraries to be read.
    row->Dimensions.Length.SetValue(length);
    row->Dimensions.Red.SetValue(255);
    row->Dimensions.Green.SetValue(0);
    row->Dimensions.Blue.SetValue(12);
    row->Model.SetText("rn.stl");
    row->ScaleX.SetValue(1);
    row->ScaleY.SetValue(1);
    row->ScaleZ.SetValue(1.25);
    row->Version.SetText("2");
    row->System.SetValue(system);
    EXPECT_TRUE(set.AddModel(brand, row));
    return row;
  }
};

// Compared byte for byte, so the attribute order, the indent of four spaces, the blank before "/>"
// and the closing line break all count. Markup characters in names are escaped while the umlauts
// stay plain UTF-8. A brand without written models closes itself, as "Bone" does.
const std::string kLibraryGolden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<solvex type="implantlibrary" version="1.0">
    <manufacturer id="2.25.1000.1" name="Ärzte &amp; Söhne &lt;AG&gt;">
        <brand id="2.25.1001.1" name="Tissue" r="200" g="100" b="0" model="Tissue.stl">
            <implant id="2.25.1002.1" name="RN 4.1x10" upperdiameter="4.8" lowerdiameter="4.1" lenght="10" r="255" g="0" b="12" model="rn.stl" sx="1" sy="1" sz="1.25" version="2" />
            <implant id="2.25.1002.2" name="RN 4.1x12,5" upperdiameter="4.8" lowerdiameter="4.1" lenght="12.5" r="255" g="0" b="12" model="rn.stl" sx="1" sy="1" sz="1.25" version="2" />
        </brand>
        <brand id="2.25.1001.2" name="Bone" r="200" g="100" b="0" model="Bone.stl" />
    </manufacturer>
</solvex>
)";

// Five models go in and two come out. The three system models cover the cases of a brand with
// mixed models, a brand with system models only and a manufacturer with nothing of its own to
// save.
TEST(ImplantXmlDataAdapter, UpdateWritesOnlyUserModelsAsTheGoldenLibrary)
{
  velor::testing::TempSystemRoot folder;
  LibraryFixture f;
  ImplantManufacturerDataRow* maker = f.Manufacturer("2.25.1000.1", "Ärzte & Söhne <AG>");
  ImplantBrandDataRow* tissue = f.Brand(maker, "2.25.1001.1", "Tissue");
  f.Model(tissue, "2.25.1002.1", "RN 4.1x10", 10);
  f.Model(tissue, "2.25.1002.2", "RN 4.1x12,5", 12.5);
  f.Model(tissue, "2.25.1002.3", "system", 8, true);
  // A brand whose models all come from a system library is written without implants.
  f.Model(f.Brand(maker, "2.25.1001.2", "Bone"), "2.25.1002.4", "system", 8, true);
  // A manufacturer with system models only is not written at all.
  f.Model(f.Brand(f.Manufacturer("2.25.1000.2", "System maker"), "2.25.1001.3", "S"), "2.25.1002.5",
          "system", 8, true);

  const std::string path = folder / "library.xml";
  ImplantXmlDataAdapter adapter(path);
  ASSERT_TRUE(adapter.Update(&f.set));
  EXPECT_EQ(Slurp(path), kLibraryGolden);
  EXPECT_TRUE(XmllintAccepts(path));

  // Read back: the empty brand does not come in, the models are user models.
  ImplantDataSet target;
  // A new adapter on the same path makes sure that the rows come from the file and not from
  // anything the writer still holds.
  ASSERT_TRUE(ImplantXmlDataAdapter(path).FillRows(&target));
  EXPECT_EQ(ManufacturerCount(target), 1u);
  const std::vector<ImplantModelDataRow*> models = Models(target);
  ASSERT_EQ(models.size(), 2u);
  // The length is a number and is written with a point, while the comma in the name "RN 4.1x12,5"
  // is text and must come back untouched.
  EXPECT_EQ(models[1]->Dimensions.Length.GetValue(), 12.5);
  EXPECT_EQ(models[1]->Name.GetText(Charset::Utf8), "RN 4.1x12,5");
  EXPECT_FALSE(models[1]->System.GetValue());
}

// Every row kind of the library written, read into a new data set and written again gives the
// same bytes, and the values read are the values written.
TEST(ImplantXmlDataAdapter, RoundTripOfEveryRowKind)
{
  velor::testing::TempSystemRoot folder;
  LibraryFixture f;
  ImplantManufacturerDataRow* first = f.Manufacturer("2.25.1000.1", "Ünïcode 医療");
  ImplantBrandDataRow* brand = f.Brand(first, "2.25.1001.1", "A \"quoted\" 'brand'");
  // XML processing may fold a raw line break inside an attribute value into a blank, so this name
  // shows that the break survives writing and reading.
  ImplantModelDataRow* model = f.Model(brand, "2.25.1002.1", "line\none", 11.5);
  // One digit more than the file can keep. It is written as 3.33333, read back as that value and
  // then formatted to the same text again, which is why the two files match although the number in
  // the target differs from the source.
  model->Dimensions.UpperDiameter.SetValue(3.333333);
  model->ScaleY.SetValue(-0.5);
  // An empty version is not the same as a missing one: a missing attribute reads as "0", while
  // this one must come back empty and not null.
  model->Version.SetText("");
  f.Model(f.Brand(f.Manufacturer("2.25.1000.2", "Second"), "2.25.1001.2", "B"), "2.25.1002.2", "M",
          9);

  ASSERT_TRUE(ImplantXmlDataAdapter(folder / "first.xml").Update(&f.set));
  ImplantDataSet target;
  ASSERT_TRUE(ImplantXmlDataAdapter(folder / "first.xml").FillRows(&target));
  ASSERT_TRUE(ImplantXmlDataAdapter(folder / "second.xml").Update(&target));
  // Equal bytes show that nothing was lost or reordered on the way through the target set,
  // including fields that the checks below do not name.
  EXPECT_EQ(Slurp(folder / "second.xml"), Slurp(folder / "first.xml"));
  EXPECT_TRUE(XmllintAccepts(folder / "first.xml"));

  ImplantManufacturerDataRow* manufacturer = nullptr;
  // The row from the source set serves only as the search key; the row handed back belongs to the
  // target set. Each later find is limited to the parent found just before, so the three finds
  // must run from the top down.
  ASSERT_TRUE(target.FindManufacturer(first, manufacturer));
  EXPECT_EQ(manufacturer->Name.GetText(Charset::Utf8), "Ünïcode 医療");
  ImplantBrandDataRow* readBrand = nullptr;
  ASSERT_TRUE(target.FindBrand(manufacturer, brand, readBrand));
  EXPECT_EQ(readBrand->Name.GetText(Charset::Utf8), "A \"quoted\" 'brand'");
  EXPECT_EQ(readBrand->Red.GetValue(), 200);
  EXPECT_EQ(readBrand->Model.GetText(Charset::Utf8), "A \"quoted\" 'brand'.stl");
  ImplantModelDataRow* readModel = nullptr;
  ASSERT_TRUE(target.FindModel(readBrand, model, readModel));
  EXPECT_EQ(readModel->Name.GetText(Charset::Utf8), "line\none");
  // Six significant digits are what the file keeps.
  EXPECT_EQ(readModel->Dimensions.UpperDiameter.GetValue(), 3.33333);
  EXPECT_EQ(readModel->Dimensions.Length.GetValue(), 11.5);
  EXPECT_EQ(readModel->Dimensions.Blue.GetValue(), 12);
  EXPECT_EQ(readModel->ScaleY.GetValue(), -0.5);
  EXPECT_EQ(readModel->ScaleZ.GetValue(), 1.25);
  EXPECT_EQ(readModel->Model.GetText(Charset::Utf8), "rn.stl");
  EXPECT_TRUE(readModel->Version.IsEmpty());
  EXPECT_FALSE(readModel->Version.IsNull());
}

// Each entry sets up a separate reading rule: comma decimals, colours out of range or not numeric,
// empty names told apart by length alone, an implant with no attribute but its name, and repeated
// ids. The root "implantfile" needs neither a type nor a version. Of the six implants, four belong
// to the first brand.
const char* kTextLibrary = R"(<implantfile>
  <manufacturer id="m1" name="Maker">
    <brand id="b1" name="Brand" r="300" g="x" model="brand.stl">
      <implant id="i1" name="Short" upperdiameter="4,1" lowerdiameter="3.5" lenght="12,5" />
      <implant name="" upperdiameter="4.1" lowerdiameter="3.5" lenght="10" sx="2" version="7" />
      <implant name="" upperdiameter="4.1" lowerdiameter="3.5" lenght="8" r="9" b="-1" />
      <implant name="Bare" />
    </brand>
  </manufacturer>
  <manufacturer id="m2" name="No implants"><brand id="b2" name="Empty" /></manufacturer>
  <manufacturer name="Maker again"><brand id="b1" name="Same brand id">
      <implant id="i9" name="Merged" />
  </brand></manufacturer>
  <manufacturer id="m1" name="Maker, later"><brand id="b3" name="Third">
      <implant id="i10" name="Joined" />
  </brand></manufacturer>
</implantfile>)";

TEST(ImplantXmlDataAdapter, ReadsAttributesWithTheirDefaultsAndFindsByUidNameAndLength)
{
  // The XML text itself is the connection here, so no file takes part in this test.
  ImplantXmlDataAdapter adapter(kTextLibrary);
  ImplantDataSet set;
  ASSERT_TRUE(adapter.FillRows(&set));
  EXPECT_FALSE(adapter.IsSystemLibrary());
  // "No implants" never comes in; m1 read twice is one manufacturer with two brands.
  EXPECT_EQ(ManufacturerCount(set), 2u);
  const std::vector<ImplantModelDataRow*> models = Models(set);
  // Four from "Brand", one from "Third" and one from "Same brand id". The index of each model
  // below depends on this grouping.
  ASSERT_EQ(models.size(), 6u);

  const ImplantModelDataRow& shortOne = *models[0];
  EXPECT_EQ(shortOne.Dimensions.UpperDiameter.GetValue(), 4.1);
  EXPECT_EQ(shortOne.Dimensions.LowerDiameter.GetValue(), 3.5);
  EXPECT_EQ(shortOne.Dimensions.Length.GetValue(), 12.5);
  // Absent attributes do not share one default. Colour, model file and UID stay null, a scale
  // becomes 0, the version becomes "0" and a dimension becomes -1. Code that tests for a missing
  // scale or dimension must therefore look at the value, as IsNull answers false.
  EXPECT_TRUE(shortOne.Dimensions.Red.IsNull());
  EXPECT_EQ(shortOne.ScaleX.GetValue(), 0);
  EXPECT_FALSE(shortOne.ScaleX.IsNull());
  EXPECT_EQ(shortOne.Version.GetText(Charset::Utf8), "0");
  EXPECT_TRUE(shortOne.Model.IsNull());
  EXPECT_EQ(models[1]->Version.GetText(Charset::Utf8), "7");
  EXPECT_EQ(models[1]->ScaleX.GetValue(), 2);
  EXPECT_TRUE(models[1]->UID.IsNull());
  EXPECT_EQ(models[2]->Dimensions.Red.GetValue(), 9);
  // Only the low byte is kept, so b="-1" becomes 255.
  EXPECT_EQ(models[2]->Dimensions.Blue.GetValue(), 255);
  const ImplantModelDataRow& bare = *models[3];
  EXPECT_EQ(bare.Dimensions.UpperDiameter.GetValue(), -1);
  EXPECT_EQ(bare.Dimensions.Length.GetValue(), -1);
  EXPECT_FALSE(bare.Dimensions.Length.IsNull());

  // Brand colours: only integers, low byte kept.
  ImplantBrandDataRow* brand = nullptr;
  ASSERT_TRUE(set.GetBrandOfModel(models[0], brand));
  // 300 is 256 + 44, so the red read is 44. The green "x" is no integer and leaves the field null,
  // just as the missing blue does.
  EXPECT_EQ(brand->Red.GetValue(), 300 & 0xFF);
  EXPECT_TRUE(brand->Green.IsNull());
  EXPECT_TRUE(brand->Blue.IsNull());
  ImplantManufacturerDataRow* maker = nullptr;
  ASSERT_TRUE(set.GetManufacturerOfBrand(brand, maker));
  // The manufacturer without an id but named differently is a manufacturer of its own, its brand
  // with the id "b1" a brand of its own under it.
  // "Maker, later" has the id "m1": its brand joins the first manufacturer.
  EXPECT_EQ(models[4]->Name.GetText(Charset::Utf8), "Joined");
  ImplantBrandDataRow* third = nullptr;
  ImplantManufacturerDataRow* thirdMaker = nullptr;
  ASSERT_TRUE(set.GetBrandOfModel(models[4], third));
  ASSERT_TRUE(set.GetManufacturerOfBrand(third, thirdMaker));
  // The same row and not merely an equal one: both brands hang under a single manufacturer.
  EXPECT_EQ(thirdMaker, maker);
  // The first name read stays; the later entry adds its brand but does not rename the
  // manufacturer.
  EXPECT_EQ(maker->Name.GetText(Charset::Utf8), "Maker");
  ImplantBrandDataRow* mergedBrand = nullptr;
  ASSERT_TRUE(set.GetBrandOfModel(models[5], mergedBrand));
  // A brand id is matched only within its manufacturer, so two rows can both carry "b1".
  EXPECT_NE(mergedBrand, brand);
  EXPECT_EQ(mergedBrand->UID.GetValue(), "b1");

  // Finds: by UID, by name, by the three dimensions for an empty name ("lenght" as read).
  ImplantModelDataRow* given = set.NewModelRow();
  ImplantModelDataRow* found = nullptr;
  // Clearing before a new search removes the earlier criteria. Otherwise the UID "i1" would still
  // be set when the search by name runs.
  given->Clear(false);
  given->UID.SetValue("i1");
  ASSERT_TRUE(set.FindModel(brand, given, found));
  EXPECT_EQ(found, models[0]);
  given->Clear(false);
  given->Name.SetText("Bare");
  ASSERT_TRUE(set.FindModel(brand, given, found));
  EXPECT_EQ(found, models[3]);
  given->Clear(false);
  // With an empty name and no UID the three dimensions decide. The two unnamed implants differ
  // only in length, 10 against 8, so the length 8 must lead to models[2].
  given->Name.SetText("");
  given->Dimensions.UpperDiameter.SetValue(4.1);
  given->Dimensions.LowerDiameter.SetValue(3.5);
  given->Dimensions.Length.SetValue(8);
  ASSERT_TRUE(set.FindModel(brand, given, found));
  EXPECT_EQ(found, models[2]);
  given->Dimensions.Length.SetValue(12.5);
  // The row found is named "Short". The empty name in the search row switches to the dimensions,
  // and the name of the candidate plays no part.
  ASSERT_TRUE(set.FindModel(brand, given, found));
  EXPECT_EQ(found, models[0]);
  given->Dimensions.Length.SetValue(9);
  // No model under the brand is 9 long, and the nearest length does not count as a match.
  EXPECT_FALSE(set.FindModel(brand, given, found));
  ImplantManufacturerDataRow* givenMaker = set.NewManufacturerRow();
  ImplantManufacturerDataRow* foundMaker = nullptr;
  givenMaker->Clear(false);
  givenMaker->Name.SetText("Maker again");
  ASSERT_TRUE(set.FindManufacturer(givenMaker, foundMaker));
  EXPECT_NE(foundMaker, maker);
  // The name still says "Maker again", so the search row now points at two manufacturers. The UID
  // wins over the name.
  givenMaker->UID.SetValue("m1");
  ASSERT_TRUE(set.FindManufacturer(givenMaker, foundMaker));
  EXPECT_EQ(foundMaker, maker);
}

// The attribute issystem="1" on the root marks every model read from the document, and this mark
// travels with the rows into the data set. A different adapter then writes that set, so it is the
// row's flag and not the state of the reader that keeps the models out.
TEST(ImplantXmlDataAdapter, SystemLibraryModelsAreNeverWritten)
{
  velor::testing::TempSystemRoot folder;
  const std::string text = R"(<solvex type="implantlibrary" version="1.0" issystem="1">
    <manufacturer id="m" name="M"><brand id="b" name="B">
      <implant id="i" name="I" lenght="10" /></brand></manufacturer></solvex>)";
  ImplantXmlDataAdapter reader(text);
  ImplantDataSet set;
  ASSERT_TRUE(reader.FillRows(&set));
  EXPECT_TRUE(reader.IsSystemLibrary());
  const std::vector<ImplantModelDataRow*> models = Models(set);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_TRUE(models[0]->System.GetValue());

  const std::string path = folder / "user.xml";
  ImplantXmlDataAdapter writer(path);
  ASSERT_TRUE(writer.Update(&set));
  // Update still succeeds and writes a file when no model is left: just the root, closed at once,
  // with no issystem attribute.
  EXPECT_EQ(Slurp(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                         "<solvex type=\"implantlibrary\" version=\"1.0\" />\n");
  // SaveRow of a system model answers true and leaves the file as it was.
  ASSERT_TRUE(writer.SaveRow(models[0]));
  EXPECT_EQ(Slurp(path).find("manufacturer"), std::string::npos);
}

// SaveRow does not add to the library on disk. It writes a new document holding one model with its
// brand and manufacturer, so the three models stored by Update shrink to one.
TEST(ImplantXmlDataAdapter, SaveRowReplacesTheFileWithOneModel)
{
  velor::testing::TempSystemRoot folder;
  LibraryFixture f;
  ImplantManufacturerDataRow* maker = f.Manufacturer("2.25.1000.1", "M");
  ImplantBrandDataRow* brand = f.Brand(maker, "2.25.1001.1", "B");
  f.Model(brand, "2.25.1002.1", "first", 10);
  ImplantModelDataRow* second = f.Model(brand, "2.25.1002.2", "second", 12);
  f.Model(f.Brand(maker, "2.25.1001.2", "C"), "2.25.1002.3", "third", 14);
  const std::string path = folder / "library.xml";
  ImplantXmlDataAdapter adapter(path);
  ASSERT_TRUE(adapter.Update(&f.set));
  ASSERT_TRUE(adapter.SaveRow(second));
  EXPECT_TRUE(XmllintAccepts(path));
  ImplantDataSet target;
  ASSERT_TRUE(ImplantXmlDataAdapter(path).FillRows(&target));
  const std::vector<ImplantModelDataRow*> models = Models(target);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0]->Name.GetText(Charset::Utf8), "second");
  // A model outside any data set, or another row kind, is not written.
  EXPECT_FALSE(adapter.SaveRow(nullptr));
  EXPECT_FALSE(adapter.SaveRow(maker));
  // This row was made on its own and never added to a brand, so there is no parent chain to write
  // around it.
  ImplantModelDataRow loose;
  EXPECT_FALSE(adapter.SaveRow(&loose));
  // Into a folder that does not exist: the save fails.
  EXPECT_FALSE(ImplantXmlDataAdapter(folder / "no/such/library.xml").Update(&f.set));
}

// Changes the working folder for one test and back.
class WorkingFolder
{
public:
  // The old folder is taken in the initializer, before the change, as it could not be found out
  // afterwards. The working folder belongs to the whole process, so tests that run at the same
  // time in other threads would see the change too.
  explicit WorkingFolder(const std::filesystem::path& path)
      : previous_(std::filesystem::current_path())
  {
    std::filesystem::current_path(path);
  }
  // Runs also when a failed ASSERT leaves the test early, so later tests start in the usual
  // folder.
  ~WorkingFolder() { std::filesystem::current_path(previous_); }

private:
  std::filesystem::path previous_;
};

// A library given as its XML text is read without any file, and never written: saving it would
// create a file named after the text itself.
TEST(ImplantXmlDataAdapter, ALibraryGivenAsTextIsNeverWritten)
{
  velor::testing::TempSystemRoot folder;
  const std::string text = R"(<solvex type="implantlibrary" version="1.0"><manufacturer id="m">)"
                           R"(<brand id="b"><implant id="i" name="I" /></brand></manufacturer>)"
                           R"(</solvex>)";
  // The folders that the text names when taken as a relative path, so that a save could succeed.
  const std::filesystem::path asPath = folder.Path() / text;
  // The slashes of the closing tags split the text into path components. All but the last become
  // folders, and a file named "solvex>" would be the one a save creates.
  std::filesystem::create_directories(asPath.parent_path());
  // Declared after the temporary folder and so destroyed before it: the process has left that
  // folder by the time its own destructor runs.
  WorkingFolder inside(folder.Path());

  ImplantXmlDataAdapter adapter(text);
  ImplantDataSet set;
  ASSERT_TRUE(adapter.FillRows(&set));
  const std::vector<ImplantModelDataRow*> models = Models(set);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_FALSE(adapter.Update(&set));
  EXPECT_FALSE(adapter.SaveRow(models[0]));
  EXPECT_FALSE(std::filesystem::exists(asPath));
  // Looks at the whole parent folder and not only at the expected name, so a leftover under
  // another name would show as well.
  EXPECT_TRUE(std::filesystem::is_empty(asPath.parent_path()));
  // The text is still read as before.
  ImplantDataSet again;
  EXPECT_TRUE(adapter.FillRows(&again));
}

// Libraries the adapter must refuse: the target is left empty and nothing crashes.
TEST(ImplantXmlDataAdapter, MalformedLibrariesLeaveTheTargetCleared)
{
  // The same valid content for most cases, so that only the frame around it decides between
  // accepted and refused.
  const std::string implant =
      R"(<manufacturer id="m"><brand id="b"><implant id="i" /></brand></manufacturer>)";
  struct Case
  {
    std::string name;
    std::string text;
    bool accepted;
  };
  // The solvex root must have the exact lower case type and version 1.0. In "duplicate by size"
  // both implants have an empty name, "10" and "10,0" are the same length and the two missing
  // diameters read as -1 on both sides, so they count as one implant given twice. The binary text
  // states its length of 5 because it begins with a zero byte, which would otherwise end the
  // string at once.
  const Case cases[] = {
      {"fine", "<solvex type=\"implantlibrary\" version=\"1.0\">" + implant + "</solvex>", true},
      {"implantfile root", "<implantfile>" + implant + "</implantfile>", true},
      {"other version", "<solvex type=\"implantlibrary\" version=\"2.0\">" + implant + "</solvex>",
       false},
      {"no version", "<solvex type=\"implantlibrary\">" + implant + "</solvex>", false},
      {"type in capitals",
       "<solvex type=\"ImplantLibrary\" version=\"1.0\">" + implant + "</solvex>", false},
      {"other root", "<library>" + implant + "</library>", false},
      {"truncated", "<solvex type=\"implantlibrary\" version=\"1.0\">" + implant, false},
      {"duplicate implant",
       R"(<implantfile><manufacturer id="m"><brand id="b"><implant id="i" /><implant id="i" />)"
       R"(</brand></manufacturer></implantfile>)",
       false},
      {"duplicate by size",
       R"(<implantfile><manufacturer id="m"><brand id="b"><implant name="" lenght="10" />)"
       R"(<implant name="" lenght="10,0" /></brand></manufacturer></implantfile>)",
       false},
      {"not xml", "implantlibrary", false},
      {"empty", "", false},
      {"binary", std::string("\0\xff\xfe<\x01", 5), false},
  };
  for (const Case& c : cases) {
    velor::testing::TempSystemRoot folder;
    // Each text is tried twice, first as the connection itself and then as the content of a file,
    // and both ways must give the same answer.
    for (const std::string& connection : {c.text, folder.Write("library.xml", c.text)}) {
      ImplantDataSet target;
      // The target starts with two manufacturers, so that a refused document can be seen to remove
      // rows that were there before.
      ASSERT_TRUE(ImplantXmlDataAdapter(kTextLibrary).FillRows(&target));
      EXPECT_EQ(ImplantXmlDataAdapter(connection).FillRows(&target), c.accepted) << c.name;
      // An accepted fill adds to the rows present: two from kTextLibrary and the new "m" make 3. A
      // refused one leaves 0, not the earlier 2.
      EXPECT_EQ(ManufacturerCount(target), c.accepted ? 3u : 0u) << c.name;
    }
  }
  // A missing file, and a data set of another kind, which is cleared as well.
  ImplantDataSet target;
  EXPECT_FALSE(ImplantXmlDataAdapter("/no/such/library.xml").FillRows(&target));
  PatientDataSet patients;
  patients.NewPatientRow();
  EXPECT_FALSE(ImplantXmlDataAdapter(kTextLibrary).FillRows(&patients));
  EXPECT_FALSE(ImplantXmlDataAdapter(kTextLibrary).FillRows(nullptr));
  EXPECT_FALSE(ImplantXmlDataAdapter("/tmp/x.xml").Update(&patients));
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
