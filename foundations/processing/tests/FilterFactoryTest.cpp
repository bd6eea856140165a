// The filter factories and the names of the filter identifiers, row by row against the table of
// identifiers, and every created filter applied to a 12- and a 16-bit image.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/processing/factory/FilterFactory.h"
#include "foundations/processing/factory/FilterNames.h"
#include "foundations/processing/filters/Algorithm_BCGFilter.h"
#include "foundations/processing/filters/Algorithm_CEPHV1Filter.h"
#include "foundations/processing/filters/Algorithm_CEPHV2Filter.h"
#include "foundations/processing/filters/Algorithm_CRCEPHFilter.h"
#include "foundations/processing/filters/Algorithm_DXFilter.h"
#include "foundations/processing/filters/Algorithm_EmbossFilter.h"
#include "foundations/processing/filters/Algorithm_EnhanceFilter.h"
#include "foundations/processing/filters/Algorithm_EnhancePANOFilter.h"
#include "foundations/processing/filters/Algorithm_FlipFilter.h"
#include "foundations/processing/filters/Algorithm_Gaussian.h"
#include "foundations/processing/filters/Algorithm_IOFilter.h"
#include "foundations/processing/filters/Algorithm_LutFilter.h"
#include "foundations/processing/filters/Algorithm_PANOFilter.h"
#include "foundations/processing/filters/Algorithm_RotateFilter.h"
#include "foundations/processing/lut/VXLut.h"
#include "foundations/processing/tests/PanoramicPhantom.h"
#include "foundations/processing/tests/TestImages.h"

using namespace velor::imaging;
using namespace velor::processing;

namespace {

// What the factories and name lookups must give for one identifier. The type is held by reference
// because std::type_info cannot be copied; the objects typeid refers to live until the program
// ends, so the reference stays valid.
struct Row
{
  int32_t id;
  const char* name;
  const std::type_info& type;
  int32_t typeIndex; // -1: not a modality filter with a type index
  bool processWide;  // takes the process-wide kernel instance whatever it is given
};

// The identifier table as written, one row each.
const std::vector<Row>& Rows()
{
  // Type indices follow the identifiers without gaps from 20001 to 20041, as id - 20001: 20016 has
  // 15, 20041 has 40. A new row needs its name, exact class, index and kernel flag together, since
  // the tests below loop over this table and check them all.
  static const std::vector<Row> rows = {
      {10001, "ENHANCEFILTER", typeid(Algorithm_EnhanceFilter), -1, false},
      {10002, "ENHANCEFILTEREX", typeid(Algorithm_EnhanceFilterForTuning), -1, false},
      {10003, "PANOSHARPNESS", typeid(Algorithm_EnhancePANOFilter), -1, false},
      {10004, "GAUSSIAN_100", typeid(Algorithm_Gaussian), -1, false},
      {10005, "GAUSSIAN_200", typeid(Algorithm_Gaussian), -1, false},
      {10006, "GAUSSIAN_300", typeid(Algorithm_Gaussian), -1, false},
      {10007, "FLIP_H", typeid(Algorithm_FlipFilter), -1, false},
      {10008, "FLIP_V", typeid(Algorithm_FlipFilter), -1, false},
      {10009, "ROTATE_180", typeid(Algorithm_FlipFilter), -1, false},
      {10010, "ROTATE_90R", typeid(Algorithm_RotateFilter), -1, false},
      {10011, "ROTATE_90L", typeid(Algorithm_RotateFilter), -1, false},
      {10012, "EMBOSSFILTER", typeid(Algorithm_EmbossFilter), -1, false},
      {20001, "ZEP5PERIO", typeid(Algorithm_Zep5Filter), 0, false},
      {20002, "ZEP5ENDO", typeid(Algorithm_Zep5Filter), 1, false},
      {20003, "ZEP5DEJ", typeid(Algorithm_Zep5Filter), 2, false},
      {20004, "ZEP6PERIO", typeid(Algorithm_IOFilter), 3, false},
      {20005, "ZEP6ENDO", typeid(Algorithm_IOFilter), 4, false},
      {20006, "ZEP6DEJ", typeid(Algorithm_IOFilter), 5, false},
      {20007, "ZEP7PERIO", typeid(Algorithm_IOFilter), 6, false},
      {20008, "ZEP7ENDO", typeid(Algorithm_IOFilter), 7, false},
      {20009, "ZEP7DEJ", typeid(Algorithm_IOFilter), 8, false},
      {20010, "ZEP8PERIO", typeid(Algorithm_IOFilter), 9, false},
      {20011, "ZEP8ENDO", typeid(Algorithm_IOFilter), 10, false},
      {20012, "ZEP8DEJ", typeid(Algorithm_IOFilter), 11, false},
      {20013, "CRIOPERIO", typeid(Algorithm_IOFilter), 12, false},
      {20014, "CRIOENDO", typeid(Algorithm_IOFilter), 13, false},
      {20015, "CRIODEJ", typeid(Algorithm_IOFilter), 14, false},
      {20016, "PANOLINEAR", typeid(Algorithm_PANOFilter), 15, false},
      {20017, "PANOBEST", typeid(Algorithm_PANOFilter), 16, false},
      {20018, "PANOHIGH", typeid(Algorithm_PANOFilter), 17, false},
      {20019, "PANOV2LINEAR", typeid(Algorithm_PANOFilter), 18, false},
      {20020, "PANOV2BEST", typeid(Algorithm_PANOFilter), 19, false},
      {20021, "PANOV2HIGH", typeid(Algorithm_PANOFilter), 20, false},
      {20022, "CRPANOLINEAR", typeid(Algorithm_PANOFilter), 21, false},
      {20023, "CRPANOBEST", typeid(Algorithm_PANOFilter), 22, false},
      {20024, "CRPANOHIGH", typeid(Algorithm_PANOFilter), 23, false},
      {20025, "CEPHV1LINEAR", typeid(Algorithm_CEPHV1Filter), 24, true},
      {20026, "CEPHV1OPTIM", typeid(Algorithm_CEPHV1Filter), 25, true},
      {20027, "CEPHV1BONE", typeid(Algorithm_CEPHV1Filter), 26, true},
      {20028, "CEPHV1EDGES", typeid(Algorithm_CEPHV1Filter), 27, true},
      {20029, "CEPHV2LINEAR", typeid(Algorithm_CEPHV2Filter), 28, true},
      {20030, "CEPHV2OPTIM", typeid(Algorithm_CEPHV2Filter), 29, true},
      {20031, "CEPHV2BONE", typeid(Algorithm_CEPHV2Filter), 30, true},
      {20032, "CEPHV2EDGES", typeid(Algorithm_CEPHV2Filter), 31, true},
      {20033, "CEPHV3LINEAR", typeid(Algorithm_CEPHV2Filter), 32, true},
      {20034, "CEPHV3OPTIM", typeid(Algorithm_CEPHV2Filter), 33, true},
      {20035, "CEPHV3BONE", typeid(Algorithm_CEPHV2Filter), 34, true},
      {20036, "CEPHV3EDGES", typeid(Algorithm_CEPHV2Filter), 35, true},
      {20037, "CRCEPHLINEAR", typeid(Algorithm_CRCEPHFilter), 36, false},
      {20038, "CRCEPHOPTIM", typeid(Algorithm_CRCEPHFilter), 37, false},
      {20039, "CRCEPHBONE", typeid(Algorithm_CRCEPHFilter), 38, false},
      {20040, "CRCEPHEDGES", typeid(Algorithm_CRCEPHFilter), 39, false},
      {20041, "DXFILTER", typeid(Algorithm_DXFilter), 40, false},
      {20042, "BRIGHTNESS", typeid(Algorithm_BrightnessFilter), -1, false},
      {20043, "CONTRAST", typeid(Algorithm_ContrastFilter), -1, false},
      {20044, "GAMMA", typeid(Algorithm_GammaFilter), -1, false},
      {20045, "NEGATIVE", typeid(Algorithm_LutFilter), -1, false},
      {20046, "BLUE1", typeid(Algorithm_LutFilter), -1, false},
      {20047, "BLUE2", typeid(Algorithm_LutFilter), -1, false},
      {20048, "COLOR1", typeid(Algorithm_LutFilter), -1, false},
      {20049, "COLOR2", typeid(Algorithm_LutFilter), -1, false},
  };
  return rows;
}

// Splits the two families of the table, 10001 to 10012 and 20001 to 20049. It is meant for
// identifiers taken from the rows; it does not tell whether an identifier exists.
bool IsGeneric(int32_t id)
{
  return id < 20001;
}

// Changes ASCII letters only, so the result does not depend on the locale. Each name in the table
// has capital letters, so its lowered form is a different text and must not be found.
std::string Lower(std::string text)
{
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

} // namespace

TEST(FilterFactory, EveryIdentifierBuildsItsClassWithItsArguments)
{
  // A second kernel instance, declared before the filters so that it outlives them: they hand this
  // same pointer back from GetTools.
  std::unique_ptr<BufferTools> own(NewBufferToolsByType(BUFFERTOOLS_GENERIC, false));
  ASSERT_NE(own, nullptr);
  BufferTools* processWide = testimages::Tools();
  // Without two distinct instances the processWide check below would pass whichever one a filter
  // had taken.
  ASSERT_NE(own.get(), processWide);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Algorithm> filter = CreateFilterById(row.id, own.get());
    ASSERT_NE(filter, nullptr);
    const Algorithm& built = *filter;
    // typeid on a reference to a polymorphic object gives its exact class. A derived class does
    // not pass for its base, which matters for 10001 and 10002: the tuning class derives from
    // Algorithm_EnhanceFilter.
    EXPECT_EQ(typeid(built), row.type);
    EXPECT_EQ(filter->GetTools(), row.processWide ? processWide : own.get());
    // A row with -1 skips this block, so nothing is asserted about whether such a filter is an
    // AlgorithmLut.
    if (row.typeIndex >= 0) {
      auto* lut = dynamic_cast<AlgorithmLut*>(filter.get());
      ASSERT_NE(lut, nullptr);
      EXPECT_EQ(lut->GetTypeIndex(), row.typeIndex);
    }
    // Each family has its own factory.
    EXPECT_EQ(CreateGenericFilter(row.id, own.get()) != nullptr, IsGeneric(row.id));
    // Together with the check above, this demands that exactly one of the two family factories
    // knows the identifier.
    EXPECT_EQ(CreateModalityFilter(row.id, own.get()) != nullptr, !IsGeneric(row.id));
  }
}

// Several identifiers share a class, so the class check alone cannot catch swapped constructor
// arguments; this test reads them back. The casts are to references, so a wrong class throws
// std::bad_cast and fails the test instead of yielding a null pointer.
TEST(FilterFactory, ConstructorArgumentsReachTheFilters)
{
  auto enhance = CreateFilterById(10001, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_EnhanceFilter&>(*enhance).GetPreset(), 1);
  auto tuning = CreateFilterById(10002, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_EnhanceFilter&>(*tuning).GetPreset(), 6);
  auto sharpness = CreateFilterById(10003, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_EnhancePANOFilter&>(*sharpness).GetLevel(), 2);
  auto zep = CreateFilterById(20004, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_IOFilter&>(*zep).GetTuningA(), -1);
  EXPECT_EQ(dynamic_cast<Algorithm_IOFilter&>(*zep).GetTuningB(), -1);
  // 20033 is CEPHV3LINEAR in the table, yet it is built as Algorithm_CEPHV2Filter; the mode and
  // level are read to check how it was set up.
  auto cephV2 = CreateFilterById(20033, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_CEPHV2Filter&>(*cephV2).GetMode(), 1002);
  EXPECT_EQ(dynamic_cast<Algorithm_CEPHV2Filter&>(*cephV2).GetLevel(), 4);
  auto crCeph = CreateFilterById(20037, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_CRCEPHFilter&>(*crCeph).GetMode(), 1001);
  EXPECT_EQ(dynamic_cast<Algorithm_CRCEPHFilter&>(*crCeph).GetSpread(), 0);
  // 20020 and 20017 are both Algorithm_PANOFilter and differ here in their level count, 7 against
  // 0.
  auto v2Best = CreateFilterById(20020, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_PANOFilter&>(*v2Best).GetPanoParameters().levelCount, 7);
  auto panoBest = CreateFilterById(20017, nullptr);
  EXPECT_EQ(dynamic_cast<Algorithm_PANOFilter&>(*panoBest).GetPanoParameters().levelCount, 0);
}

TEST(FilterFactory, IdentifiersOutsideTheTablesGiveNull)
{
  // Besides 0 and a negative value, the list takes the neighbours of both ranges: 10000 and 10013
  // around 10001 to 10012, and 20000 and 20050 around 20001 to 20049. An off-by-one in a factory's
  // bounds shows up here.
  for (int32_t id : {0, -1, 10000, 10013, 19999, 20000, 20050, 30001}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(CreateFilterById(id, nullptr), nullptr);
    EXPECT_EQ(CreateGenericFilter(id, nullptr), nullptr);
    EXPECT_EQ(CreateModalityFilter(id, nullptr), nullptr);
  }
}

TEST(FilterNames, EveryNameBothWaysExactly)
{
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    if (IsGeneric(row.id)) {
      // The two families have separate name lookups, and each answers 0 for the other's names. The
      // way back from identifier to name covers the modality family alone, so a generic identifier
      // returns the caller's default, here "X".
      EXPECT_EQ(GenericFilterIdFromName(row.name), row.id);
      EXPECT_EQ(FilterIdFromName(row.name), 0);
      EXPECT_EQ(FilterNameFromId(row.id, "X"), "X");
    } else {
      EXPECT_EQ(FilterIdFromName(row.name), row.id);
      EXPECT_EQ(GenericFilterIdFromName(row.name), 0);
      EXPECT_EQ(FilterNameFromId(row.id, "X"), row.name);
    }
    // Case-sensitive, whole text only.
    EXPECT_EQ(FilterIdFromName(Lower(row.name)), 0);
    EXPECT_EQ(GenericFilterIdFromName(Lower(row.name)), 0);
    // A trailing blank or a missing first letter must already miss, which rules out trimming and
    // matching on part of a name.
    EXPECT_EQ(FilterIdFromName(std::string(row.name) + " "), 0);
    EXPECT_EQ(GenericFilterIdFromName(std::string(row.name).substr(1)), 0);
  }
  // 0 means that no such name exists. It cannot be mistaken for a filter, as CreateFilterById(0)
  // gives null.
  EXPECT_EQ(FilterIdFromName(""), 0);
  EXPECT_EQ(GenericFilterIdFromName(""), 0);
  EXPECT_EQ(FilterNameFromId(20000, "default"), "default");
  EXPECT_EQ(FilterNameFromId(20050, ""), "");
}

// Every filter the factory makes runs on a 12- and a 16-bit image (the first-version BONE and
// EDGES cephalometric types run the LINEAR kernel). The image has no noise, so that the
// intraoral range analyses find bins above their count thresholds at 16 bits as well.
TEST(FilterFactory, EveryFilterAppliesAtTwelveAndSixteenBits)
{
  // The sides differ on purpose for the quarter turns below: a 320 x 256 input needs a 256 x 320
  // output, which a square image would not show.
  const int32_t width = 320;
  const int32_t height = 256;
  for (uint32_t bits : {12u, 16u}) {
    auto input = testimages::Make(width, height, 1, bits);
    ASSERT_NE(input, nullptr);
    testimages::FillPanoramicPhantom(*input, 0.0);
    for (const Row& row : Rows()) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(bits) + " bits");
      // Only ROTATE_90R and ROTATE_90L swap the sides; ROTATE_180 and the flips keep them.
      const bool quarterTurn = row.id == 10010 || row.id == 10011;
      auto output = quarterTurn ? testimages::Make(height, width, 1, bits)
                                : testimages::Make(width, height, 1, bits);
      ASSERT_NE(output, nullptr);
      // The filter is built anew for each depth, so nothing it prepared for 12 bits can reach the
      // 16-bit run. It gets null for its kernels and must still apply.
      std::unique_ptr<Algorithm> filter = CreateFilterById(row.id, nullptr);
      ASSERT_NE(filter, nullptr);
      // Only success is checked here, not the samples.
      EXPECT_TRUE(filter->Apply(input.get(), output.get()));
    }
  }
}

// The table-based modality filters map the image their range computation chose: the work image
// once the kernel has left its pre-processed samples there, else the input.
TEST(FilterFactory, ModalityFiltersMapTheImageTheirKernelChose)
{
  const int32_t width = 320;
  const int32_t height = 256;
  auto input = testimages::Make(width, height, 1, 12);
  auto output = testimages::Make(width, height, 1, 12);
  auto expected = testimages::Make(width, height, 1, 12);
  testimages::FillPanoramicPhantom(*input, 0.01);
  // Covers the panoramic and cephalometric types, from PANOLINEAR to CRCEPHEDGES.
  for (int32_t id = 20016; id <= 20040; ++id) {
    SCOPED_TRACE(FilterNameFromId(id, ""));
    std::unique_ptr<Algorithm> filter = CreateFilterById(id, nullptr);
    auto* lut = dynamic_cast<AlgorithmLut*>(filter.get());
    ASSERT_NE(lut, nullptr);
    // Apply has to come first: the table, the work image and the choice between work image and
    // input are read below as this call left them.
    ASSERT_TRUE(filter->Apply(input.get(), output.get()));
    // The cephalometric LINEAR types window a dark exposure such as this one as it stands.
    const bool linear = id == 20016 || id == 20022 || id == 20029 || id == 20033 || id == 20037;
    // Not every LINEAR name is in the list above: PANOV2LINEAR (20019) and CEPHV1LINEAR (20025)
    // are absent and so must map the work image.
    EXPECT_EQ(lut->GetUseWorkImage(), !linear);
    VXBuffer2D* mapped = lut->GetUseWorkImage() ? lut->GetWorkImage() : input.get();
    // Repeats the final mapping outside the filter, with the filter's own table on the image it
    // chose. Equal results show that the output is exactly that mapping, and that the work image
    // still holds the samples it was made from.
    ASSERT_TRUE(ApplyLut(testimages::Tools(), mapped, expected.get(), lut->GetLut()));
    bool same = true;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // The differences are gathered in one flag, so a wrong filter reports a single failure
        // instead of up to 320 * 256 = 81920. Once the flag is false, the remaining samples are no
        // longer read.
        same = same && testimages::Get(*output, 0, x, y) == testimages::Get(*expected, 0, x, y);
      }
    }
    EXPECT_TRUE(same);
  }
}

// A new output range of a prepared modality filter refills its table at once, and the computed
// range restores it.
TEST(FilterFactory, ModalityFiltersRefillTheirTableForANewOutputRange)
{
  auto input = testimages::Make(320, 256, 1, 12);
  auto output = testimages::Make(320, 256, 1, 12);
  testimages::FillPanoramicPhantom(*input, 0.01);
  // One identifier from each of four classes: intraoral, panoramic, second cephalometric and CR
  // cephalometric.
  for (int32_t id : {20004, 20017, 20029, 20037}) {
    SCOPED_TRACE(FilterNameFromId(id, ""));
    std::unique_ptr<Algorithm> filter = CreateFilterById(id, nullptr);
    auto* lut = dynamic_cast<AlgorithmLut*>(filter.get());
    ASSERT_TRUE(filter->Apply(input.get(), output.get()));
    // Copies the whole table of channel 0 at the moment of the call, so earlier copies stay as
    // they were when the filter refills its table.
    const auto entries = [&] {
      std::vector<int32_t> values(lut->GetLut()->Entries());
      lut->GetLut()->GetEntries(0, values.data(), lut->GetLut()->Entries(), 0);
      return values;
    };
    // Taken before the range is changed; it is the reference for both comparisons below.
    const std::vector<int32_t> computed = entries();
    const int32_t low = lut->GetInputLow(0);
    const int32_t high = lut->GetInputHigh(0);
    // Keeps the narrowed range below in order: low + 100 stays under high - 100 only if the two
    // lie more than 200 apart. A computed range of 200 to 3000, for example, becomes 300 to 2900.
    ASSERT_LT(low + 200, high);
    ASSERT_TRUE(lut->SetOutputRange(low + 100, high - 100, 0));
    EXPECT_FALSE(lut->IsRangeUnchanged(0));
    // There is no second Apply between the new range and this reading, so the table must have been
    // refilled by SetOutputRange itself.
    EXPECT_NE(entries(), computed);
    ASSERT_TRUE(lut->ResetOutputRanges());
    // Resetting must give back each entry exactly, again without another Apply, so the filter has
    // to keep its computed range while a different one is set.
    EXPECT_EQ(entries(), computed);
  }
}
