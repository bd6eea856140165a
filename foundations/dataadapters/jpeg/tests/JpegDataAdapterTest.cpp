// The JPEG file adapter on files it writes itself: the rows a fill builds for the caller's SOP
// class, the fill options, the write and update of one image instance, and its registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "foundations/dataadapters/jpeg/JpegDataAdapter.h"
#include "foundations/dataadapters/jpeg/RegisterTiffAndJpegAdapters.h"
#include "foundations/dataadapters/tests/ImageFileFixtures.h"
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule {
namespace {

using namespace velor::dataadapters::testing;

// Interleaved samples, row alignment 1.
void Fill(FillResult& result, const std::string& path, DataFillOptions options, int32_t sopClass,
          int32_t optionValue = 0)
{
  // The 1 is the row alignment. Option value 0 is what the adapter accepts; a test passes another
  // one to see the fill refused.
  FillFromFile<JpegDataAdapter>(result, path, options, sopClass, 1, optionValue);
}

// Leaves the file as grey.jpg in the folder, a name a later test relies on, and the uncompressed
// samples in source for comparison. The write is checked with EXPECT, because ASSERT cannot be
// used in a function that returns a value.
std::string WriteGrey8(const velor::testing::TempSystemRoot& folder, ImageSet& source)
{
  // 16 columns by 8 rows, one sample per pixel, 8 bits: 128 samples. The unequal sides make a swap
  // of rows and columns show up in the checks.
  MakeImage(source, SOPClass::SecondaryCaptureImageStorage, 16, 8, 1, 8, 8,
            TransferSyntax::ExplicitVRLittleEndian);
  const std::string path = folder / "grey.jpg";
  EXPECT_TRUE(WriteImageFile<JpegDataAdapter>(path, source.image));
  return path;
}

// Fills from one file twice and checks the rows, then the decoded samples. The SOP class argument
// decides the type of the image row, while the transfer syntax, modality and lossy attributes stay
// the same for both cases.
TEST(JpegDataAdapterTest, FillMakesLossyRowsOfTheCallersSopClass)
{
  velor::testing::TempSystemRoot folder;
  ImageSet source;
  const std::string path = WriteGrey8(folder, source);

  struct Case
  {
    // The argument as the caller passes it: 0 takes the adapter's default, secondary capture, and
    // 50 is cast to the SOP class enum as it stands.
    int32_t sopClass;
    SOPClass::Enum expected;
    int32_t rowType;
  } const cases[] = {
      {0, SOPClass::SecondaryCaptureImageStorage, DataRowTypeScImage},
      {50, SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, DataRowTypeIoImage},
  };
  for (const Case& c : cases) {
    FillResult result;
    Fill(result, path, FillOption::LoadPixelData, c.sopClass);
    ASSERT_TRUE(result.ok) << c.sopClass;
    ImageDataRow* image = result.Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRowType(), c.rowType);
    EXPECT_EQ(image->SOPClass.GetValue(), c.expected);
    EXPECT_EQ(image->FileMetaInformation.TransferSyntaxUID.GetValue(),
              TransferSyntax::JPEGBaseline_Process1);
    // The file meta information must name the same instance as the data set, although the UID
    // itself is new and cannot be compared with a constant.
    EXPECT_EQ(image->FileMetaInformation.MediaStorageSOPInstanceUID.GetValue(),
              image->SOPInstanceUID.GetValue());
    EXPECT_EQ(image->SourceFile.GetValue(), path);
    EXPECT_TRUE(image->LossyImageCompression.GetValue());
    EXPECT_EQ(image->LossyImageCompressionMethod.GetValueAt(0).GetValue(),
              LossyCompressionMethod::ISO_10918_1);
    EXPECT_EQ(image->NumberOfFrames.GetValue(), 1);
    EXPECT_EQ(image->ImagePixel.BitsStored.GetValue(), 8);
    EXPECT_EQ(image->ImagePixel.Rows.GetValue(), 8);
    EXPECT_EQ(image->ImagePixel.Columns.GetValue(), 16);
    SeriesDataRow* series = nullptr;
    ASSERT_TRUE(result.set.GetSeriesOfInstance(image, series));
    EXPECT_EQ(series->Modality.GetValue(), Modality::OT);
    // A JPEG file brings no series UID, so the fill has to have made one.
    EXPECT_FALSE(series->SeriesInstanceUID.IsNull());

    // Lossy, but close to what was written.
    const auto decoded = DecodedSamples(*image);
    // Both arrays are indexed by the same i below, so a difference in size has to end the test
    // first.
    ASSERT_EQ(decoded.size(), source.samples.size());
    for (size_t i = 0; i < decoded.size(); ++i)
      ASSERT_LE(std::abs(decoded[i] - source.samples[i]), 8) << i;
  }
}

// Options decide how much is loaded, but the header is read in every case, so a file without a
// readable one fails even with options 0.
TEST(JpegDataAdapterTest, FillOptionsChooseWhatIsLoaded)
{
  velor::testing::TempSystemRoot folder;
  ImageSet source;
  const std::string path = WriteGrey8(folder, source);

  FillResult attributes;
  Fill(attributes, path, 0, 0);
  ASSERT_TRUE(attributes.ok);
  EXPECT_EQ(attributes.Image()->ImagePixel.SamplesPerPixel.GetValue(), 1);
  EXPECT_EQ(attributes.Image()->ImagePixel.PhotometricInterpretation.GetValue(),
            PhotometricInterpretation::MONOCHROME2);
  // With options 0 the attributes come from the header and no frame is kept.
  EXPECT_TRUE(attributes.Image()->ImagePixel.Frames.IsNull());

  FillResult refused;
  // The last argument is the option value. Anything but 0 is refused before the JPEG file is
  // opened, so this fails on a file that is otherwise good.
  Fill(refused, path, FillOption::LoadPixelData, 0, 1);
  EXPECT_FALSE(refused.ok);
  FillResult missing;
  Fill(missing, folder / "missing.jpg", 0, 0);
  EXPECT_FALSE(missing.ok);
  FillResult notJpeg;
  // The file exists but has no JPEG header, so the fill ends at the header and not at the
  // decoding.
  Fill(notJpeg, folder.Write("text.jpg", "not a JPEG stream"), FillOption::LoadPixelData, 0);
  EXPECT_FALSE(notJpeg.ok);
  // A stream cut after its header loads but does not decode.
  const std::string whole = folder.File("grey.jpg");
  std::filesystem::copy_file(whole, folder / "cut.jpg");
  std::filesystem::resize_file(folder / "cut.jpg", std::filesystem::file_size(whole) / 2);
  FillResult cut;
  Fill(cut, folder / "cut.jpg", FillOption::LoadPixelData, 0);
  EXPECT_FALSE(cut.ok);

  // FillRows takes a general data set; one of another kind, here DICOM servers, must be refused
  // and not treated as patients.
  JpegDataAdapter adapter(path);
  PatientDataSet patients;
  EXPECT_TRUE(adapter.FillRows(&patients));
  DataSet other(DataSetKindDicomServers);
  EXPECT_FALSE(adapter.FillRows(&other));
}

// A file holds one image, so the write needs exactly one instance; Update has to pass the result
// of that write on to its caller.
TEST(JpegDataAdapterTest, WriteAndUpdateTakeOneImageAndAnswerTheWrite)
{
  velor::testing::TempSystemRoot folder;
  TwoImages two;
  // Two images of 8 bits with 3 samples per pixel; two.rows holds both, while first.set has just
  // the one.
  MakeTwoImages(two, 8, 3);
  ImageSet& first = two.first;
  const std::string path = folder / "out.jpg";
  JpegDataAdapter adapter(path);
  EXPECT_FALSE(adapter.WriteInstances(two.rows));
  // The refusal must come before the file is created, or an empty out.jpg would be left behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  EXPECT_TRUE(adapter.Update(&first.set));
  FillResult back;
  Fill(back, path, FillOption::LoadPixelData, 0);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.Image()->ImagePixel.SamplesPerPixel.GetValue(), 3);
  EXPECT_EQ(back.Image()->ImagePixel.PhotometricInterpretation.GetValue(),
            PhotometricInterpretation::RGB);
  EXPECT_EQ(DecodedSamples(*back.Image()).size(), first.samples.size());

  // A directory already holds the name, so the file cannot be created there and Update has to
  // answer false.
  std::filesystem::create_directory(folder / "taken.jpg");
  EXPECT_FALSE(JpegDataAdapter(folder / "taken.jpg").Update(&first.set));
  DataSet other(DataSetKindDicomServers);
  EXPECT_FALSE(adapter.Update(&other));
}

// The registrar is handed over as the plain function Record, which has no object to store into, so
// what it receives is kept in this static map.
std::map<int32_t, velor::dataadapters::AdapterConstructor>& Registered()
{
  static std::map<int32_t, velor::dataadapters::AdapterConstructor> registered;
  return registered;
}

bool Record(int32_t code, velor::dataadapters::AdapterConstructor constructor)
{
  // emplace does not replace an existing entry, so a second registration of the same code answers
  // false.
  return Registered().emplace(code, constructor).second;
}

TEST(RegisterTiffAndJpegAdapters, RegistersTheJpegAndTiffConstructors)
{
  // A null registrar is refused. This runs first, while the map is still empty.
  EXPECT_FALSE(velor::dataadapters::RegisterTiffAndJpegAdapters(nullptr));
  ASSERT_TRUE(velor::dataadapters::RegisterTiffAndJpegAdapters(&Record));
  // Two entries in total, together with the two lookups below, show that nothing else was
  // registered; at() throws if a code is absent.
  ASSERT_EQ(Registered().size(), 2u);
  const auto jpeg = Registered().at(DataAdapterType::Jpeg)("a.jpg");
  EXPECT_NE(dynamic_cast<JpegDataAdapter*>(jpeg.get()), nullptr);
  // The path given to the constructor function must reach the adapter.
  EXPECT_EQ(dynamic_cast<JpegDataAdapter*>(jpeg.get())->GetPath(), "a.jpg");
  const auto tiff = Registered().at(DataAdapterType::Tiff)("b.tif");
  EXPECT_NE(dynamic_cast<TiffCodecModule::TiffDataAdapter*>(tiff.get()), nullptr);
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::JpegCodecModule
