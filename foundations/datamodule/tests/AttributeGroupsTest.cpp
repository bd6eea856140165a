// File meta information, file repositories, orientation sets, references, zones and 3-D items.
#include "foundations/datamodule/blocks/DicomFileMetaInformationDataType.h"
#include "foundations/datamodule/blocks/FileRepositoryDataType.h"
#include "foundations/datamodule/blocks/ImageZoneDataType.h"
#include "foundations/datamodule/blocks/PatientOrientationSetDataType.h"
#include "foundations/datamodule/blocks/SeriesReferenceDataType.h"
#include "foundations/datamodule/blocks/XRay3DCraniofacialAcquisitionDataType.h"
#include "foundations/datamodule/blocks/XRay3DReconstructionDataType.h"
#include "foundations/datamodule/text/UIDGenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace VemraDental::DataModule {
namespace {

// The size test must come first: with a longer tail the unsigned subtraction would wrap and
// compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& tail)
{
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The three-argument constructor takes class, instance and transfer syntax and fills the version,
// implementation and private creator fields by itself.
TEST(FileMetaInformation, ConstructorValues)
{
  CodedStringDataType<SOPClass::Enum> sopClass(SOPClass::CTImageStorage);
  // The presence flag is set apart from the value, so the test can see that the constructor
  // carries both over.
  sopClass.SetPresent(true);
  UIDDataType instance(std::string("1.2.3.4"));
  DicomFileMetaInformationDataType meta(sopClass, instance, TransferSyntax::ImplicitVRLittleEndian);

  // The version is two separate bytes, 0 then 1. The leading zero is a real value and must not
  // read as null.
  ASSERT_EQ(meta.FileMetaInformationVersion.GetCount(), 2u);
  EXPECT_EQ(meta.FileMetaInformationVersion.GetValueAt(0).GetValue(), 0);
  EXPECT_EQ(meta.FileMetaInformationVersion.GetValueAt(1).GetValue(), 1);
  EXPECT_FALSE(meta.FileMetaInformationVersion.GetValueAt(0).IsNull());
  EXPECT_EQ(meta.MediaStorageSOPClassUID.GetValue(), SOPClass::CTImageStorage);
  EXPECT_TRUE(meta.MediaStorageSOPClassUID.IsPresent());
  // The enum value is written out as its registered DICOM UID.
  EXPECT_EQ(meta.MediaStorageSOPClassUID.ToString(), "1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(meta.MediaStorageSOPInstanceUID.GetValue(), "1.2.3.4");
  EXPECT_FALSE(meta.TransferSyntaxUID.IsNull());
  EXPECT_EQ(meta.TransferSyntaxUID.ToString(), "1.2.840.10008.1.2");
  EXPECT_EQ(meta.ImplementationVersionName.ToString(), "Ruzan");
  const std::string implementation = meta.ImplementationClassUID.GetValue();
  EXPECT_FALSE(meta.ImplementationClassUID.IsNull());
  // The UID is the default root plus a fixed suffix, so it follows the root when that changes.
  EXPECT_EQ(implementation, GetDefaultUIDRoot() + ".50.7.0.0.0");
  EXPECT_TRUE(EndsWith(implementation, ".50.7.0.0.0"));
  // The private creator UID repeats the implementation class UID, although no private information
  // is stored.
  EXPECT_EQ(meta.PrivateInformationCreatorUID.GetValue(), implementation);
  EXPECT_FALSE(meta.PrivateInformationCreatorUID.IsNull());
  EXPECT_TRUE(meta.SourceApplicationEntityTitle.IsNull());
  EXPECT_EQ(meta.PrivateInformation.GetCount(), 0u);

  DicomFileMetaInformationDataType copy;
  // Assigning to a default-built object must carry over the derived fields as well as those given
  // by the caller.
  copy = meta;
  EXPECT_EQ(copy.ImplementationClassUID.GetValue(), implementation);
  EXPECT_EQ(copy.MediaStorageSOPInstanceUID.GetValue(), "1.2.3.4");
  // The default constructor leaves even the implementation name null, so the built-in values come
  // from the three-argument form alone.
  DicomFileMetaInformationDataType empty;
  EXPECT_TRUE(empty.MediaStorageSOPClassUID.IsNull());
  EXPECT_TRUE(empty.ImplementationVersionName.IsNull());
}

TEST(FileRepository, BooleansAndDescription)
{
  FileRepositoryDataType repository;
  EXPECT_TRUE(repository.Guid.IsNull());
  // A null Guid still offers a default value; reading the default does not set the field.
  EXPECT_NE(repository.Guid.GetDefaultValue().find(".10."), std::string::npos);
  // Null is a third state beside TRUE and FALSE: Enabled is null until it is given a value, and
  // again after Clear.
  EXPECT_TRUE(repository.Enabled.IsNull());
  repository.Enabled.SetValue(true);
  repository.XRay3DSupported.SetValue(false);
  EXPECT_EQ(repository.Enabled.ToString(), "TRUE");
  EXPECT_EQ(repository.XRay3DSupported.ToString(), "FALSE");
  repository.UserName.SetText("Archive");
  // The name comes first and the location follows in quotes; a null location leaves the quotes
  // empty.
  EXPECT_EQ(repository.ToDescription(), "Archive ('')");
  repository.Location.SetValue("/srv/archive");
  EXPECT_EQ(repository.ToDescription(), "Archive ('/srv/archive')");
  FileRepositoryDataType copy(repository);
  EXPECT_EQ(copy.Enabled.ToString(), "TRUE");
  repository.Clear();
  EXPECT_TRUE(repository.Enabled.IsNull());
  EXPECT_TRUE(repository.Location.IsNull());
}

TEST(PatientOrientationSet, ParsesThreeLettersAtMost)
{
  PatientOrientationSetDataType set;
  // One letter goes into each of the three directions, so of AFRL the fourth letter is dropped and
  // AFR remains.
  set.FromString("AFRL");
  EXPECT_EQ(set.ToString(), "AFR");
  EXPECT_EQ(set.Directions.GetCount(), 3u);

  PatientOrientationSetDataType one;
  EXPECT_TRUE(one.IsNull());
  // Filling the secondary direction alone is enough to make the set non-null. The empty primary
  // one leaves no gap in the text, which is just L.
  one.Directions[PatientOrientationRank::Secondary].FromString("L");
  EXPECT_EQ(one.ToString(), "L");
  EXPECT_EQ(one.ToDescription(), "'L' ('L' (Left))");
  EXPECT_FALSE(one.IsNull());

  PatientOrientationSetDataType copy;
  copy = one;
  EXPECT_EQ(copy.Directions.GetCount(), 3u);
  EXPECT_EQ(copy.ToString(), "L");
  copy.Clear();
  EXPECT_TRUE(copy.IsNull());
  // The three direction slots stay in place after assignment and Clear. Null means that the slots
  // are empty, not that the list is.
  EXPECT_EQ(copy.Directions.GetCount(), 3u);

  MultiCodedStringDataType<PatientOrientationSetDataType, DirectionAxes::Enum> axes;
  // The backslash separates the values and the result is the number read: AF goes to the row
  // direction and L to the next axis.
  EXPECT_EQ(axes.FromString("AF\\L"), 2);
  EXPECT_EQ(axes.GetValueAt(DirectionAxes::RowDirection).ToString(), "AF");
  EXPECT_EQ(axes.ToString("\\"), "AF\\L");
}

TEST(References, FramesInstancesAndSeries)
{
  InstanceReferenceDataType reference;
  // A reference without a frame list does not claim any frame.
  EXPECT_FALSE(reference.ReferencesFrame(3));
  // Two frames are listed, 1 and 3. Frame 2 lies between them and is not referenced, so this is a
  // list and not a range.
  reference.ReferencedFrameNumber.FromString("1\\3");
  EXPECT_TRUE(reference.ReferencesFrame(3));
  EXPECT_FALSE(reference.ReferencesFrame(2));
  EXPECT_EQ(reference.ToDescription(), "WIP....");

  SeriesReferenceDataType series;
  EXPECT_FALSE(series.AddInstanceReference(reference)); // no class, no UID
  reference.ReferencedSOPInstanceUID.SetValue("1.2.3");
  EXPECT_FALSE(series.AddInstanceReference(reference)); // still no class
  reference.ReferencedSOPClassUID.SetValue(SOPClass::CTImageStorage);
  EXPECT_TRUE(series.AddInstanceReference(reference));
  // The same UID is already held, so the second call returns false and the count stays at 1.
  EXPECT_FALSE(series.AddInstanceReference(reference));
  EXPECT_EQ(series.ReferencedImageSequence.GetCount(), 1u);
  EXPECT_TRUE(series.ReferencesInstance(UIDDataType(std::string("1.2.3"))));
  // The series looks up the instance by UID first and then asks its frame list: frame 1 is listed,
  // frame 2 is not.
  EXPECT_TRUE(series.ReferencesInstanceFrame(UIDDataType(std::string("1.2.3")), 1));
  EXPECT_FALSE(series.ReferencesInstanceFrame(UIDDataType(std::string("1.2.3")), 2));
  // An index without an element yields a null reference, not a failure.
  EXPECT_TRUE(series.GetInstanceReference(5).IsNull());

  // A list with a gap gets the new reference after its last element.
  series.ReferencedImageSequence[3] = reference;
  InstanceReferenceDataType second(reference);
  second.ReferencedSOPInstanceUID.SetValue("1.2.4");
  // The elements are now at 0 and 3. The new one goes to index 4, after the last, and not to 2,
  // which is the count and would fall into the gap.
  EXPECT_TRUE(series.AddInstanceReference(second));
  EXPECT_EQ(series.GetInstanceReference(4).ReferencedSOPInstanceUID.GetValue(), "1.2.4");
  EXPECT_EQ(series.GetInstanceReference(3).ReferencedSOPInstanceUID.GetValue(), "1.2.3");

  // With a gap ({0, 2}) the element after it is still found: its UID is not added again.
  SeriesReferenceDataType gapped;
  // Copying keeps the class and the frames 1 and 3, so changing the UID is enough to get another
  // valid reference.
  InstanceReferenceDataType first(reference);
  first.ReferencedSOPInstanceUID.SetValue("1.2.7");
  gapped.ReferencedImageSequence[0] = first;
  gapped.ReferencedImageSequence[2] = second;
  EXPECT_TRUE(gapped.ReferencesInstance(UIDDataType(std::string("1.2.4"))));
  EXPECT_TRUE(gapped.ReferencesInstanceFrame(UIDDataType(std::string("1.2.4")), 3));
  EXPECT_FALSE(gapped.AddInstanceReference(second));
  // The count gives the elements present, not the highest index plus one: indexes 0 and 2 make 2.
  EXPECT_EQ(gapped.ReferencedImageSequence.GetCount(), 2u);
  EXPECT_TRUE(gapped.GetInstanceReference(3).IsNull());

  reference.SetPresent(true);
  EXPECT_TRUE(reference.IsPresent());
  // Marking the reference as present does not reach down to its frame number field.
  EXPECT_FALSE(reference.ReferencedFrameNumber.IsPresent());
}

TEST(ImageZone, NullUnlessBothSetAndDescription)
{
  ImageZoneDataType zone;
  zone.Position.SetValue(12);
  // One of the two fields is not enough; the zone stays null until the width is set too.
  EXPECT_TRUE(zone.IsNull());
  // A negative width counts as a value, so it ends the null state and is printed as it is.
  zone.Width.SetValue(-3);
  EXPECT_FALSE(zone.IsNull());
  EXPECT_EQ(zone.ToDescription(), "Position: 12, Width: -3");
  CoreMultiDataType<ImageZoneDataType, unsigned> zones;
  zones[1] = zone;
  // Index 0 has no element but still takes its place as an empty text, hence the leading separator
  // before the zone at index 1.
  EXPECT_EQ(zones.ToDescription(", "), ", Position: 12, Width: -3");
}

TEST(XRay3DItems, NullRules)
{
  XRay3DCraniofacialAcquisitionDataType acquisition;
  EXPECT_TRUE(acquisition.IsNull());
  acquisition.DetectorID.SetText("D1");
  acquisition.DetectorManufacturerName.SetText("M");
  // Detector ID and manufacturer do not count for the null state, while a tube voltage does. An
  // item with detector data alone is therefore still null.
  EXPECT_TRUE(acquisition.IsNull());
  acquisition.KVP.SetValue(90.0);
  EXPECT_FALSE(acquisition.IsNull());
  XRay3DCraniofacialAcquisitionDataType copy(acquisition);
  EXPECT_EQ(copy.KVP.GetValue(), 90.0);
  EXPECT_EQ(copy.ToDescription(), "...");

  XRay3DReconstructionDataType reconstruction;
  reconstruction.ReconstructionDescription.SetText("volume");
  reconstruction.AcquisitionIndex.FromString("1");
  // Description and acquisition index do not make a reconstruction non-null; the application name
  // does.
  EXPECT_TRUE(reconstruction.IsNull());
  reconstruction.ApplicationName.SetText("Recon");
  EXPECT_FALSE(reconstruction.IsNull());
}

} // namespace
} // namespace VemraDental::DataModule
