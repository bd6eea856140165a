/*
 * Runs the built PX5120 program as a separate process and checks its DICOM files with pydicom, a
 * reader independent of the builder that made them. The fixture lays out the device with a
 * scenario, starts the program with a patient argument and returns its exit code. A small Python
 * script then prints the decoded fields on one line, which the test compares with the values the
 * scenario asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/devices/DeviceLayout.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/Process.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace {

class Px5120ProgramTest : public ::testing::Test
{
protected:
  uint32_t Run(const std::string& scenario, const std::string& argument)
  {
    EXPECT_TRUE(velor::devices::LayOutDevice(velor::devices::Device::Px5120, DEVICE_PROGRAMS,
                                             scenario, folders_));
    win32::ProcessHandle process;
    // The argument is quoted because a name such as "Doe Jr" holds a space and must still reach
    // the program as one argument.
    EXPECT_TRUE(win32::CreateProcess(
        win32::QuoteProgramPath(folders_.program) + " " + win32::QuoteArgument(argument), process));
    process.Wait(win32::INFINITE);
    uint32_t code = 0;
    process.GetExitCode(code);
    return code;
  }
  std::string Ready(const char* name)
  {
    return win32::NativePath(folders_.imageFolder + "\\" + name);
  }

  velor::testing::TempSystemRoot root_;
  velor::devices::DeviceFolders folders_;
};

// pydicom reads what the program wrote: class, patient from the command line, the private
// holder block, spacing (row, column), pixels with the marker top left.
constexpr const char* kCheck = R"(
import sys, pydicom
d = pydicom.dcmread(sys.argv[1])
a = d.pixel_array
print(d.SOPClassUID, d.file_meta.TransferSyntaxUID, str(d.PatientName), d.PatientID,
      d[0x0009, 0x0011].value, d[0x0009, 0x117B].value, d[0x0009, 0x117C].value,
      d.PixelSpacing[0], d.PixelSpacing[1], d.Rows, d.Columns, d.BitsStored, a.shape[0],
      int(a[a.shape[0] // 25 + 1, a.shape[1] // 25 + 1]), int(a.max()), d.BodyPartExamined)
)";

TEST_F(Px5120ProgramTest, WritesCrImagesIntoReadyThatPydicomReads)
{
  // Unequal sides and spacings make a swap of rows and columns, or of X and Y, show up.
  const uint32_t code = Run("[Scenario]\nImages=2\n"
                            "[Image1]\nKind=panoramic\nWidth=300\nHeight=150\nBits=12\n"
                            "SpacingX=0.1\nSpacingY=0.2\nHolderPosition=4\n"
                            "[Image2]\nKind=intraoral\nKindText=io\nWidth=100\nHeight=120\n"
                            "Bits=8\n",
                            "1,Jane,Doe Jr,12345");
  EXPECT_EQ(code, 2u);
  const auto first = velor::testing::RunProgram({VELOR_PYTHON, "-c", kCheck, Ready("IMAGE1.dcm")});
  ASSERT_TRUE(first.Succeeded()) << first.output;
  // Spacing reads 0.2 then 0.1 because the row spacing comes first. The sample is taken at row 150
  // // 25 + 1 = 7 and column 300 // 25 + 1 = 13, inside the marker that starts at 6, so it equals
  // the maximum of 4095.
  EXPECT_EQ(first.output, "1.2.840.10008.5.1.4.1.1.1 1.2.840.10008.1.2.1 Doe Jr^Jane 12345 "
                          "IlmoDentalPrivate PAN 4 0.2 0.1 150 300 12 150 4095 4095 JAW\n");
  const auto second = velor::testing::RunProgram({VELOR_PYTHON, "-c", kCheck, Ready("IMAGE2.dcm")});
  ASSERT_TRUE(second.Succeeded()) << second.output;
  // The lower-case "io" shows that KindText replaces the derived "IO" unchanged; holder position
  // and spacing are the defaults.
  EXPECT_NE(second.output.find(" io 0 0.04 0.04 120 100 8 120 255 255 JAW"), std::string::npos)
      << second.output;
}

TEST_F(Px5120ProgramTest, AnnouncesMoreImagesThanItWritesWhenTold)
{
  // The argument "1,,," has empty patient fields, and the code counts the image that is not
  // written.
  EXPECT_EQ(Run("[Scenario]\nImages=2\n[Image1]\nWidth=20\nHeight=20\n[Image2]\nWrite=0\n", "1,,,"),
            2u);
  EXPECT_TRUE(std::filesystem::exists(Ready("IMAGE1.dcm")));
  EXPECT_FALSE(std::filesystem::exists(Ready("IMAGE2.dcm")));
}

} // namespace
