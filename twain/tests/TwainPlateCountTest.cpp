// CAP_XFERCOUNT on the source module itself: three plates of one acquisition, reported by a
// plug-in as the DICOM files it stored, and an application that takes -1, 1 or 2 of them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/ByteFiles.h"
#include "testing/TwainHarness.h"
#include "twain/tests/CrPlate.h"

namespace {

namespace fs = std::filesystem;

// A computed-radiography plate of 0.1 mm per pixel, 8 rows, of the width given.
std::vector<uint8_t> Plate(uint16_t columns)
{
  return velor::twain::testing::CrPlate(columns, 8, "0.1");
}

class TwainPlateCount : public ::testing::Test
{
protected:
  TwainPlateCount() : harness_(VELOR_TWAIN_SOURCE), application_(harness_.OpenedApplication()) {}

  // The plug-in of the next acquisition: it reports three plates, 20, 22 and 24 pixels wide.
  void StagePlates(const std::string& tag)
  {
    const fs::path plugins =
        harness_.Folder() / "root" / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
    const fs::path images = harness_.Folder() / "plates";
    fs::create_directories(plugins);
    fs::create_directories(images);
    fs::copy_file(VELOR_SCRIPTED_PLUGIN, plugins / "Px5120Plugin.so",
                  fs::copy_options::overwrite_existing);
    std::ofstream script(plugins / "Px5120Plugin.script");
    for (uint16_t width : kWidths) {
      const fs::path file = images / (tag + "_" + std::to_string(width) + ".dcm");
      velor::testing::WriteFileBytes(file.string(), Plate(width));
      script << "image " << file.string() << "\n";
    }
  }

  TW_UINT16 SetTransferCount(int16_t count)
  {
    std::vector<uint8_t> container(16, 0);
    const TW_UINT16 itemType = TWTY_INT16;
    std::memcpy(container.data(), &itemType, 2);
    std::memcpy(container.data() + 2, &count, 2);
    TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, container.data()};
    return harness_.Call(application_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  }

  // The width of the image transferred natively.
  int NativeTransfer()
  {
    TW_IMAGEINFO info{};
    if (harness_.Call(application_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
      return -1;
    }
    TW_HANDLE dib = nullptr;
    if (harness_.Call(application_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) !=
        TWRC_XFERDONE) {
      return -1;
    }
    harness_.FreeHandle(dib);
    return info.ImageWidth;
  }

  int EndTransfer()
  {
    TW_PENDINGXFERS pending{};
    pending.Count = 0xffff;
    EXPECT_EQ(harness_.Call(application_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending),
              TWRC_SUCCESS);
    return pending.Count;
  }

  static constexpr uint16_t kWidths[] = {20, 22, 24};
  TwainHarness harness_;
  TwainHarness::Application& application_;
};

TEST_F(TwainPlateCount, ApplicationTakesAsManyPlatesAsItsCount)
{
  struct Case
  {
    int16_t count;
    std::vector<int> widths; // of the plates transferred, in order
  };
  const Case cases[] = {{-1, {20, 22, 24}}, {1, {20}}, {2, {20, 22}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ASSERT_EQ(SetTransferCount(c.count), TWRC_SUCCESS);
    StagePlates("count" + std::to_string(c.count + 1));
    ASSERT_EQ(harness_.Enable(application_, false), TWRC_SUCCESS);
    EXPECT_EQ(harness_.PendingCount(application_), static_cast<int>(c.widths.size()));
    for (size_t i = 0; i < c.widths.size(); ++i) {
      EXPECT_EQ(NativeTransfer(), c.widths[i]) << i;
      EXPECT_EQ(EndTransfer(), static_cast<int>(c.widths.size() - i - 1)) << i;
    }
    // Past the count nothing more is offered.
    TW_IMAGEINFO info{};
    EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(harness_.SourceStatus(application_), TWCC_SEQERROR);
    ASSERT_EQ(harness_.Disable(application_), TWRC_SUCCESS);
  }
}

} // namespace
