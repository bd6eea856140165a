// The TIFF file adapter on files it writes itself: what a fill builds around the pixels, the
// fill options, and the write and update of one image instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundations/dataadapters/tests/ImageFileFixtures.h"
#include "foundations/dataadapters/tiff/TiffDataAdapter.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule {
namespace {

using namespace velor::dataadapters::testing;

// The SOP class argument (50) is not read: the class comes from the file.
void Fill(FillResult& result, const std::string& path, DataFillOptions options,
          int32_t optionValue = 0)
{
  FillFromFile<TiffDataAdapter>(result, path, options, 50, 0, optionValue);
}

std::string WriteImage(const velor::testing::TempSystemRoot& folder, const std::string& name,
                       uint32_t channels, uint32_t bits, ImageSet& source)
{
  // The image has 7 columns and 5 rows, so swapped dimensions would show up in the checks. Its
  // intra-oral class does not survive the write, because the file carries pixels only.
  MakeImage(source, SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, 7, 5, channels,
            bits, bits, TransferSyntax::ExplicitVRLittleEndian);
  const std::string path = folder / name;
  // A failed write is recorded here without stopping the test; the path is returned all the same,
  // and the fill that follows works on whatever is there.
  EXPECT_TRUE(WriteImageFile<TiffDataAdapter>(path, source.image));
  return path;
}

TEST(TiffDataAdapterTest, FillBuildsAnonymousRowsAroundTheFileAndDecodesItsPixels)
{
  velor::testing::TempSystemRoot folder;
  ImageSet source;
  const std::string path = WriteImage(folder, "image.tif", 1, 16, source);

  FillResult result;
  Fill(result, path, FillOption::LoadPixelData);
  // The checks below dereference the image row, so the test has to stop here when the fill fails.
  ASSERT_TRUE(result.ok);
  ImageDataRow* image = result.Image();
  ASSERT_NE(image, nullptr);
  // No record in the file: secondary capture.
  EXPECT_EQ(image->GetRowType(), DataRowTypeScImage);
  EXPECT_EQ(image->SOPClass.GetValue(), SOPClass::SecondaryCaptureImageStorage);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the UID begins with this prefix. The rest of the UID is left unchecked.
  EXPECT_EQ(image->SOPInstanceUID.GetValue().rfind("2.25.4719306.2.", 0), 0u);
  // The file meta information has to repeat the class and the instance UID of the row itself, so
  // both are compared with the values checked above.
  EXPECT_EQ(image->FileMetaInformation.MediaStorageSOPClassUID.GetValue(),
            SOPClass::SecondaryCaptureImageStorage);
  EXPECT_EQ(image->FileMetaInformation.MediaStorageSOPInstanceUID.GetValue(),
            image->SOPInstanceUID.GetValue());
  EXPECT_EQ(image->FileMetaInformation.TransferSyntaxUID.GetValue(), TransferSyntax::Tiff);
  EXPECT_EQ(image->SourceFile.GetValue(), path);
  EXPECT_EQ(image->NumberOfFrames.GetValue(), 1);
  const ImagePixelDataType& pixel = image->ImagePixel;
  EXPECT_EQ(pixel.SamplesPerPixel.GetValue(), 1);
  EXPECT_EQ(pixel.PhotometricInterpretation.GetValue(), PhotometricInterpretation::MONOCHROME2);
  EXPECT_EQ(pixel.Rows.GetValue(), 5);
  EXPECT_EQ(pixel.Columns.GetValue(), 7);
  EXPECT_EQ(pixel.BitsAllocated.GetValue(), 16);
  EXPECT_EQ(pixel.BitsStored.GetValue(), 16);
  // The high bit counts from zero: 16 stored bits give 15.
  EXPECT_EQ(pixel.HighBit.GetValue(), 15);
  EXPECT_EQ(pixel.PixelRepresentation.GetValue(), PixelRepresentation::UnsignedInteger);
  EXPECT_EQ(pixel.PlanarConfiguration.GetValue(), PlanarConfiguration::ColorByPixel);
  // One row takes 7 columns of one 2-byte sample, which is 14 bytes without padding.
  EXPECT_EQ(pixel.Frames.LineStep.GetValue(), 14);
  // Comparing with the samples of the source image covers the whole round trip, the write as well
  // as the decoding.
  EXPECT_EQ(DecodedSamples(*image), source.samples);

  DataCollection<DataRow*> patients;
  result.set.GetPatientRows(patients);
  // Exactly one patient is expected, and the assertion also protects the call of front() on the
  // next line from an empty collection.
  ASSERT_EQ(patients.Count(), 1u);
  auto* patient = static_cast<PatientDataRow*>(patients.Items().front());
  EXPECT_EQ(patient->PatientID.GetValue(), "Anonymous");
  EXPECT_EQ(
      patient->PatientsName.GetAlphabeticComponent(PersonNameComponent::FamilyName).GetValue(),
      "Anonymous");
  EXPECT_EQ(patient->PatientsName.GetAlphabeticComponent(PersonNameComponent::GivenName).GetValue(),
            "Anonymous");
  SeriesDataRow* series = nullptr;
  // The chain is followed upwards, from the instance to its series and from there to the study,
  // which shows that the merged rows are linked in the target. The UID prefixes differ in their
  // last number: 2 for the instance, 3 for the series and 4 for the study.
  ASSERT_TRUE(result.set.GetSeriesOfInstance(image, series));
  EXPECT_EQ(series->SeriesInstanceUID.GetValue().rfind("2.25.4719306.3.", 0), 0u);
  StudyDataRow* study = nullptr;
  ASSERT_TRUE(result.set.GetStudyOfSeries(series, study));
  EXPECT_EQ(study->StudyInstanceUID.GetValue().rfind("2.25.4719306.4.", 0), 0u);
}

TEST(TiffDataAdapterTest, FillOptionsChooseWhatIsLoaded)
{
  velor::testing::TempSystemRoot folder;
  ImageSet source;
  // Three channels of 8 bits make the plane layout visible, which a grey image could not do.
  const std::string path = WriteImage(folder, "rgb.tif", 3, 8, source);

  // Without the pixel options: the Image Pixel attributes and no frames.
  FillResult attributes;
  // With no option set the fill still succeeds and describes the image, so a caller can learn its
  // format without receiving the pixels.
  Fill(attributes, path, 0);
  ASSERT_TRUE(attributes.ok);
  ASSERT_NE(attributes.Image(), nullptr);
  EXPECT_EQ(attributes.Image()->ImagePixel.SamplesPerPixel.GetValue(), 3);
  EXPECT_EQ(attributes.Image()->ImagePixel.PhotometricInterpretation.GetValue(),
            PhotometricInterpretation::RGB);
  EXPECT_TRUE(attributes.Image()->ImagePixel.Frames.IsNull());

  // Either pixel bit decodes, here into planes of 7 bytes a row.
  FillResult pixels;
  Fill(pixels, path, FillOption::LoadPixelDataAlternate);
  ASSERT_TRUE(pixels.ok);
  // A plane row holds 7 columns of one byte. With the three channels interleaved, the same row
  // would take 21 bytes.
  EXPECT_EQ(pixels.Image()->ImagePixel.Frames.LineStep.GetValue(), 7);
  EXPECT_EQ(pixels.Image()->ImagePixel.Frames.Interlacing.GetValue(), Interlacing::Planar);

  // An option value other than 0 fails the fill of an image.
  FillResult refused;
  // The path and the pixel option are good, so only the option value of 1 can cause the refusal.
  // It is tested before the file is decoded and before the merge, which is why the instance
  // collection stays empty.
  Fill(refused, path, FillOption::LoadPixelData, 1);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.instances.Count(), 0u);

  FillResult missing;
  // Unreadable metadata alone would not fail a fill, so the false answer here and for the text
  // file below comes from loading the image.
  Fill(missing, folder / "missing.tif", 0);
  EXPECT_FALSE(missing.ok);
  FillResult notTiff;
  Fill(notTiff, folder.Write("text.tif", "not a TIFF file"), 0);
  EXPECT_FALSE(notTiff.ok);
}

TEST(TiffDataAdapterTest, FillRowsReadsOnlyIntoPatientDataSets)
{
  velor::testing::TempSystemRoot folder;
  ImageSet source;
  const std::string path = WriteImage(folder, "grey.tif", 1, 8, source);
  TiffDataAdapter adapter(path);
  PatientDataSet patients;
  EXPECT_TRUE(adapter.FillRows(&patients));
  DataCollection<DataRow*> instances;
  patients.GetInstanceRows(instances);
  EXPECT_EQ(instances.Count(), 1u);
  // A data set of another kind is refused although the same adapter has just filled a patient data
  // set from the same file.
  DataSet other(DataSetKindDicomServers);
  EXPECT_FALSE(adapter.FillRows(&other));
}

TEST(TiffDataAdapterTest, WriteInstancesTakesExactlyOneImageWithFrames)
{
  velor::testing::TempSystemRoot folder;
  TwoImages two;
  MakeTwoImages(two, 4, 1);
  ImageSet& first = two.first;
  ImageSet& second = two.second;
  const std::string path = folder / "out.tif";
  TiffDataAdapter adapter(path);

  // Two instances are one too many for a single file, and the empty collection below is one too
  // few.
  EXPECT_FALSE(adapter.WriteInstances(two.rows));
  DataCollection<InstanceDataRow*> none;
  EXPECT_FALSE(adapter.WriteInstances(none));
  ImageSet empty;
  MakeImage(empty, SOPClass::SecondaryCaptureImageStorage, 4, 4, 1, 8, 8,
            TransferSyntax::ExplicitVRLittleEndian);
  // The image is complete apart from its frames, so their absence is what the write has to refuse.
  empty.image->ImagePixel.Frames.Clear();
  DataCollection<InstanceDataRow*> withoutFrames;
  withoutFrames.Add(empty.image);
  EXPECT_FALSE(adapter.WriteInstances(withoutFrames));
  // An instance without a transfer syntax is not written either.
  first.image->FileMetaInformation.TransferSyntaxUID.Clear();
  DataCollection<InstanceDataRow*> noSyntax;
  noSyntax.Add(first.image);
  EXPECT_FALSE(adapter.WriteInstances(noSyntax));
  // None of the four refused writes above may leave a file behind, not even an empty one. This has
  // to be checked before the successful write creates the file.
  EXPECT_FALSE(std::filesystem::exists(path));

  // A folder in the file's place cannot be written.
  DataCollection<InstanceDataRow*> one;
  one.Add(second.image);
  std::filesystem::create_directory(folder / "folder.tif");
  // The same instance is written successfully to an ordinary path on the next line, so the refusal
  // can only be due to the folder.
  EXPECT_FALSE(TiffDataAdapter(folder / "folder.tif").WriteInstances(one));
  EXPECT_TRUE(adapter.WriteInstances(one));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(TiffDataAdapterTest, UpdateAnswersTheResultOfTheWrite)
{
  velor::testing::TempSystemRoot folder;
  ImageSet source;
  // Here 12 bits are stored in 16 allocated ones, unlike the other images of these tests, where
  // both numbers are equal. The samples must still come back unchanged.
  MakeImage(source, SOPClass::SecondaryCaptureImageStorage, 6, 2, 1, 16, 12,
            TransferSyntax::ExplicitVRLittleEndian);
  const std::string path = folder / "update.tif";
  TiffDataAdapter adapter(path);
  EXPECT_TRUE(adapter.Update(&source.set));
  EXPECT_TRUE(std::filesystem::exists(path));

  FillResult back;
  // The fill goes into a new result and reads from the disk, so the comparison below does not
  // depend on the rows that were written.
  Fill(back, path, FillOption::LoadPixelData);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(DecodedSamples(*back.Image()), source.samples);

  // Nothing written: false.
  std::filesystem::create_directory(folder / "taken.tif");
  // This data set was stored without trouble above, so the false answer reports the failed write
  // and not a fault in the rows.
  EXPECT_FALSE(TiffDataAdapter(folder / "taken.tif").Update(&source.set));
  PatientDataSet empty;
  // A patient data set without instances gives the update nothing to write, and that counts as a
  // failure even though the adapter's file already exists from the first update.
  EXPECT_FALSE(adapter.Update(&empty));
  DataSet other(DataSetKindDicomServers);
  EXPECT_FALSE(adapter.Update(&other));
  // A null data set is answered with false as well, so callers need no check of their own before
  // the call.
  EXPECT_FALSE(adapter.Update(nullptr));
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::TiffCodecModule
