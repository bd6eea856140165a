#include "acquisition/duerr/VistaScanFiles.h"

#include <gtest/gtest.h>

#include "testing/TempSystemRoot.h"

namespace {

TEST(VistaScanFilesTest, ClassifiesByKindAndProportions)
{
  velor::testing::TempSystemRoot root;
  const struct
  {
    const char* dat;
    int modality;
  } cases[] = {
      {"[RawImageParamset]\nImgTypes=Intra\n", 1},
      {"[RawImageParamset]\nImgTypes=pano\n", 2},
      {"[RawImageParamset]\nImgTypes=CEPH\n", 3},
      {"[RawImageParamset]\nImgTypes=EXTRA\n[imageinfo]\nPixel_X=2000\nPixel_Y=2500\n", 3},
      {"[RawImageParamset]\nImgTypes=Extra\n[imageinfo]\nPixel_X=1000\nPixel_Y=2500\n", 2},
      {"[RawImageParamset]\nImgTypes=Extra\n[imageinfo]\nPixel_X=0\nPixel_Y=0\n", 2},
      {"[RawImageParamset]\nImgTypes=Extra\n[imageinfo]\nPixel_X=70000\nPixel_Y=4464\n", 3},
      {"[RawImageParamset]\nImgTypes=Other\n", 0},
      {"[imageinfo]\nPixel_X=10\n", 2}, // Extra by default, 10 x 500
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = root / ("img" + std::to_string(++n));
    root.Write("img" + std::to_string(n) + ".dat", c.dat);
    EXPECT_EQ(velor::acquisition::ClassifyScanImage(base), c.modality) << c.dat;
  }
}

TEST(VistaScanFilesTest, JobNumbersAndNumbers)
{
  EXPECT_EQ(velor::acquisition::JobNumberOf("VSJob012.ini"), 12u);
  EXPECT_EQ(velor::acquisition::JobNumberOf("VSJob1000.ini"), 1000u);
  EXPECT_EQ(velor::acquisition::JobNumberOf("xVSJob3VSJob7.ini"), 7u);
  EXPECT_EQ(velor::acquisition::JobNumberOf("VSJob.ini"), 0u);

  velor::testing::TempSystemRoot root;
  const std::string file = root.Write("a.dat", "[imageinfo]\nRes_X=-37850abc\nEmpty=\n");
  int64_t number = 5;
  EXPECT_TRUE(velor::acquisition::ReadIniNumber("imageinfo", "Res_X", file, "", number));
  EXPECT_EQ(number, -37850);
  EXPECT_FALSE(velor::acquisition::ReadIniNumber("imageinfo", "Empty", file, "", number));
  EXPECT_TRUE(velor::acquisition::ReadIniNumber("imageinfo", "Res_Y", file, "37516", number));
  EXPECT_EQ(number, 37516);
}

TEST(VistaScanFilesTest, NoProcessOfAnUnknownName)
{
  EXPECT_FALSE(velor::acquisition::FindProcessByName("NoSuchProgram.exe").Valid());
}

} // namespace
